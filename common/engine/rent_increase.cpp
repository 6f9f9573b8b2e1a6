#include "common/engine/rent_increase.h"

#include "common/engine/rent_periods.h"

namespace rent {
namespace {

// An empty date column reads as day zero of the date type.
QDate orZeroDay(const QDate& d) { return d.isValid() ? d : QDate(1899, 12, 30); }

const IncreaseStep& stepAt(const IncreaseSchedule& s, int n) { return s.steps[n - 1]; }
QDate stepDate(const IncreaseSchedule& s, int n) { return orZeroDay(stepAt(s, n).date); }

// A whole period at one monthly rent: the rent times the months of the payment type.
IncreaseRent wholePeriod(Money monthly, const QString& paymentType) {
  IncreaseRent r;
  const int months = PaymentTypeMonths(paymentType);
  if (months == 0) {
    r.kind = IncreaseRent::Kind::NoPeriodMonths;
    return r;
  }
  r.kind = IncreaseRent::Kind::Charged;
  r.amount = monthly * months;
  return r;
}

}  // namespace

void MonthsAndDaysBetween(const QDate& start, const QDate& end, int& months, int& days) {
  months = 0;
  days = 0;
  const QDate s = orZeroDay(start);
  const QDate e = orZeroDay(end);
  if (s > e) return;
  months = 12 * (e.year() - s.year()) + (e.month() - s.month());
  if (s.day() > e.day()) months -= 1;
  if (s.day() < e.day()) {
    days = e.day() - s.day();
  } else if (s.day() == e.day()) {
    days = 1;
  } else {
    const int before = e.addMonths(-1).daysInMonth();
    days = before + e.day() - s.day();
  }
}

IncreaseRent SplitRentAtIncrease(int step, const IncreaseSchedule& schedule,
                                 const QString& paymentType, const QDate& start, const QDate& end) {
  const QDate at = stepDate(schedule, step);
  const Money newRent = stepAt(schedule, step).rent;
  if (orZeroDay(start) >= at) return wholePeriod(newRent, paymentType);

  SplitRecord split;
  MonthsAndDaysBetween(start, at, split.months1, split.days1);
  split.oldRent = step == 1 ? schedule.baseRent : stepAt(schedule, step - 1).rent;
  MonthsAndDaysBetween(at, end, split.months2, split.days2);
  split.days2 += 1;
  split.stepDate = at;
  split.newRent = newRent;

  // Sum in thirtieths of a month, one rounding to the fen at the end.
  const std::int64_t oldThirtieths = 30LL * split.months1 + split.days1;
  const std::int64_t newThirtieths = 30LL * split.months2 + split.days2;
  const Money total = Money::fromFen(split.oldRent.fen() * oldThirtieths +
                                     split.newRent.fen() * newThirtieths);
  IncreaseRent r;
  r.kind = IncreaseRent::Kind::Charged;
  r.amount = total.mulDiv(1, 30);
  r.split = split;
  return r;
}

Money MonthlyRentOn(const IncreaseSchedule& schedule, const QDate& day) {
  Money rent = schedule.baseRent;
  QDate latest;
  for (int k = 1; k <= 6; ++k) {
    const IncreaseStep& step = stepAt(schedule, k);
    if (step.inForce && stepDate(schedule, k) <= day && (latest.isNull() || stepDate(schedule, k) >= latest)) {
      latest = stepDate(schedule, k);
      rent = step.rent;
    }
  }
  return rent;
}

IncreaseRent RentWithIncreases(const IncreaseSchedule& schedule, const QString& paymentType,
                               const QDate& start, const QDate& end) {
  const QDate e = orZeroDay(end);
  for (int k = 6; k >= 1; --k) {
    if (!stepAt(schedule, k).inForce) continue;
    const bool bounded = k < 6 && stepAt(schedule, k + 1).inForce;
    if (e >= stepDate(schedule, k) && (!bounded || e < stepDate(schedule, k + 1)))
      return SplitRentAtIncrease(k, schedule, paymentType, start, end);
    // The lower steps are tried by their dates alone.
    for (int j = k - 1; j >= 1; --j) {
      if (stepDate(schedule, j) <= e && e < stepDate(schedule, j + 1)) {
        // Only steps 1 and 2 in force: step 1's rent for the whole period, no proration.
        if (k == 2 && !stepAt(schedule, 3).inForce)
          return wholePeriod(stepAt(schedule, 1).rent, paymentType);
        return SplitRentAtIncrease(j, schedule, paymentType, start, end);
      }
    }
    if (e < stepDate(schedule, 1)) {
      IncreaseRent r;
      r.kind = IncreaseRent::Kind::BeforeFirstStep;
      r.amount = schedule.baseRent;
      return r;
    }
  }
  return IncreaseRent{};
}

}  // namespace rent
