#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
class Query;
}  // namespace db

// What the data tidy-up reports while it runs: the upper bar counts its stages, the lower bar
// the rows of the current pass. rowDone() comes after every row so that a window can repaint.
class TidyProgress {
 public:
  virtual ~TidyProgress() = default;
  virtual void stageRange(int max) = 0;
  virtual void stagePosition(int position) = 0;
  virtual void rowRange(int max) = 0;
  virtual void rowPosition(int position) = 0;
  virtual void rowDone() {}
};

// The data tidy-up of the console: re-derives the columns that copy house, client and office
// data into tenancies, bills, check-outs and extra fees, after house codes were changed or
// check-ins were entered wrongly. A statement that fails is skipped; each stage runs in one
// transaction so that the many small statements are written at once.
class DataTidyUp {
 public:
  explicit DataTidyUp(db::Connection& connection, TidyProgress* progress = nullptr);

  // The repair stages: house types, let flags, tenants of check-ins, contacts of open bills,
  // house data of tenancies and bills, clients' current house, running numbers. An error that
  // is not a single failing statement (a list that cannot be read, a row that cannot be
  // written) ends them quietly; what was written before stays. False when they ended early.
  bool RepairLinks();
  // The closing repairs: nameless clients, empty defaults, trimmed ID numbers, meter
  // multipliers, contract numbers carried into bills, extra fees and check-outs, and the
  // office of every house carried into its documents. Throws db::Error on an error other
  // than a failing statement; what was written before stays.
  void RepairFinal();
  // Both, in order: RepairFinal runs even when RepairLinks ended early.
  void Run();

 private:
  // Runs a statement; false (and nothing else) when it fails.
  bool exec(const QString& sql);
  // Opens a list; a list that cannot be read is logged and throws db::Error.
  void open(db::Query& query, const QString& sql);
  template <class Body>
  void inTransaction(Body body);

  void copyClientContact(db::Query& rows, const QString& nameField);
  void stageHouseTypes();
  void stageLetFlags();
  void stageCheckinTenants();
  void stageBillContacts();
  void stageHouseData();
  void stageClientHouses();
  void stageRunningNumbers();
  QDate earlierStaysCheckout(const db::Query& checkin);

  void beginRows(int count);
  void row(int position);
  void stage(int position);

  db::Connection& c_;
  TidyProgress* progress_;
};

// A value of a row as unquoted SQL number text, or the empty text when it is not a number.
QString TidySqlNumber(const QVariant& value);
