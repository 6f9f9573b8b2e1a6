#pragma once
// Corrections of an existing bill: its rent and utility periods, and posting a corrected bill
// with its audit row.
#include <QDate>
#include <QString>

class DataModule;
namespace db {
class Query;
}

namespace bill {

// The bill month that a rent period starting on this date is filed under: the start's month, or
// the month before when the period starts on the 1st. yyyymm.
QString MonthOfRentStart(const QDate& rentStart);

// Checks the periods typed into the row (edit state) and files the bill under the month of its
// rent start; the next settlement and the charge validity follow the new period ends. Amounts
// are not recomputed. The message of the first check that fails, else empty (and the row set).
QString ApplyPeriodCorrection(db::Query& row);

// The period dialog's 确定: the periods checked and applied (ApplyPeriodCorrection), then the bill
// saved as the payment window saves an open bill and the paid-bill window a paid one: refused when
// another operator changed it since it was read, and a paid bill's stay and house take their
// dates from it again. A bill of the current stay is not moved to a later month (its own month
// could be read again and charge its period twice) nor onto or before the month of another bill
// of the house that lies before it. The message of what refused it, else empty.
QString SavePeriodCorrection(DataModule& dm, db::Query& row);

// Posts the bill row and its audit row ("新增" or "修改", the house code and the client) in one
// transaction; throws db::Error and leaves both unwritten on failure.
void PostBillWithAudit(DataModule& dm, db::Query& row);

// Writes one audit row in log1 (the function, the action, the key and the client) under the
// current operator and now; throws db::Error.
void WriteAuditRow(DataModule& dm, const QString& function, const QString& action, const QString& key,
                   const QString& tenantName = QString());

// Drops the row's pending changes (a correction dialog closed without saving).
void CancelPendingEdit(db::Query& row);

}  // namespace bill
