#include "common/engine/charges_checkin.h"

#include <algorithm>

#include "common/engine/rent_periods.h"

namespace rent {
namespace {

// An exact amount of the first period, in fen / L (L the length of the start month): shares of a
// month are whole numbers there, so every amount is rounded once, from its exact value.
struct Exact {
  std::int64_t scaled = 0;
  static Exact whole(Money m, int monthLength) { return {m.fen() * monthLength}; }
  Exact operator+(Exact o) const { return {scaled + o.scaled}; }
  Money round(int monthLength, bool toYuan) const {
    return Money::rounded(scaled, monthLength, toYuan);
  }
};

// The first period's share of a monthly amount: its whole months plus a / L of a month.
Exact periodShare(Money monthly, int wholeMonths, int chargedDays, int monthLength) {
  return {monthly.fen() * (static_cast<std::int64_t>(wholeMonths) * monthLength + chargedDays)};
}

// Settlement day of the start month: "0" is its last day, and a day beyond the month's
// length is its last day too.
int settlementDayIn(const QString& text, int monthLength) {
  const QString t = text.trimmed();
  if (t == QLatin1String("0")) return monthLength;
  bool ok = false;
  const int day = t.toInt(&ok);
  if (!ok || day < 0)
    throw InputError(QStringLiteral("结算日\"%1\"不正确，请输入0到31的整数!").arg(text));
  return std::min(day, monthLength);
}

}  // namespace

Money RoundAmount(Money amount, bool roundToYuan) { return amount.round(roundToYuan); }

CheckinCharges ComputeCheckinCharges(const CheckinContract& c, const HouseFeeBases& fees,
                                     const IncreaseSchedule* schedule,
                                     const ChargeSettings& settings) {
  if (!c.start.isValid()) throw InputError(QStringLiteral("入住开始日期不能为空!"));
  const int months = PaymentTypeMonths(c.paymentType);
  const bool daily = c.paymentType == DailyPaymentType();
  const int monthLength = c.start.daysInMonth();
  CheckinCharges out;

  // Rent by the day count: kept under "按天交租" and for texts that are no payment type. A daily
  // rent whose end lies before its start would be a negative charge and is refused.
  out.days = c.previousDays;
  Exact firstRent;
  if (c.end.isValid() && c.end == c.start) {
    firstRent = Exact::whole(c.rent, monthLength);
  } else if (months == 0 && !c.end.isValid()) {
    throw InputError(QStringLiteral("请输入结束日期，按天计算租金!"));
  } else if (daily && c.end < c.start) {
    throw InputError(QStringLiteral("结束日期不能早于开始日期，不能按天计算租金!"));
  } else if (c.end.isValid()) {
    out.days = static_cast<int>(c.start.daysTo(c.end));
    firstRent = Exact::whole(c.rent * out.days, monthLength);
  }

  const int startDay = c.start.day();
  const int settleDay = settlementDayIn(c.settleDay, monthLength);
  int charged = 0;  // days of the first period: from the start day up to the settlement day
  if (startDay == settleDay)
    charged = monthLength;
  else if (startDay < settleDay)
    charged = settleDay - startDay + 1;
  else
    charged = monthLength - startDay + 1 + settleDay;

  // The part month up to the settlement day and n - 1 whole months; with "00" the period runs to
  // the end of the month n months on, so the rest of the start month is followed by n whole months.
  const int wholeMonths =
      (SettleDayIsMonthReachedEnd(c.settleDay) ? months : months - 1) + (months > 0 ? std::max(0, c.extraMonths) : 0);
  if (months > 0) firstRent = periodShare(c.rent, wholeMonths, charged, monthLength);

  const bool toYuan = settings.roundToYuan;
  Exact sum = Exact::whole(c.deposits, monthLength);
  if (settings.feesMonthly) {
    // No fees at check-in; the first rent is left as it is and only the total is rounded.
    out.firstRent = firstRent.round(monthLength, false);
    sum = sum + firstRent;
  } else {
    auto fee = [&](Money base) {
      if (daily) return Exact::whole(base, monthLength);
      if (months > 0) return periodShare(base, wholeMonths, charged, monthLength);
      return Exact();
    };
    // A daily rent is no monthly rent: the steps' monthly rents do not replace it.
    if (settings.useRentIncrease && schedule && months > 0 && c.rentValidUntil.isValid()) {
      // The first period as its rent counts it: the part month of the charged days from the
      // start, then the whole months up to the rent-valid-until date, each at the rent in force
      // on its first day; the tenancy's own rent until the first step.
      IncreaseSchedule steps = *schedule;
      steps.baseRent = c.rent;
      const IncreaseRent x = RentOfMonths(steps, WholeMonthStarts(c.rentValidUntil, wholeMonths, SettleDayNumber(c.settleDay)),
                                          PartMonth{c.start, charged, monthLength});
      out.split = x.split;
      // Only a step that governs the period replaces the first rent.
      if (x.applies()) firstRent = Exact{x.exactScaled};
    }
    // Each amount is rounded once from its exact value; the total adds the rounded amounts.
    const bool feesToYuan = toYuan && !settings.feesInFen;
    for (int i = 0; i < 6; ++i) out.custom[i] = fee(fees.custom[i]).round(monthLength, feesToYuan);
    out.tv = fee(fees.tv).round(monthLength, feesToYuan);
    out.other = fee(fees.other).round(monthLength, feesToYuan);
    out.firstRent = firstRent.round(monthLength, toYuan);
    sum = sum + Exact::whole(out.firstRent + out.tv + out.other, monthLength);
    for (const auto& f : out.custom) sum = sum + Exact::whole(f, monthLength);
  }

  if (!daily) out.days = charged;

  out.due = sum.round(monthLength, toYuan);
  out.received = out.due;
  return out;
}

}  // namespace rent
