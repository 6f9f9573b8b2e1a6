#pragma once
// Scheduled rent increases of a house: up to six steps, each with the date from which it
// applies and the new monthly rent. A rent period is charged month by month, each month at the
// monthly rent in force on its first day; a part month is charged its days' share of the rent in
// force on its first day. Months are counted back from the period's end by the settlement day.
#include <QDate>
#include <QList>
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

// One monthly rent of a period with the whole months and part-month days charged at it.
struct RentPart {
  Money rent;
  int months = 0;
  int days = 0;
  QDate stepDate;  // the date of the step whose rent it is; invalid for the base rent
  bool operator==(const RentPart&) const = default;
};

// How a period charged at more than one monthly rent was split, written into the row being
// charged (dz_month1, dz_day1, dz_oldzj, dz_month2, dz_day2, dz_sjd, dz_newzj): the whole months
// and part-month days at the period's first rent, then those at the later rents.
struct SplitRecord {
  int months1 = 0;
  int days1 = 0;
  Money oldRent;
  int months2 = 0;
  int days2 = 0;
  QDate stepDate;  // the date of the step whose rent the period ends at
  Money newRent;
  bool operator==(const SplitRecord&) const = default;
};

struct IncreaseRent {
  enum class Kind {
    NoStepInForce,     // the house has no step in force: amount 0
    BeforeFirstStep,   // no month of the period is at a step's rent: amount is the base monthly rent
    NoPeriodMonths,    // the payment type counts no months ("按天交租" or an unknown text): amount
                       // 0, the caller keeps its own rent
    Charged,           // amount is the period's rent by the steps
  };
  Kind kind = Kind::NoStepInForce;
  Money amount;                      // to the fen
  std::int64_t exactScaled = 0;      // the exact amount in fen times exactScale
  std::int64_t exactScale = 1;
  std::optional<SplitRecord> split;  // set when the period is charged at more than one rent
  QList<RentPart> parts;             // every rent of the period in order, with its months and days
  // True when a step governs the period and its rent is to be charged.
  bool applies() const { return kind == Kind::Charged; }
};

// The settlement day of a text as the month counting reads it: 0 for "0" (month end), the day
// for "1".."31", -1 for anything else (the end date's own day is taken then).
int SettleDayNumber(const QString& text);

// The first days of `count` whole months that end a period on `end`, earliest first. Each month
// before the last ends on the settlement day (0: the month's last day; clamped to the month's
// length); with settleDay -1 on the end's own day, or on the month's last day when the end is
// the last day of its month.
QList<QDate> WholeMonthStarts(const QDate& end, int count, int settleDay);

// The whole months a paid-up-to date moves over from `from` to `to` (by year and month); 0 when
// `to` is not after `from`.
int MonthsMoved(const QDate& from, const QDate& to);
// The first days of those months, earliest first: counted back from `to` by the settlement day
// (as WholeMonthStarts), the first one beginning the day after `from`.
QList<QDate> MonthStartsAfter(const QDate& from, const QDate& to, int settleDay);

// A part month charged its days' share (days / length of a month) of the rent in force on its
// first day.
struct PartMonth {
  QDate first;
  int days = 0;
  int length = 30;
};

// The rent of a period: its whole months (first days given, earliest first) and an optional part
// month before them, each at the monthly rent in force on its first day.
IncreaseRent RentOfMonths(const IncreaseSchedule& schedule, const QList<QDate>& monthStarts,
                          const std::optional<PartMonth>& part = std::nullopt);

// The monthly rent in force on a day: the rent of the step in force with the latest date on or
// before the day, else the base rent.
Money MonthlyRentOn(const IncreaseSchedule& schedule, const QDate& day);

// The rent of the period [start, end] of a tenancy with the given payment type: the type's
// months counted back from the end by the settlement day, the earliest beginning on the start,
// each at the rent in force on its first day.
IncreaseRent RentWithIncreases(const IncreaseSchedule& schedule, const QString& paymentType,
                               const QDate& start, const QDate& end, int settleDay = -1);

// The schedule of the house with this id (baseinfo flag 4): expand5, is_dz1..6, dzrq1..6,
// dzzj1..6. Throws InputError for an id that is no number, a house that does not exist, or a
// base rent that is no number.
IncreaseSchedule LoadIncreaseSchedule(db::Connection& connection, const QString& houseId);

// Writes the split record into the current row of a dataset in insert or edit state.
void WriteSplitRecord(db::Query& row, const SplitRecord& split);

// RentWithIncreases for the house's schedule and the payment type jzlx and settlement day jfdate
// of the row being charged; the split record, when there is one, is written into that row.
IncreaseRent RentWithIncreases(db::Connection& connection, const QString& houseId, db::Query& row,
                               const QDate& start, const QDate& end);

}  // namespace rent
