/*
 * Narrows the shared rent engine to the payment cycles of lodgehome. Each function checks the
 * cycle text against the list built here and then hands the work to the rent namespace. A text
 * outside the list is tolerated by the date functions but refused when charges are computed.
 */
#include "lodgehome/engine/home_rent.h"

#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace homerent {

// Picks by position, so the shared list needs at least seven entries in a fixed order; its entry 6
// moves to fourth place.
QStringList Cycles() {
  const QStringList list = rent::HomePaymentTypeTexts();
  // The months in ascending order, then the daily cycle.
  return {list[0], list[1], list[2], list[6], list[3], list[4], list[5]};
}

bool IsMonthlyCycle(const QString& cycle) { return cycle != rent::DailyPaymentType() && Cycles().contains(cycle); }

// The daily cycle and unknown texts are passed on as the one-month cycle, so 202401 leads to
// 202312.
QString PrevPeriodMonth(const QString& month, const QString& cycle, bool readMetersMonthly) {
  return rent::PrevPeriodMonth(month, IsMonthlyCycle(cycle) ? cycle : QStringLiteral("月交租"), readMetersMonthly);
}

QString NextBillDueDate(const QString& cycle, const QString& settleDay, const QDate& readingDate,
                        const QString& unchanged) {
  return IsMonthlyCycle(cycle) ? rent::NextBillDueDate(cycle, settleDay, readingDate) : unchanged;
}

rent::ChargeSettings CheckinChargeSettings(bool roundToYuan) {
  rent::ChargeSettings s;
  s.feesMonthly = false;
  s.useRentIncrease = false;
  s.roundToYuan = roundToYuan;
  s.feesInFen = true;
  return s;
}

rent::CheckinCharges ComputeCheckinCharges(db::Connection& connection, const QString& cycle, db::Query& tenancy,
                                           bool roundToYuan) {
  // Checked first, so a wrong cycle is refused before the tenancy row is touched.
  if (!Cycles().contains(cycle)) throw rent::InputError(QStringLiteral("收费类型\"%1\"不正确!").arg(cycle));
  return rent::ComputeCheckinCharges(connection, cycle, tenancy, tenancy.asMoney(QStringLiteral("fwzj")),
                                     CheckinChargeSettings(roundToYuan));
}

}  // namespace homerent
