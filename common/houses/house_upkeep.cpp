/*
 * Maintains house data outside the normal tenancy flow: the display order, the forced change of a
 * house's money state, and the six rent-increase steps. SaveForcedChange reads all typed input
 * first, then writes the house and its active tenancy in one transaction and returns a message
 * instead of throwing database errors. The step functions work on numbered columns of one row,
 * each step building on the one before; FillRentStep sets values without posting, and
 * CheckRentStepSpacing only reads.
 */
#include "common/houses/house_upkeep.h"
#include "common/houses/house_records.h"

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"

namespace houses {

namespace {

// Builds a numbered column name: col("dzrq", 3) is "dzrq3".
QString col(const char* base, int n) { return QLatin1String(base) + QString::number(n); }

// A typed date: empty is no date; otherwise yyyy-MM-dd (or yyyyMMdd) that names a real day.
bool readDate(const QString& text, QVariant& value) {
  const QString t = text.trimmed();
  // The comma sets the value to null and then returns true, so an empty text is accepted and
  // clears the stored date.
  if (t.isEmpty()) return value = QVariant(), true;
  QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  // A day that does not exist, such as 2024-02-30, fails both formats and ends here, leaving value
  // untouched.
  if (!d.isValid()) return false;
  value = d;
  return true;
}

}  // namespace

QString HouseOrderSql() {
  return QStringLiteral("select id,expand30,code,expand7,dxze,bm_id,flag from baseinfo where flag=4 order by bm_id");
}

void ClearDisplayOrder(db::Connection& connection) {
  // With every house on 9999, the sort in house_records.cpp falls through to building and room.
  connection.execute(QStringLiteral("update baseinfo set bm_id=%1 where flag=4").arg(kNoDisplayOrder));
}

// These texts are both the choices and the values stored in jzlx, and SaveForcedChange refuses a
// type that does not match one exactly.
const QStringList& ForcedChangePaymentTypes() {
  static const QStringList types = {
      QStringLiteral("月交租"),   QStringLiteral("双月交租"), QStringLiteral("季度交租"), QStringLiteral("四月交租"),
      QStringLiteral("五月交租"), QStringLiteral("半年交租"), QStringLiteral("七月交租"), QStringLiteral("八月交租"),
      QStringLiteral("九月交租"), QStringLiteral("十月交租"), QStringLiteral("十一月交租"), QStringLiteral("年交租"),
      QStringLiteral("2年交租"),  QStringLiteral("3年交租"),  QStringLiteral("5年交租"),  QStringLiteral("10年交租"),
      QStringLiteral("20年交租"), QStringLiteral("30年交租"), QStringLiteral("40年交租"), QStringLiteral("50年交租"),
      QStringLiteral("按天交租")};
  return types;
}

QString SaveForcedChange(DataModule& dm, db::Query& houses, const ForcedChange& change) {
  if (!dm.appState().RightDataOperation) return QStringLiteral("你没数据操作权力，不能操作数据！");
  if (!houses.isOpen() || houses.isEmpty()) return QStringLiteral("没有需要编辑的房屋信息！");
  bool ok = false;
  const Money balance = AmountOfText(change.balance, &ok);
  if (!ok) return NotNumberMessage(QStringLiteral("结余"));
  QVariant rentPaidTo, checkout, utilities;
  if (!readDate(change.rentPaidTo, rentPaidTo)) return QStringLiteral("租金有效期不是正确的日期!");
  if (!readDate(change.checkoutDate, checkout)) return QStringLiteral("退房日期不是正确的日期!");
  if (change.withUtilities && !readDate(change.utilitiesPaidTo, utilities))
    return QStringLiteral("收费有效期不是正确的日期!");
  if (!ForcedChangePaymentTypes().contains(change.paymentType)) return QStringLiteral("请选择收费类型!");

  // Kept aside now, because the tenancy update and the search after a reopen both need the house's
  // id.
  const qlonglong id = houses.asInt(QStringLiteral("id"));
  const QString code = houses.asString(QStringLiteral("code"));
  AppState& state = dm.appState();
  // The title is replaced only while the write runs and is put back after the handlers, on success
  // and on a caught database error.
  const QString title = state.CurrentFunctionTitle;
  state.CurrentFunctionTitle = QStringLiteral("房屋信息强行变更");
  db::Connection& c = *dm.connection();
  QString failure;
  try {
    // Declared inside the try block, so it is destroyed before a handler runs; leaving without
    // commit() undoes both writes.
    db::Transaction transaction(c);
    // The values typed replace those of the house as the list showed it: a house another operator's
    // payment, bill or check-out moved meanwhile is not overwritten on what the operator saw.
    houses.requireUnchanged();
    if (houses.state() == db::Query::State::Browse) houses.edit();
    houses.setValue(QStringLiteral("yskye"), balance.toYuan());
    houses.setValue(QStringLiteral("zjyxq"), rentPaidTo);
    houses.setValue(QStringLiteral("expand9"), checkout);
    if (change.withUtilities) houses.setValue(QStringLiteral("zjyxq_sd"), utilities);
    dm.PostWithLog(houses, code, QString());
    c.execute(QStringLiteral("update client_into set jzlx=") + db::quote(change.paymentType) +
              QStringLiteral(" where istrue=true and fw_id=") + QString::number(id));
    transaction.commit();
  } catch (const db::RowChanged& e) {
    // This message goes out as it stands, without the prefix the general handler adds.
    failure = e.message();
  } catch (const db::Error& e) {
    failure = QStringLiteral("保存失败：") + e.message();
  }
  state.CurrentFunctionTitle = title;
  // A stale row found by requireUnchanged() also arrives here when no edit had begun, so the
  // reopened list shows the other operator's values.
  if (!failure.isEmpty() && houses.state() == db::Query::State::Browse) {
    // The row was posted but the transaction rolled back: show what is stored.
    houses.reopen();
    houses.locate(QStringLiteral("id"), id);
  }
  return failure;
}

// Equal dates count as beyond: both on 2024-06-30 give true. A missing date on either side gives
// false.
bool UtilitiesBeyondRent(const QDate& utilitiesPaidTo, const QDate& rentPaidTo) {
  return utilitiesPaidTo.isValid() && rentPaidTo.isValid() && utilitiesPaidTo >= rentPaidTo;
}

QString StepNumeral(int step) {
  static const QStringList numerals = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
  return step >= 1 && step <= kRentSteps ? numerals[step - 1] : QString();
}

// Steps must be filled in ascending order, as each copies from the one before. With today
// 2024-03-01 and rent 1000, step 1 gets 2025-03-01 and 1000; if its rent is then raised to 1100,
// step 2 gets 2026-03-01 and 1100.
void FillRentStep(db::Query& house, int step, const QDate& today) {
  if (step < 1 || step > kRentSteps) return;
  if (house.state() != db::Query::State::Insert && house.state() != db::Query::State::Edit) return;
  // A rent of 0 is the sign of an unfilled step, so a date entered without a rent is replaced.
  if (house.asFloat(col("dzzj", step)) != 0) return;
  const QDate from = step == 1 ? today : house.asDate(col("dzrq", step - 1));
  // Without a date on the previous step this one is set to null, not counted from an invalid date.
  house.setValue(col("dzrq", step), from.isValid() ? from.addYears(1) : QVariant());
  house.setValue(col("dzzj", step),
                 step == 1 ? house.value(QStringLiteral("expand5")) : house.value(col("dzzj", step - 1)));
}

// Only ticked steps are tested, but against the previous step's date whether or not that step is
// ticked. After 2025-03-01, a next date of 2026-03-01 passes and 2026-02-28 is reported.
QString CheckRentStepSpacing(const db::Query& house) {
  for (int n = 2; n <= kRentSteps; ++n) {
    if (!house.asBool(col("is_dz", n))) continue;
    const QDate date = house.asDate(col("dzrq", n));
    const QDate previous = house.asDate(col("dzrq", n - 1));
    if (!previous.isValid()) continue;
    // A ticked step without a date is reported too, once the previous step has one.
    if (!date.isValid() || date < previous.addYears(1))
      return QStringLiteral("递增日期") + StepNumeral(n) + QStringLiteral("必须大于递增日期") + StepNumeral(n - 1) +
             QStringLiteral(" : 1年以上");
  }
  return {};
}

}  // namespace houses
