#include "common/engine/rent_increase.h"

#include <algorithm>

#include "common/engine/rent_periods.h"

namespace rent {
namespace {

// An empty date column reads as day zero of the date type.
QDate orZeroDay(const QDate& d) { return d.isValid() ? d : QDate(1899, 12, 30); }

const IncreaseStep& stepAt(const IncreaseSchedule& s, int n) { return s.steps[n - 1]; }
QDate stepDate(const IncreaseSchedule& s, int n) { return orZeroDay(stepAt(s, n).date); }

bool anyStepInForce(const IncreaseSchedule& s) {
  for (const IncreaseStep& step : s.steps)
    if (step.inForce) return true;
  return false;
}

// The step in force on a day (1..6): the one with the latest date on or before it; 0 for none.
int stepOn(const IncreaseSchedule& s, const QDate& day) {
  int found = 0;
  for (int k = 1; k <= 6; ++k)
    if (stepAt(s, k).inForce && stepDate(s, k) <= day && (found == 0 || stepDate(s, k) >= stepDate(s, found)))
      found = k;
  return found;
}

Money rentOfStep(const IncreaseSchedule& s, int k) { return k == 0 ? s.baseRent : stepAt(s, k).rent; }

}  // namespace

int SettleDayNumber(const QString& text) {
  bool ok = false;
  const int day = text.trimmed().toInt(&ok);
  return ok && day >= 0 && day <= 31 ? day : -1;
}

QList<QDate> WholeMonthStarts(const QDate& end, int count, int settleDay) {
  QList<QDate> starts;
  if (!end.isValid()) return starts;
  const int day = settleDay >= 0 ? settleDay : (end.day() == end.daysInMonth() ? 0 : end.day());
  for (int k = count; k >= 1; --k) {
    // The month before ends on the settlement day k months before the end's month.
    const QDate month = QDate(end.year(), end.month(), 1).addMonths(-k);
    const int last = day == 0 ? month.daysInMonth() : std::min(day, month.daysInMonth());
    starts.push_back(QDate(month.year(), month.month(), last).addDays(1));
  }
  return starts;
}

int MonthsMoved(const QDate& from, const QDate& to) {
  if (!from.isValid() || !to.isValid() || to <= from) return 0;
  return std::max(0, (to.year() - from.year()) * 12 + to.month() - from.month());
}

QList<QDate> MonthStartsAfter(const QDate& from, const QDate& to, int settleDay) {
  QList<QDate> starts = WholeMonthStarts(to, MonthsMoved(from, to), settleDay);
  if (!starts.isEmpty()) starts.front() = from.addDays(1);
  return starts;
}

IncreaseRent RentOfMonths(const IncreaseSchedule& schedule, const QList<QDate>& monthStarts,
                          const std::optional<PartMonth>& part) {
  IncreaseRent r;
  if (!anyStepInForce(schedule)) return r;
  // Summed exactly in fen times the part month's length, rounded once at the end.
  const std::int64_t scale = part && part->length > 0 ? part->length : 1;
  std::int64_t scaled = 0;
  bool governed = false;  // some month is at a step's rent
  bool changed = false;   // the rent changed within the period
  SplitRecord split;
  const auto charge = [&](const QDate& first, int months, int days) {
    const int k = stepOn(schedule, first);
    const Money rent = rentOfStep(schedule, k);
    governed = governed || k != 0;
    scaled += rent.fen() * (months * scale + days);
    if (months + days == 0) return;
    if (r.parts.isEmpty() || r.parts.last().rent != rent)
      r.parts.push_back({rent, 0, 0, k == 0 ? QDate() : stepDate(schedule, k)});
    r.parts.last().months += months;
    r.parts.last().days += days;
    if (split.months1 + split.days1 == 0 && !changed) split.oldRent = rent;
    if (!changed && rent == split.oldRent) {
      split.months1 += months;
      split.days1 += days;
      return;
    }
    changed = true;
    split.months2 += months;
    split.days2 += days;
    split.newRent = rent;
    split.stepDate = k == 0 ? QDate() : stepDate(schedule, k);
  };
  // A part month of a whole month's days is recorded as a month.
  if (part) {
    const bool whole = part->days == scale;
    charge(orZeroDay(part->first), whole ? 1 : 0, whole ? 0 : part->days);
  }
  for (const QDate& first : monthStarts) charge(first, 1, 0);

  if (!governed) {
    r.kind = IncreaseRent::Kind::BeforeFirstStep;
    r.amount = schedule.baseRent;
    return r;
  }
  r.kind = IncreaseRent::Kind::Charged;
  r.exactScaled = scaled;
  r.exactScale = scale;
  r.amount = Money::rounded(scaled, scale, false);
  if (changed) r.split = split;
  return r;
}

Money MonthlyRentOn(const IncreaseSchedule& schedule, const QDate& day) {
  return rentOfStep(schedule, stepOn(schedule, day));
}

IncreaseRent RentWithIncreases(const IncreaseSchedule& schedule, const QString& paymentType,
                               const QDate& start, const QDate& end, int settleDay) {
  if (!anyStepInForce(schedule)) return IncreaseRent{};
  const int months = PaymentTypeMonths(paymentType);
  if (months == 0) {
    IncreaseRent r;
    r.kind = IncreaseRent::Kind::NoPeriodMonths;
    return r;
  }
  QList<QDate> starts = WholeMonthStarts(orZeroDay(end), months, settleDay);
  // The period's first month begins on its start (the day after the previous paid-up-to date).
  if (start.isValid()) starts.front() = start;
  return RentOfMonths(schedule, starts);
}

}  // namespace rent
