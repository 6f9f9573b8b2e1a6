/*
 * Connects the check-in charge calculation to the database. The contract terms are read from the
 * row, the house's fee bases and increase schedule are loaded only when the settings call for
 * them, the calculation runs on plain values, and its results go back into the same row. The loads
 * that refuse bad input run before the first setValue, so an InputError from them leaves the row
 * as it was. Posting the row is left to the caller.
 */
#include "common/engine/charges_checkin.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace rent {
namespace {

// A fee base of the house row: empty counts 0, other text that is no number is refused.
Money feeBase(const db::Query& house, const QString& column) {
  const QString text = house.asString(column).trimmed();
  if (text.isEmpty()) return Money();
  bool ok = false;
  const Money m = Money::fromText(text, &ok);
  if (!ok)
    throw InputError(QStringLiteral("房屋%1的费用\"%2\"不是数值!")
                         .arg(house.asString(QStringLiteral("code")), text));
  return m;
}

HouseFeeBases loadFeeBases(db::Connection& connection, const QString& houseId) {
  // The id is pasted into the SQL text below, so only a number may pass.
  if (!db::isNumber(houseId.trimmed()))
    throw InputError(QStringLiteral("房屋编号\"%1\"不正确!").arg(houseId));
  db::Query house(&connection);
  house.open(QStringLiteral("select  * from baseinfo where flag=4 and id=") + houseId.trimmed());
  if (house.isEmpty()) throw InputError(QStringLiteral("找不到编号为%1的房屋!").arg(houseId.trimmed()));
  HouseFeeBases f;
  f.tv = feeBase(house, QStringLiteral("expand13"));
  f.other = feeBase(house, QStringLiteral("expand14"));
  // Column field1 belongs to custom[0] and field6 to custom[5]; the write-back in
  // ComputeCheckinCharges uses the same shift.
  for (int i = 0; i < 6; ++i) f.custom[i] = feeBase(house, QStringLiteral("field%1").arg(i + 1));
  return f;
}

}  // namespace

// False whenever feesMonthly is set, whatever the payment type. A false answer also skips the
// house lookup, so a house with an unreadable fee text is then not refused.
bool NeedsHouseFees(const QString& paymentType, const ChargeSettings& settings) {
  return !settings.feesMonthly &&
         (PaymentTypeMonths(paymentType) > 0 || paymentType == DailyPaymentType());
}

CheckinCharges ComputeCheckinCharges(db::Connection& connection, const QString& paymentType,
                                     db::Query& row, Money monthlyRent,
                                     const ChargeSettings& settings, int extraMonths) {
  CheckinContract c;
  c.extraMonths = extraMonths;
  c.paymentType = paymentType;
  c.start = row.asDate(QStringLiteral("startdate"));
  c.end = row.asDate(QStringLiteral("enddate"));
  c.settleDay = row.asString(QStringLiteral("jfdate"));
  c.rentValidUntil = row.asDate(QStringLiteral("zjyxq_zx"));
  c.deposits = row.asMoney(QStringLiteral("sbyj"));
  c.rent = monthlyRent;
  c.previousDays = static_cast<int>(row.asInt(QStringLiteral("rzfzts")));
  const QString houseId = row.asString(QStringLiteral("fw_id"));

  const HouseFeeBases fees =
      NeedsHouseFees(paymentType, settings) ? loadFeeBases(connection, houseId) : HouseFeeBases{};
  // Stays empty when the settings leave increases out; the calculation then gets nullptr instead
  // of a schedule.
  std::optional<IncreaseSchedule> schedule;
  if (settings.useRentIncrease && !settings.feesMonthly)
    schedule = LoadIncreaseSchedule(connection, houseId);

  const CheckinCharges out =
      ComputeCheckinCharges(c, fees, schedule ? &*schedule : nullptr, settings);

  row.setValue(QStringLiteral("yjfy"), out.firstRent.toYuan());
  // A one-day daily rent leaves the day count as it was (even an empty one).
  const bool keepDays = paymentType == DailyPaymentType() && c.end.isValid() && c.end == c.start;
  if (!keepDays) row.setValue(QStringLiteral("rzfzts"), out.days);
  row.setValue(QStringLiteral("rzds"), out.tv.toYuan());
  row.setValue(QStringLiteral("rzqt"), out.other.toYuan());
  for (int i = 0; i < 6; ++i)
    row.setValue(QStringLiteral("field%1").arg(i + 1), out.custom[i].toYuan());
  // The split record is touched only when the calculation produced a split.
  if (out.split) WriteSplitRecord(row, *out.split);
  row.setValue(QStringLiteral("ysje"), out.due.toYuan());
  row.setValue(QStringLiteral("hj"), out.received.toYuan());
  return out;
}

}  // namespace rent
