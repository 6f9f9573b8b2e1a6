#include "common/billing/bills/bill_compute.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/date_text.h"

namespace bill {

BillSettings BillSettings::from(const Settings& s, ProductKind product) {
  BillSettings b;
  b.feesMonthly = isOn(s.FeesMonthly);
  b.feeValidityPerItem = isOn(s.FeeValidityPerItem);
  b.useRentIncrease = isOn(s.UseRentIncrease);
  b.utilitiesMonthly = isOn(s.UtilitiesMonthly);
  b.useMeterMultiplier = isOn(s.UseMeterMultiplier);
  b.readMetersMonthly = s.ReadMetersMonthly;
  b.roundToYuan = s.RoundToYuan;
  b.surchargeEvery = s.ElecSurcharge[0];
  b.surchargeUnits = s.ElecSurcharge[1];
  b.surchargeOn = s.ElecSurcharge[2];
  b.meterNames = s.MeterNames;
  if (product == ProductKind::Home) {
    b.home = true;
    b.rentOnEveryBill = s.BillIncludesRent == QLatin1String("0");
    b.feesMonthly = false;
    b.feeValidityPerItem = false;
    b.useRentIncrease = false;
    b.useMeterMultiplier = false;
  }
  return b;
}

BillSettings BillSettings::of(DataModule& dm) { return from(dm.appSettings(), dm.appState().Product); }

int CycleMonths(const QString& cycle) {
  if (cycle == rent::DailyPaymentType()) return 1;
  return rent::PaymentTypeMonths(cycle);
}

int HomeCycleMonths(const QString& cycle) {
  static const QHash<QString, int> kMonths = {
      {QStringLiteral("按天交租"), 1}, {QStringLiteral("月交租"), 1},  {QStringLiteral("双月交租"), 2},
      {QStringLiteral("季度交租"), 3}, {QStringLiteral("四月交租"), 4}, {QStringLiteral("半年交租"), 6},
      {QStringLiteral("年交租"), 12}};
  return kMonths.value(cycle.trimmed(), 0);
}

int CycleMonthsOf(const QString& cycle, const BillSettings& settings) {
  return settings.home ? HomeCycleMonths(cycle) : CycleMonths(cycle);
}

namespace {

QString monthText(const QDate& d) { return db::datetext::yearMonthText(d); }

}  // namespace

void SplitMonth(const QString& month, int& year, int& monthNumber) {
  bool okYear = false, okMonth = false;
  const QString m = month.trimmed();
  year = m.left(4).toInt(&okYear);
  monthNumber = m.mid(4, 2).toInt(&okMonth);
  if (m.size() != 6 || !okYear || !okMonth || monthNumber < 1 || monthNumber > 12 || year < 1)
    throw Refusal(QStringLiteral("结算月份\"%1\"不正确!").arg(month));
}

QString PreviousMonth(const QString& month, const QString& cycle, bool utilitiesMonthly) {
  int y = 0, m = 0;
  SplitMonth(month, y, m);
  int back = 1;
  const int months = rent::PaymentTypeMonths(cycle);
  // Without monthly utilities the previous reading lies one whole period back, except for the
  // cycles of seven to eleven months, which keep the monthly step.
  if (!utilitiesMonthly && ((months >= 2 && months <= 6) || (months >= 12 && months % 12 == 0)))
    back = months;
  return monthText(QDate(y, m, 1).addMonths(-back));
}

QDate SettleDateInMonth(int year, int month, const QString& settleDay) {
  const QString text = settleDay.trimmed();
  bool ok = false;
  const int day = text.toInt(&ok);
  if (text.isEmpty() || !ok)
    throw Refusal(QStringLiteral("该租户的结算日期为空或不正确，不能结算！请先核对入住信息中的结算日期。"));
  const QDate first(year, month, 1);
  if (day <= 0 || day > first.daysInMonth()) return QDate(year, month, first.daysInMonth());
  return QDate(year, month, day);
}

QDate NextRentValidityDate(const QString& cycle, const QString& settleDay, const QDate& base) {
  const int months = rent::PaymentTypeMonths(cycle);
  if (months == 0 || !base.isValid()) return QDate();
  // Year cycles step whole years: only the year and month reached count, as with months.
  const QDate reached = base.addMonths(months);
  return SettleDateInMonth(reached.year(), reached.month(), settleDay);
}

PreparedReading PrepareReading(const QString& month, const QString& cycle, const QString& settleDay,
                               const PreviousReadings& previous, Money houseBalance,
                               const BillSettings& settings) {
  int y = 0, m = 0;
  SplitMonth(month, y, m);
  PreparedReading p;
  p.rentStart = SettleDateInMonth(y, m, settleDay);
  p.prevMonth = PreviousMonth(month, cycle, settings.utilitiesMonthly);
  p.previous = previous;
  p.balance = houseBalance;
  p.nextSettle = NextSettleDate(month, cycle, settleDay, settings);
  return p;
}

QDate NextSettleDate(const QString& month, const QString& cycle, const QString& settleDay,
                     const BillSettings& settings) {
  int y = 0, m = 0;
  SplitMonth(month, y, m);
  // The settlement day carried one cycle on and cut to the length of the month reached; day 0
  // counts as the bill month's last day.
  const int settle = settleDay.trimmed().toInt();
  const int day = settle <= 0 ? QDate(y, m, 1).daysInMonth() : settle;
  const QDate reached = QDate(y, m, 1).addMonths(CycleMonthsOf(cycle, settings));
  return QDate(reached.year(), reached.month(), std::min(day, reached.daysInMonth()));
}

RentResult RentForMonth(Money monthlyRent, const QDate& rentValidUntil, const QString& month,
                        const QString& cycle) {
  if (cycle == QStringLiteral("月交租")) return {monthlyRent, true};
  if (!rentValidUntil.isValid() || monthText(rentValidUntil) != month.trimmed()) return {Money(), false};
  return {monthlyRent * CycleMonths(cycle), true};
}

RentResult HomeRentForMonth(Money monthlyRent, const QDate& rentValidUntil, const QString& month,
                            const QString& cycle, bool rentOnEveryBill) {
  const bool due = rentOnEveryBill || (rentValidUntil.isValid() && monthText(rentValidUntil) == month.trimmed());
  return {due ? monthlyRent * HomeCycleMonths(cycle) : Money(), due};
}

MonthsRent RentOfMonthsMoved(const rent::IncreaseSchedule* steps, Money monthly, const QDate& from, const QDate& to,
                             int settleDay) {
  MonthsRent m;
  const QList<QDate> starts = rent::MonthStartsAfter(from, to, settleDay);
  m.months = static_cast<int>(starts.size());
  m.rent = monthly * m.months;
  m.renewalRent = monthly;
  if (!steps || starts.isEmpty()) return m;
  const rent::IncreaseRent r = rent::RentOfMonths(*steps, starts);
  // A step that comes after the first day of the last month governs no month here, but the next.
  if (r.applies() || r.kind == rent::IncreaseRent::Kind::BeforeFirstStep) m.renewalRent = rent::MonthlyRentOn(*steps, to);
  if (!r.applies()) return m;
  m.stepped = true;
  m.rent = r.amount;
  m.split = r.split;
  return m;
}

Money FeeOverMonths(Money monthlyFee, int months, const QDate& validUntil, const QString& month) {
  if (validUntil.isValid() && !month.isEmpty() && monthText(validUntil) > month.trimmed()) return Money();
  return monthlyFee * months;
}

Money FlatWaterFee(bool sharedWater, bool coldWaterOff, const QString& cycle, Money amount,
                   bool readMetersMonthly, bool home) {
  if (!sharedWater || coldWaterOff) return Money();
  return readMetersMonthly ? amount : amount * (home ? HomeCycleMonths(cycle) : CycleMonths(cycle));
}

namespace {

// A whole number written in a settings text ("100", "100.0"); false for anything else.
bool wholeNumber(const QString& text, long long& value) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || d != std::floor(d) || std::fabs(d) > 1e12) return false;
  value = static_cast<long long>(d);
  return true;
}

