#pragma once
#include <QString>
#include <QStringList>

#include "common/engine/app_state.h"

namespace db {
class Connection;
class Query;
}  // namespace db

// The operations that forms shared by both programs call on their program's data module.
// lodgedesk's TDM implements them; lodgehome's data module offers the same names and meanings.
class DataModule {
 public:
  virtual ~DataModule() = default;

  // The connection to the data file; nullptr before the login connected it.
  virtual db::Connection* connection() = 0;
  // The shared application state (current function, operator, rights, hand-over values).
  virtual AppState& appState() = 0;
  // The settings of this machine and installation, loaded by the data module and at login.
  virtual Settings& appSettings() = 0;
  // The scratch dataset of ad-hoc SQL.
  virtual db::Query& publicDataset() = 0;
  // A shared dataset by its name ("cdsHx"); nullptr for a name the data module does not have.
  virtual db::Query* dataset(const QString& name) const = 0;

  // Row ids and document numbers.
  // The next key of the table, recorded in maxvalue; throws db::Error when it cannot be recorded.
  virtual int NextId(const QString& table) = 0;
  // The next document number of the kind ("Rzd0000042"); number is left alone for an unknown kind.
  virtual void NextDocNumber(int kind, QString& number) = 0;

  // Posting and deleting with an audit row in log1: the record and its audit row are written
  // together or not at all (db::Error otherwise; a failed post leaves the dataset editing).
  virtual void PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) = 0;
  // Posts a money document (a check-in, bill payment, extra fee...) with its id, its number and
  // its audit row, in one transaction:
  //   dataset     a select of the kind's table ("select * from bfy where id=0" for kind 6), its row
  //               in insert state (a new document) or edit state (a bill being paid);
  //   kind        the document kind of NextDocNumber (1 Djd, 2 Srd, 3 Zcd, 4 Rzd, 5 Tfd, 6 Bfd,
  //               7 Sfd, 8 Szd, 44 RzY, 55 TfY, 66 BfY, 77 SfY);
  //   key, tenantName  fw_code and zkhname of the audit row, as for PostWithLog;
  //   action      what the audit row calls the step ("入住登记"); empty: "新增" or "修改".
  // A new row without an id gets NextId(table); the row gets the next number of the kind in dj_h
  // (an edited row that already has a number keeps it); an empty expand30 gets the branch. The
  // number is taken inside the transaction, and a number that another operator stored meanwhile
  // makes it take the next one and try again. Returns the number stored. On failure nothing is
  // written, the row keeps the values the caller gave and db::Error says why. Inside the
  // caller's own db::Transaction it becomes part of that one.
  virtual QString PostDocument(db::Query& dataset, int kind, const QString& key, const QString& tenantName,
                               const QString& action = QString()) = 0;
  virtual void PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) = 0;
  // Asks "是否要删除该" + label, then deletes the current row with its audit row only while it is
  // stored as it was read: another operator's change or deletion in between throws db::RowChanged.
  virtual void ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) = 0;
  // Deletes the current row with its audit row ("删除"), without asking, in one transaction that
  // joins the caller's; throws db::Error and deletes nothing on failure. A data module without
  // audit rows throws.
  virtual void DeleteWithLog(db::Query& dataset, const QString& key, const QString& tenantName);
  virtual void DeleteWhere(const QString& table, const QString& condition, bool accessDialect) = 0;
  virtual void ReopenDataset(db::Query& dataset) = 0;

  // The review lock of money documents.
  virtual bool CheckReviewLock(db::Query& dataset) = 0;
  virtual void ReviewRecord(db::Query& dataset) = 0;
  virtual void CancelReview(db::Query& dataset) = 0;

  // Shared statements by kind number (Access dialect whatever the flag).
  virtual void BuildSql(int kind, const QString& p1, const QString& p2, bool accessDialect,
                        QString& statement) = 0;

  // The password of an operator: 0 changed, 1 no operator with that code and old password,
  // 2 the change could not be written.
  virtual int ChangePassword(const QString& code, const QString& newPassword,
                             const QString& oldPassword) = 0;

  // Lookups and in-use checks of base data.
  virtual void BuildingRentalType(const QString& buildingNumber, QString& rentalType) = 0;
  virtual void BuildingHouseType(const QString& buildingNumber, QString& houseType) = 0;
  virtual bool HouseIsVacant(const QString& houseId) = 0;
  virtual void PaymentCycleOf(const QString& condition, QString& paymentType) = 0;
  virtual bool BaseCodeUnused(int flag, const QString& code, const QString& oldCode) = 0;
  virtual bool BaseKeyUnused(int flag, const QString& key) = 0;
  // True when nothing refers to the record of the kind: 13 a house type (houses), 4 a house
  // (tenancies, bills, check-outs, extra fees), 16 a building (its houses), 115 a tenant type
  // (clients), 305 a charge type (clients, tenancies, bills, extra fees, check-outs), 1, 3, 12
  // employee data; any other kind counts as unreferenced.
  virtual bool RowUnreferenced(int kind, int id) = 0;

  // Rebuilds the charge ledger dzday for the days from..to (yyyymmdd, both inclusive) by the day
  // the money changed hands (byPeriod false) or the day it fell due; db::Error when a statement
  // fails (dzday then keeps what it held). lodgedesk narrows the fill to house codes containing
  // the filter; lodgehome fills every house, adds its parking fees and leaves the filter to the
  // list.
  virtual void FillChargeLedger(bool byPeriod, const QString& from, const QString& to, const QString& houseFilter);

  // The program's online service. After a committed check-in (1), check-out (2) or booking (3)
  // the tenant is reported; best-effort, never throws, never waits. Before a client is
  // registered the blacklist question; false stops the save (it has said why). lodgedesk has no
  // service: nothing is reported and every client may be registered.
  virtual void ReportTenant(int kind, const QString& name, const QString& idNo, const QString& phone) {
    (void)kind, (void)name, (void)idNo, (void)phone;
  }
  virtual bool AllowsClientRegistration(const QString& name, const QString& idNo) {
    (void)name, (void)idNo;
    return true;
  }
};
