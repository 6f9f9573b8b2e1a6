#pragma once
// Scheduled rent increases of a house: up to six steps, each with the date from which it
// applies and the new monthly rent. The rent of one rent period is the rent of the step that
// governs the period's end; a period that the step's date cuts in two is charged part at the
// old and part at the new monthly rent (a day is one thirtieth of the monthly rent).
#include <QDate>
#include <QString>
#include <array>
#include <optional>

#include "platform/core/money.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace rent {

struct IncreaseStep {
  bool inForce = false;
  QDate date;   // first day of the step's rent; a missing date counts as 1899-12-30
  Money rent;   // monthly rent from that date
};

struct IncreaseSchedule {
  Money baseRent;                    // the house's monthly rent before any step
  std::array<IncreaseStep, 6> steps;  // steps 1..6 at index 0..5
};

// How a prorated period was split, written into the row being charged
// (dz_month1, dz_day1, dz_oldzj, dz_month2, dz_day2, dz_sjd, dz_newzj).
struct SplitRecord {
  int months1 = 0;
  int days1 = 0;
  Money oldRent;
  int months2 = 0;
  int days2 = 0;  // days from the step's date to the period end, plus one
  QDate stepDate;
  Money newRent;
  bool operator==(const SplitRecord&) const = default;
};

struct IncreaseRent {
  enum class Kind {
    NoStepInForce,     // the house has no step in force: amount 0
    BeforeFirstStep,   // the period ends before the first step: amount is the base monthly rent
    NoPeriodMonths,    // a whole period at a step's rent, but the payment type counts no months
                       // ("按天交租" or an unknown text): amount 0, the caller keeps its own rent
    Charged,           // amount is the period's rent by the steps
  };
  Kind kind = Kind::NoStepInForce;
  Money amount;                      // unrounded apart from whole fen
  std::optional<SplitRecord> split;  // set when the period was prorated at a step's date
  // True when a step governs the period and its rent is to be charged.
  bool applies() const { return kind == Kind::Charged; }
};

// Whole months and remaining days from start to end. Months less one when the start day is
// after the end day; days: end - start day, 1 for equal days, or the length of the month before
// the end's month plus end - start day. Equal dates give 0 months and 1 day; a start after the
// end gives 0 and 0.
void MonthsAndDaysBetween(const QDate& start, const QDate& end, int& months, int& days);

// The rent of step n (1..6) for the period: the whole period at the step's rent when the
// period starts on or after the step's date, else prorated at the step's date.
IncreaseRent SplitRentAtIncrease(int step, const IncreaseSchedule& schedule,
                                 const QString& paymentType, const QDate& start, const QDate& end);

// The monthly rent in force on a day: the rent of the step in force with the latest date on or
// before the day, else the base rent.
Money MonthlyRentOn(const IncreaseSchedule& schedule, const QDate& day);

// The rent of the period [start, end] of a tenancy with the given payment type.
IncreaseRent RentWithIncreases(const IncreaseSchedule& schedule, const QString& paymentType,
                               const QDate& start, const QDate& end);

// The schedule of the house with this id (baseinfo flag 4): expand5, is_dz1..6, dzrq1..6,
// dzzj1..6. Throws InputError for an id that is no number, a house that does not exist, or a
// base rent that is no number.
IncreaseSchedule LoadIncreaseSchedule(db::Connection& connection, const QString& houseId);

// Writes the split record into the current row of a dataset in insert or edit state.
void WriteSplitRecord(db::Query& row, const SplitRecord& split);

// RentWithIncreases for the house's schedule and the payment type jzlx of the row being
// charged; the split record, when the period was prorated, is written into that row.
IncreaseRent RentWithIncreases(db::Connection& connection, const QString& houseId, db::Query& row,
                               const QDate& start, const QDate& end);

}  // namespace rent
