#pragma once
// Settling a let house's rent and utilities for its billing month: the new bill row, the readings
// it starts from, the computation, the paid-up-to dates, and the post with its audit row and the
// house's reminder date, all in one transaction. The window in between asks for the readings.
#include <QString>
#include <memory>

#include "common/billing/bills/bill_compute.h"
#include "platform/db/change_mark.h"

class DataModule;
class Tclass_ctr_CB;
namespace bill {
struct HouseAndTenancy;
}  // namespace bill
namespace db {
class Connection;
class Query;
}  // namespace db

namespace bill {

// The first half of the command: what happens next.
struct SettleStart {
  enum class Next {
    Refused,        // message says why; nothing was written
    ExistingBill,   // the house has its bill of the month already: go to payment
    EnterReadings,  // the new row waits in the bill dataset for the readings
  };
  Next next = Next::Refused;
  QString message;
  QString month;      // the billing month yyyymm
  QString houseCode;
  // The house and tenancy the new row was made from, and what had been written to the file when
  // they were read: the second half reads them again only when something was written since.
  std::shared_ptr<const HouseAndTenancy> read;
  db::ChangeMark mark;
};

// Checks the right and the house, finds the billing month (the month of the house's paid-up-to
// date), reopens the bill dataset with an empty set and inserts the new row with the house's
// values and the readings it starts from. Writes nothing to the database.
SettleStart StartSettle(DataModule& dm, db::Query& bills, const QString& houseId);

// The shared first step of every new bill on the row in insert state (fw_id set): client,
// settlement day, contract start and cycle from the house's current tenancy, then the previous
// readings and periods. False with *message for a house without a current tenancy or a
// tenancy whose settlement day is empty.
bool StartMeterReading(db::Connection& connection, const BillSettings& settings, db::Query& row,
                       const QString& houseId, const QString& month, const QString& cycle,
                       QString* message);
// The same on the caller's house and tenancy: the tenancy opened (left closed for a house id that
// is no number), the house read here unless open. The computation can go on with them.
bool StartMeterReading(HouseAndTenancy& loaded, db::Connection& connection, const BillSettings& settings,
                       db::Query& row, const QString& houseId, const QString& month, const QString& cycle,
                       QString* message);

struct SettleResult {
  bool posted = false;
  bool existingBill = false;    // another operator made the month's bill meanwhile
  bool readingRefused = false;  // a reading below the previous one: the row waits for a correction
  QString message;            // why nothing was posted
  QString docNumber;
  qlonglong billId = 0;
  Money due;
};

// The second half, after the readings were typed into the row: takes the id and document
// number, computes, sets the periods and paid-up-to dates, posts with an audit row and moves the
// house's reminder date, in one transaction. On any refusal or failure nothing stays written; the
// row is dropped from the dataset, except after a refused reading, when it stays in insert state.
// `start`, when given, is what StartSettle returned for this row: the second half then decides on
// the house and tenancy read there when nothing was written to the file since.
SettleResult FinishSettle(DataModule& dm, db::Query& bills, const QString& houseId,
                          const QString& month, const SettleStart* start = nullptr);

// How a new bill's rent paid-up-to date (zjyxq) follows from the house's date and the next due
// date computed from the reading date. Without a next due date ("按天交租") the house's date.
enum class ValidityRule {
  LaterOfBoth,    // settling from the house window: the later of the two
  SingleReading,  // house date in a later month: it; earlier: the computed; same month: the later
  BatchReading,   // house date in a later month: it; otherwise the computed
};
QDate BillRentValidUntil(ValidityRule rule, const QDate& houseDate, const QDate& nextDue, const QString& month);

// The day of a new bill's reading in a month (yyyymm): the settlement day, the month's last day
// when it is beyond the month's length or 0 (settlement at the month's end).
QDate ReadingDateOfMonth(const QString& month, int settleDay);
// The first month (yyyymm) whose reading on the settlement day lies on or after `earliest`: the
// month of that date, else the next one. Empty for an invalid date.
QString FirstMonthReadFrom(const QDate& earliest, int settleDay);
// The month a reading window proposes for a let house: `proposed` (yyyymm), moved on to the first
// month whose reading lies within the stay (not before its start date) and after the stay's last
// reading. The stay is the house's current check-in; `proposed` as given without one.
QString ReadableMonthOf(db::Connection& connection, const QString& houseId, const QString& proposed);

// The periods, reading date, settlement day and paid-up-to dates of a computed bill row: in
// lodgedesk a row in insert state starts its periods the day after the previous ones (lodgehome:
// the rent period of a month-end settlement only); settlement day 0 reads on the month's last
// day; reminderDays is the tenancy's tq_ts (lodgedesk's charge validity and reminder date).
// Throws Refusal for a new row whose reading date lies before the stay's start (zfdate) or before
// the previous reading, and when the bill would have no paid-up-to date (a house without one).
// houseRentValidUntil is where the bill's rent starts: the controller's PaidUntil, the house's
// date with the stay's earlier open bills counted.
void SetBillPeriods(db::Query& row, int reminderDays, const QDate& houseRentValidUntil, const QString& month,
                    const QString& operatorName, ValidityRule rule, bool home = false);

// With scheduled rent increases the rent and totals are redone; a bill of lodgedesk whose period
// does not move the paid-up-to date on (the rent is paid beyond its month) charges no rent; a
// bill that moves it over more months than its rent covers charges every month it moves over,
// each at the rent in force on its first day (the steps when they are used; the renewal rent is
// then the one in force at the period's end), with their fees (lodgedesk), its rent period
// starting at the controller's PaidUntil; then the amount in words (dxze) is written from the
// final total. A daily stay's bill (both programs) charges the daily rent for each day it moves the
// paid-up-to date over from PaidUntil and no per-period fees. Throws Refusal (UnsetRentDateMessage) for a bill without rent of a house whose
// paid-up-to date was never set. `loaded` is the house and tenancy the bill was computed on.
void RedoTotalWithStepRent(Tclass_ctr_CB& ctr, db::Query& row, const QString& houseId, const QString& month,
                           const HouseAndTenancy& loaded);

// A daily stay's bill: the daily rent (fwzj_new) for each day the paid-up-to date moves over from
// `from` (the house's date; none when it was never set) to `to`, and no fees that go with a period
// of rent, as the check-in took the stay's (fees charged with every bill, a lodgedesk setting,
// stay); then the totals and capitals.
void ChargeDaysMoved(db::Query& row, const BillSettings& settings, const QDate& from, const QDate& to);

// Why a house whose paid-up-to date was never set gets no bill.
QString UnsetRentDateMessage(const QString& houseCode);

// Drops the unposted row (the clerk left the reading entry without confirming).
void CancelSettle(db::Query& bills);

// The date the house is "paid up to" when it has never been set.
bool IsUnsetRentDate(const QDate& date);

}  // namespace bill
