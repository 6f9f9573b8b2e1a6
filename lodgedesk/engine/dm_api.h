#pragma once
#include <QString>
#include <QStringList>

#include "lodgedesk/engine/app_state.h"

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

  // Row ids and document numbers.
  // The next key of the table, recorded in maxvalue; throws db::Error when it cannot be recorded.
  virtual int NextId(const QString& table) = 0;
  // The next document number of the kind ("Rzd0000042"); number is left alone for an unknown kind.
  virtual void NextDocNumber(int kind, QString& number) = 0;

  // Posting and deleting with an audit row in log1.
  virtual void PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) = 0;
  virtual void PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) = 0;
  virtual void ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) = 0;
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
  // True when nothing refers to the row of the kind: 13 a house type (houses), 4 a house
  // (tenancies, bills, check-outs, extra fees), 16 a building (its houses), 1, 3, 12 employee
  // data; any other kind counts as unreferenced.
  virtual bool RowUnreferenced(int kind, int id) = 0;
};