QString meterName(const BillSettings& s, int meter) { return s.meterNames[meter]; }

// Usage units times the loss rate, the surcharge and the price (and the multiplier), in yuan.
// A meter cost as the bill shows and stores it: to the fen (one too large for an amount stays as
// it is, for the total's own range check to refuse).
double costToFen(double cost) { return Money::holds(cost) ? Money::fromYuan(cost).toYuan() : cost; }

double meterCost(double usage, double surcharge, const MeterRates& r, bool useMultiplier) {
  double amount = (usage * r.lossRate + usage + surcharge) * r.price;
  if (useMultiplier) amount *= r.multiplier;
  return amount;
}

}  // namespace

double ElectricitySurcharge(double usage, const BillSettings& settings) {
  if (settings.surchargeOn != QStringLiteral("True")) return 0;
  long long every = 0, units = 0;
  if (!wholeNumber(settings.surchargeEvery, every) || !wholeNumber(settings.surchargeUnits, units) ||
      every <= 0)
    return 0;
  // Round half to even of usage - 1, as the steps are counted from the first unit.
  const double r = std::nearbyint(usage - 1);
  if (r < 0) return 0;
  const long long steps = static_cast<long long>(r) / every;
  const long long j = units * steps + units;
  return j == units ? 0 : static_cast<double>(j);
}

