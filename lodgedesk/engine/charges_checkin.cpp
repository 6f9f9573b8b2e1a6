#include "lodgedesk/engine/charges_checkin.h"

#include <algorithm>

#include "lodgedesk/engine/rent_periods.h"

namespace rent {
namespace {

// The first period's share of a monthly amount: n - 1 whole months plus a / L of a month.
Money periodShare(Money monthly, int months, int chargedDays, int monthLength) {
  return monthly.mulDiv(static_cast<std::int64_t>(months - 1) * monthLength + chargedDays,
                        monthLength);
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
  CheckinCharges out;

  // Rent by the day count: kept under "按天交租" and for texts that are no payment type.
  out.days = c.previousDays;
  if (c.end.isValid() && c.end == c.start) {
    out.firstRent = c.rent;
  } else if (months == 0 && (!c.end.isValid() || c.end < c.start)) {
    throw InputError(QStringLiteral("结束日期不能早于开始日期，不能按天计算租金!"));
  } else if (c.end.isValid()) {
    out.days = static_cast<int>(c.start.daysTo(c.end));
    out.firstRent = c.rent * out.days;
  }

  const int monthLength = c.start.daysInMonth();
  const int startDay = c.start.day();
  const int settleDay = settlementDayIn(c.settleDay, monthLength);
  int charged = 0;  // days of the first period: from the start day up to the settlement day
  if (startDay == settleDay)
    charged = monthLength;
  else if (startDay < settleDay)
    charged = settleDay - startDay + 1;
  else
    charged = monthLength - startDay + 1 + settleDay;

  if (months > 0) out.firstRent = periodShare(c.rent, months, charged, monthLength);

  if (!settings.feesMonthly) {
    auto fee = [&](Money base) {
      if (daily) return base;
      if (months > 0) return periodShare(base, months, charged, monthLength);
      return Money();
    };
    out.tv = fee(fees.tv);
    out.other = fee(fees.other);
    for (int i = 0; i < 6; ++i) out.custom[i] = fee(fees.custom[i]);

    if (settings.useRentIncrease && schedule) {
      const IncreaseRent x = RentWithIncreases(*schedule, c.paymentType, c.start, c.rentValidUntil);
      out.split = x.split;
      // Only a step that governs the period replaces the first rent; "before the first step"
      // hands back the base monthly rent, which is no charge of its own.
      if (x.applies() && x.amount != c.rent && !x.amount.isZero()) out.firstRent = x.amount;
    }

    for (auto& f : out.custom) f = RoundAmount(f, settings.roundToYuan);
    out.tv = RoundAmount(out.tv, settings.roundToYuan);
    out.other = RoundAmount(out.other, settings.roundToYuan);
    out.firstRent = RoundAmount(out.firstRent, settings.roundToYuan);
  }

  if (!daily) out.days = charged;

  Money sum = c.deposits + out.firstRent + out.tv + out.other;
  for (const auto& f : out.custom) sum += f;
  out.due = RoundAmount(sum, settings.roundToYuan);
  out.received = out.due;
  return out;
}

}  // namespace rent
