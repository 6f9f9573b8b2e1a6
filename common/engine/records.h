#pragma once
// The record operations that both programs' data modules share: row ids, posting and deleting
// with an audit row, review locks, the operator look-up and password change, and the look-ups on
// baseinfo. Each works on the connection, state and scratch dataset its data module hands in.
#include <QString>

struct AppState;

namespace db {
class Connection;
class Query;
}  // namespace db

// True for a table or column name that may be pasted into SQL text.
bool IsSqlName(const QString& name);

namespace records {

// The payment ways (收费类型) in the one order every window lists them: the order they were
// entered in, so 现金 leads on a new installation.
inline constexpr const char* kPaymentWaysSql = "select * from baseinfo where flag=305 order by id";

// The next key of the table, recorded in maxvalue (the table's own highest key counts too), in
// one transaction that joins the caller's; throws db::Error when it cannot be recorded.
int NextId(db::Connection& connection, const QString& table);

// Writes one log1 row of the function and action, with the key and tenant, the operator and now;
// throws db::Error when it cannot.
void InsertAuditRow(db::Connection& connection, const QString& function, const QString& action, const QString& key,
                    const QString& tenantName, const QString& operatorName);

// Writes one log1 row: the current function's title, the action, the key and tenant, the
// operator and now; throws db::Error when it cannot.
void WriteAuditRow(db::Connection& connection, const AppState& state, const QString& action, const QString& key,
                   const QString& tenantName);

// Posts a dataset in insert or edit state with its audit row ("新增" or "修改") in one transaction:
// both are written or neither (db::Error, the dataset stays editing). A dataset in any other state
// is left alone.
void PostWithLog(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                 const QString& tenantName);

// Deletes the current row with its audit row ("删除") in one transaction.
void DeleteWithLog(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                   const QString& tenantName);

// The delete a window asks for: DeleteWithLog of the row only while it is stored as the window
// read it. Another operator's change or deletion in between throws db::RowChanged and deletes
// nothing.
void DeleteAsRead(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                  const QString& tenantName);

// Review locks on js_man / js_date. A reviewer named "上传" (the head-office upload) locks the row
// for every operator. When keepPhoto is set, the review also stores the last picture in dj_dir.
bool CheckReviewLock(const AppState& state, db::Query& dataset);
void ReviewRecord(const AppState& state, db::Query& dataset, bool keepPhoto);
void CancelReview(const AppState& state, db::Query& dataset, bool keepPhoto);

// The id of the operator (baseinfo flag 9) whose code and password match exactly, as bound
// values (a null password matches the empty one); 0 when none does.
qlonglong FindOperator(db::Connection& connection, const QString& code, const QString& password);
// 0 changed, 1 no operator with that code and old password, 2 the change could not be written.
// Only rows of flag 9 with exactly that code change.
int ChangePassword(db::Connection& connection, const QString& code, const QString& newPassword,
                   const QString& oldPassword);

// Look-ups on baseinfo through the scratch dataset.
QString BuildingRentalType(db::Query& scratch, const QString& buildingNumber);
QString BuildingHouseType(db::Query& scratch, const QString& buildingNumber);
bool HouseIsVacant(db::Query& scratch, const QString& houseId);
// The payment cycle of the first tenancy of "select * from client_into " + condition; an empty
// one says so and leaves paymentType unchanged.
void PaymentCycleOf(db::Query& scratch, const QString& condition, QString& paymentType);
bool BaseCodeUnused(db::Query& scratch, int flag, const QString& code, const QString& oldCode);
bool BaseKeyUnused(db::Query& scratch, int flag, const QString& key);

}  // namespace records
