#pragma once
// The data checks' repairs without widgets: the occupied flags of houses and the settlement days
// of tenancies brought in line with the active check-ins and the houses' rent-valid-until dates,
// and the marking of check-ins whose payment type is not one the program knows.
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
// (2000-01-01), or different from the one of the latest paid bill of the house and its current
// tenant, which then goes into www_date (the date it should be). Marks and www_date of every other
// house are cleared. Returns the marked house ids in house order.
QList<qlonglong> MarkWrongRentDates(db::Connection& c);

// The let houses whose building number names no building; house ids in id order.
QList<qlonglong> HousesWithoutBuilding(db::Connection& c);

// The open bills with rent (isover false, fwzj above 0) whose month lies before the month to
// which their house's rent is already paid; bill ids in house order.
QList<qlonglong> StaleBills(db::Connection& c);

// Deletes one listed bill with its audit row ("系统错位智能识别", "删除抄表") in one transaction.
// Refused, nothing changed, without the data right or when another operator holds the bill's
// reading lock: returns the reason; empty when deleted. Throws db::Error when a statement fails.
QString DeleteStaleBill(db::Connection& c, const AppState& state, qlonglong billId);

}  // namespace datachecks