MetersResult ComputeMeters(const std::array<MeterInput, 4>& meters, Money flatWater,
                           const BillSettings& settings) {
  MetersResult result;
  const QString below = QStringLiteral("本月刻度不能小于上月或初始刻度,请核对!");
  for (int meter : {ColdWater, HotWater, Electricity, Gas}) {
    const MeterInput& in = meters[meter];
    MeterOutput& out = result.meters[meter];
    if (in.offForTenancy) {  // not billed for this tenancy: every column 0
      out.computed = true;
      continue;
    }
    out.previous = in.previous;
    out.reading = in.reading;
    const double diff = in.reading - in.previous;
    const bool flat = meter == ColdWater && !flatWater.isZero();
    const MeterRates& r = in.rates;
    double usage = 0;
    if (flat) {
      usage = r.extraUnits;
    } else {
      // A replaced meter's usage is typed; a negative one would lower the bill like a reading
      // below the previous one, and is refused the same way.
      if (in.replaced ? in.typedUsage < 0 : diff < 0) {
        result.ok = false;
        result.message = meter == ColdWater
                             ? meterName(settings, meter) + QStringLiteral("刻度") + below
                             : QStringLiteral("(") + meterName(settings, meter) + QStringLiteral("刻度)") + below;
        return result;
      }
      usage = in.replaced ? in.typedUsage : diff + r.extraUnits;
    }
    if (meter == Electricity) out.surcharge = ElectricitySurcharge(usage, settings);
    // A replaced hot-water or gas meter keeps the typed usage as it is; the others are raised
    // to the minimum and never count below 0.
    const bool clamp = !in.replaced || meter == ColdWater || meter == Electricity;
    if (clamp) {
      if (usage < r.minimum) usage = r.minimum;
      if (usage < 0) usage = 0;
    }
    out.usage = usage;
    if (flat) {
      out.cost = flatWater.toYuan();
    } else {
      out.priceUsed = true;
      out.price = r.price;
      // Stored to the fen, like every amount of the bill, so that the total is the sum of the
      // amounts the bill shows.
      out.cost = costToFen(meterCost(usage, out.surcharge, r, settings.useMeterMultiplier));
    }
    out.computed = true;
  }
  return result;
}

