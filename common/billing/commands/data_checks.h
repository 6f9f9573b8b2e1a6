#pragma once
// The data checks' repairs without widgets: the occupied flags of houses and the settlement days
// of tenancies brought in line with the active check-ins and the houses' rent-valid-until dates,
// and the marking of check-ins whose payment type is not one the program knows.
#include <QDate>
#include <QStringList>

struct AppState;

namespace db {
class Connection;
}

namespace datachecks {

// The payment types a check-in may carry.
QStringList PaymentTypeNames();

// What one repair run changed.
struct RepairCounts {
  int madeVacant = 0;     // houses flagged let without an active check-in
  int madeLet = 0;        // houses flagged vacant with an active check-in
  int settleDays = 0;     // active check-ins whose settlement day was changed
  QStringList houses;     // codes of the houses concerned, each once, in the order repaired
};

// In one transaction: a house is let exactly when it has an active check-in; an active check-in's
// settlement day becomes the day of its house's rent-valid-until date, or 0 (month end) when
// that day is after the 28th. Running it twice changes nothing the second time. Throws db::Error
// with nothing changed when a statement fails.
RepairCounts RepairHousesAndSettlementDays(db::Connection& c);

// Marks (is_sc) the active check-ins whose payment type is not one of PaymentTypeNames() and
// clears the marks of the others, in one transaction; returns the ids marked, in id order.
QList<qlonglong> MarkUnknownPaymentTypes(db::Connection& c);

// Marks (is_sc) the let houses whose rent-valid-until date is wrong, in one transaction: never set
// (2000-01-01), or different from the end of the last rent period the current stay paid for
// (bill::PaidRentEnd: its first check-in's or its latest paid bill with rent across its room
// changes; a former stay's bills do not count, even the same tenant's), which then goes into www_date (the date it should be). Marks and
// www_date of every other house are cleared. Returns the marked house ids in house order.
QList<qlonglong> MarkWrongRentDates(db::Connection& c);

// The let houses whose building number is empty or names no building; house ids in id order.
QList<qlonglong> HousesWithoutBuilding(db::Connection& c);

// The open bills with rent (isover false, fwzj above 0) of a house's current stay whose month
// lies before the month to which their house's rent is already paid and whose rent a paid bill of
// the stay already charged (the same month, or a paid period holding the bill's rent start). An
// open bill whose period no paid bill charged is owed, not stale. Bill ids in house order.
QList<qlonglong> StaleBills(db::Connection& c);

// Deletes one listed bill with its audit row ("系统错位智能识别", "删除抄表") in one transaction.
// Refused, nothing changed, without the data right, when another operator holds the bill's
// reading lock, when the bill as stored is no longer stale (the stale-row message), or when a
// later bill of the stay reads on from it (the bill window's refusal): returns the reason; empty
// when deleted. Throws db::Error when a statement fails.
QString DeleteStaleBill(db::Connection& c, const AppState& state, qlonglong billId);

// The four lists of the checks, in the order the window shows them.
enum class CheckList { RentDates, NoBuilding, PaymentTypes, StaleBills };

// The column captions of a list.
QStringList ListCaptions(CheckList list);

// The texts of a list's rows for the listed record ids (houses, check-ins or bills): the house's
// tenant, payment type and settlement day come from its active check-in, a bill's current
// rent-valid-until date from its house.
// Records deleted since the scan are left out.
struct ListRow {
  qlonglong id;
  QStringList cells;
};
QList<ListRow> ListRows(db::Connection& c, CheckList list, const QList<qlonglong>& ids);

// The building numbers on file, for the building drop-down of the houses without building.
QStringList BuildingNumbers(db::Connection& c);

// What a correction did: refused (the reason, nothing changed), or whether anything changed.
struct Correction {
  QString refused;
  bool changed = false;
};

// Corrections of one listed record, each in one transaction with its audit row
// ("系统错位智能识别"); refused without the data right or with a value the program does not know.
// Decided on the record as stored: refused with the stale-row message, nothing changed, when its
// list row now differs from `shown` (the cells the list showed, when the window passes them) or
// when a rent date is no longer wrong (a payment or correction since the scan set it).
// Correcting to the value the record already has changes nothing and writes no audit row.
// Throws db::Error with nothing changed when a statement fails.
Correction CorrectRentDate(db::Connection& c, const AppState& state, qlonglong houseId, const QDate& paidTo,
                           const QStringList& shown = {});
// The house's building number (expand7) and office (expand30) both become the building.
Correction CorrectBuilding(db::Connection& c, const AppState& state, qlonglong houseId, const QString& building,
                           const QStringList& shown = {});
Correction CorrectPaymentType(db::Connection& c, const AppState& state, qlonglong tenancyId, const QString& type,
                              const QStringList& shown = {});

}  // namespace datachecks