Money SumRounded(Money whole, const double* costs, int count, bool roundToYuan) {
  // Costs count to a millionth of a fen, so that 0.1 + 0.2 stored as REAL add up exactly.
  constexpr std::int64_t kParts = 1000000;
  std::int64_t parts = whole.fen() * kParts;
  for (int i = 0; i < count; ++i) parts += std::llround(costs[i] * 100.0 * kParts);
  return Money::rounded(parts, kParts, roundToYuan);
}

Money BillTotal(const Charges& c, bool roundToYuan) {
  Money total = c.rent + c.tv + c.other + c.sharedWaterShare + c.sharedElecShare + c.lateFee + c.balance;
  for (const Money& m : c.custom) total += m;
  // Each meter cost counts as the amount the bill shows, to the fen (a row stored before costs were
  // rounded may hold more decimals), so the total is the sum of the bill's items.
  std::array<double, 4> costs = c.meterCosts;
  for (double& cost : costs) cost = costToFen(cost);
  return SumRounded(total, costs.data(), static_cast<int>(costs.size()), roundToYuan);
}

PeriodFees FeesOfMonths(const HouseValues& house, const TenancyValues& tenancy, const QString& month, int months,
                        const BillSettings& s) {
  PeriodFees f;
  if (s.feesMonthly) {
    f.tv = house.tvFee;
    f.other = house.otherFee;
    f.custom = house.customFees;
    return f;
  }
  if (s.home) {
    f.tv = house.tvFee * months;
    f.other = tenancy.otherFeeOff ? Money() : s.readMetersMonthly ? house.otherFee : house.otherFee * months;
  } else {
    const bool perItem = s.feeValidityPerItem;
    f.tv = FeeOverMonths(house.tvFee, months, perItem ? tenancy.tvValidUntil : QDate(), month);
    f.other = FeeOverMonths(house.otherFee, months, perItem ? tenancy.otherValidUntil : QDate(), month);
  }
  for (int i = 0; i < 6; ++i) f.custom[i] = house.customFees[i] * months;
  return f;
}

BillValues ComputeBill(const BillInput& in, const BillSettings& s) {
  BillValues v;
  const QString& cycle = in.tenancy.cycle;
  // The period's fees go with the bill that charges the period's rent, so a stay read every month
  // pays each month's fees once.
  v.rent = s.home ? HomeRentForMonth(in.house.monthlyRent, in.house.rentValidUntil, in.month, cycle, s.rentOnEveryBill)
                  : RentForMonth(in.house.monthlyRent, in.house.rentValidUntil, in.month, cycle);
  const PeriodFees fees = FeesOfMonths(in.house, in.tenancy, in.month, v.rent.due ? CycleMonthsOf(cycle, s) : 0, s);
  v.tv = fees.tv;
  v.other = fees.other;
  v.custom = fees.custom;
  v.flatWater = FlatWaterFee(in.house.sharedWater, in.tenancy.meterOff[ColdWater], cycle,
                             in.house.perPersonWater * in.tenancy.persons, s.readMetersMonthly, s.home);

  std::array<MeterInput, 4> meters;
  for (int i = 0; i < 4; ++i) {
    meters[i].offForTenancy = in.tenancy.meterOff[i];
    meters[i].replaced = in.replaced[i];
    meters[i].previous = in.previous[i];
    meters[i].reading = in.readings[i];
    meters[i].typedUsage = in.typedUsages[i];
    meters[i].rates = in.house.rates[i];
  }
  v.meters = ComputeMeters(meters, v.flatWater, s);
  if (!v.meters.ok) return v;

  Charges c;
  c.rent = v.rent.rent;
  c.tv = v.tv;
  c.other = v.other;
  c.custom = v.custom;
  for (int i = 0; i < 4; ++i) c.meterCosts[i] = v.meters.meters[i].cost;
  c.sharedWaterShare = in.sharedWaterShare;
  c.sharedElecShare = in.sharedElecShare;
  c.balance = in.house.balance;
  v.total = BillTotal(c, s.roundToYuan);
  return v;
}

}  // namespace bill
