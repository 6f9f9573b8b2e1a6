#include "common/billing/readings/meter_reading.h"

#include <QMap>
#include <QSet>

#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/bills/stale_guard.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"

namespace reading {

namespace {

// The stay's next bill reads on from this bill's current readings. A corrected reading is carried
// into its previous readings and its meters and total are computed again, so that no unit is on
// no bill or on two; a paid next bill can no longer follow, and the correction is refused.
void carryIntoNextBill(DataModule& dm, Tclass_ctr_CB& ctr, const bill::HouseAndTenancy& h, const db::Query& row,
                       const QString& month) {
  db::Query next(dm.connection());
  next.open(QStringLiteral("select top 1 * from cb where ") +
            bill::StayBillsCondition(row.asString(QStringLiteral("fw_id")), row.asString(QStringLiteral("hth")),
                                     row.asString(QStringLiteral("lxr"))) +
            QStringLiteral(" and thismonth>") + db::quote(month) + QStringLiteral(" order by thismonth,id"));
  if (next.isEmpty()) return;
  bool follows = true;
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    follows = follows && next.asFloat(QLatin1String(mc.previous)) == row.asFloat(QLatin1String(mc.reading));
  }
  if (follows) return;
  const QString nextMonth = next.asString(QStringLiteral("thismonth"));
  if (next.asBool(QStringLiteral("isover")))
    throw bill::Refusal(QStringLiteral("%1的账单已收费，它的前刻度是本账单的现刻度，不能再修改本账单的刻度!").arg(nextMonth));
  next.edit();
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    next.setValue(QLatin1String(mc.previous), row.asFloat(QLatin1String(mc.reading)));
  }
  QString message;
  if (!ctr.ComputeMeters(h, next, &message))
    throw bill::Refusal(QStringLiteral("%1的账单从本账单的现刻度起算：").arg(nextMonth) + message);
  next.setValue(QStringLiteral("dxze"), bill::Capitals(next.asMoney(QStringLiteral("ssje"))));
  bill::PostBillWithAudit(dm, next);
}

// A correction of a stored bill's readings changes its meters only: every other column (its rent,
// periods, payment type, renewal rent, fees and the balance it brought in) is put back as stored,
// whatever the window prepared meanwhile, so that terms changed on the house or the stay since
// the bill was made do not reach it.
void keepStoredTerms(const db::Query& stored, db::Query& row) {
  QSet<QString> readings;
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    for (const char* column : {mc.reading, mc.previous, mc.usage, mc.replaced}) readings.insert(QLatin1String(column));
  }
  for (const QString& column : stored.fieldNames())
    if (!readings.contains(column) && row.fieldIndex(column) >= 0) row.setValue(column, stored.value(column));
}

}  // namespace

SaveOutcome SaveReading(DataModule& dm, db::Query& bills, bool newReading, const QString& yearText,
                        const QString& monthText, const bill::PreparedReadings* prepared) {
  SaveOutcome o;
  const AppState& state = dm.appState();
  if (!state.RightDataOperation) {
    o.message = QStringLiteral("你没数据操作权力，不能操作数据！");
    return o;
  }
  db::Connection& c = *dm.connection();
  const QString monthPadded = monthText.trimmed().rightJustified(2, QLatin1Char('0'));
  const QString month = yearText.trimmed() + monthPadded;
  const QString houseId = bills.asString(QStringLiteral("fw_id")).trimmed();
  if (houseId.isEmpty() || !db::isNumber(houseId)) {
    o.message = QStringLiteral("请选择房号!");
    return o;
  }
  if (yearText.trimmed().isEmpty() || monthText.trimmed().isEmpty()) {
    o.message = QStringLiteral("请输入处理日期!");
    return o;
  }
  const bool inserting = bills.state() == db::Query::State::Insert;
  if (inserting) {
    if (dm.HouseIsVacant(houseId)) {
      o.message = QStringLiteral("房号该房间还未出租,不能进行抄表处理!");
      return o;
    }
    db::Query tenancy(&c);
    tenancy.open(QStringLiteral("select startdate from client_into where istrue=true and fw_id=") + houseId);
    const QDate start = tenancy.isEmpty() ? QDate() : tenancy.asDate(QStringLiteral("startdate"));
    if (start.isValid() && month < start.toString(QStringLiteral("yyyyMM"))) {
      o.message = QStringLiteral("抄表月份不能小于入住开始月份!");
      return o;
    }
  }

  const bill::BillSettings bs = bill::BillSettings::of(dm);
  const QVariant idBefore = bills.value(QStringLiteral("id"));
  const QVariant numberBefore = bills.value(QStringLiteral("dj_h"));
  try {
    db::Transaction transaction(c);
    // Checked inside the transaction, so that two operators entering the same house and month at
    // once do not both store a reading. Only earlier readings count: this one is not stored yet.
    if (newReading && !c.scalar(QStringLiteral("select top 1 id from cb where istrue=true and thismonth=") +
                                db::quote(month) + QStringLiteral(" and fw_id=") + houseId)
                           .isNull())
      throw bill::Refusal(QStringLiteral("一个房号,一个月只能抄表一次，如果是退房，请在退房的地方输入抄表刻度！"));
    // A correction is made to the bill as it was read.
    const bill::StaleGuard stale(c);
    if (!inserting) stale.row(bills);
    Tclass_ctr_CB ctr(c, bs);
    // A saved reading carries no shared-meter share; the allocation adds them later.
    bills.setValue(QStringLiteral("ft_sf"), 0.0);
    bills.setValue(QStringLiteral("ft_df"), 0.0);
    // Read once: the id and number below touch neither the house nor the tenancy.
    bill::HouseAndTenancy h(c);
    bill::LoadHouseAndTenancy(houseId, h);
    // A new reading goes on from the document its window took the previous readings from: one
    // deleted, corrected or followed by another bill meanwhile would leave units on no bill or on two.
    // Its periods were prepared under the stay's settlement day as its window read it.
    if (inserting) stale.readingsFrom(h, bills, prepared).settleDayOf(h, bills);
    db::Query stored(&c);
    if (!inserting) stored.open(QStringLiteral("select * from cb where id=?"), {bills.value(QStringLiteral("id"))});
    // A stored bill keeps its month here: filed under another one it would read on from its own
    // readings and charge its rent period again. The period correction moves a bill's month.
    if (!inserting && !stored.isEmpty() && stored.asString(QStringLiteral("thismonth")).trimmed() != month)
      throw bill::Refusal(
          QStringLiteral("本账单是%1月份的账单，修改抄表不能移到%2月份，请用“修改收租、收水电时间段”改变账单的月份！")
              .arg(stored.asString(QStringLiteral("thismonth")).trimmed(), month));
    // A correction computes its meters and the totals again, and keeps its terms and the balance
    // it brought in as stored.
    if (!inserting && !stored.isEmpty()) {
      keepStoredTerms(stored, bills);
      bills.setValue(QStringLiteral("ft_sf"), 0.0);
      bills.setValue(QStringLiteral("ft_df"), 0.0);
      if (!ctr.ComputeMeters(h, bills, &o.message)) return o;
      bills.setValue(QStringLiteral("oprman_cb"), state.OperatorName);
      bills.setValue(QStringLiteral("dxze"), bill::Capitals(bills.asMoney(QStringLiteral("ssje"))));
      carryIntoNextBill(dm, ctr, h, bills, month);
      bill::PostBillWithAudit(dm, bills);
      transaction.commit();
      o.posted = true;
      return o;
    }
    // A new bill is of the stay's payment type as stored: a payment meanwhile may have renewed it,
    // and its rent, period, next settlement date and previous month are all of that type.
    if (inserting) {
      const QString cycle = h.tenancy.asString(QStringLiteral("jzlx"));
      if (cycle != bills.asString(QStringLiteral("jzlx"))) {
        bills.setValue(QStringLiteral("cb_thisdate"),
                       bill::NextSettleDate(month, cycle, bills.asString(QStringLiteral("jfdate")), ctr.settings()));
        bills.setValue(QStringLiteral("upthismonth"), bill::PreviousMonth(month, cycle, ctr.settings().utilitiesMonthly));
      }
      bills.setValue(QStringLiteral("jzlx"), cycle);
    }
    if (!ctr.ComputeBill(h, bills, month, &o.message)) return o;
    if (inserting && bills.isNull(QStringLiteral("id"))) {
      bills.setValue(QStringLiteral("id"), dm.NextId(QStringLiteral("cb")));
      // lodgehome's bills go by their id alone.
      if (!bs.home) {
        QString number;
        dm.NextDocNumber(7, number);
        bills.setValue(QStringLiteral("dj_h"), number);
      }
    }
    bill::SetBillPeriods(bills, static_cast<int>(h.tenancy.asInt(QStringLiteral("tq_ts"))), ctr.PaidUntil, month,
                         state.OperatorName,
                         bill::ValidityRule::SingleReading, bs.home);
    bills.setValue(QStringLiteral("cb_year"), yearText.trimmed());
    bills.setValue(QStringLiteral("cb_month"), monthPadded);
    bill::RedoTotalWithStepRent(ctr, bills, houseId, month, h);
    bill::PostBillWithAudit(dm, bills);
    transaction.commit();
    o.posted = true;
  } catch (const bill::Refusal& e) {
    o.message = e.message();
  } catch (const db::RowChanged& e) {
    o.message = e.message();
  } catch (const db::Error& e) {
    o.message = QStringLiteral("抄表数据没有保存：") + e.message();
  }
  if (!o.posted && bills.state() != db::Query::State::Browse && bills.state() != db::Query::State::Inactive) {
    // The id and number taken in the rolled-back transaction are not the row's.
    bills.setValue(QStringLiteral("id"), idBefore);
    bills.setValue(QStringLiteral("dj_h"), numberBefore);
  }
  return o;
}

QString LockAll(DataModule& dm, db::Query& bills) {
  const AppState& state = dm.appState();
  if (!state.RightDataOperation) return QStringLiteral("你没数据操作权力，不能操作数据！");
  if (!bills.isOpen()) return QString();
  db::Transaction transaction(*dm.connection());
  for (bills.first(); !bills.eof(); bills.next()) {
    bills.edit();
    bills.setValue(QStringLiteral("cb_jsr"), state.OperatorName);
    bills.post();
  }
  bill::WriteAuditRow(dm, state.CurrentFunctionTitle, QStringLiteral("加锁"), QString());
  transaction.commit();
  bills.first();
  return QStringLiteral("加锁成功！");
}

QList<QPair<QString, double>> UsagePerMonth(DataModule& dm, const db::Query& bill, const char* usageColumn) {
  const QString tenant = bill.asString(QStringLiteral("lxr"));
  return HouseUsagePerMonth(dm, bill.asString(QStringLiteral("thismonth")).left(4), bill.asString(QStringLiteral("fw_code")),
                            &tenant, bill.asString(QStringLiteral("cb_month")).toInt(),
                            usageColumn);
}

QList<QPair<QString, double>> HouseUsagePerMonth(DataModule& dm, const QString& year, const QString& houseCode,
                                                 const QString* tenant, int upToMonth, const char* usageColumn) {
  db::Query q(dm.connection());
  QString sql = QStringLiteral("select cb_month,sum(%1) as hj from cb where istrue=true and cb_year=")
                    .arg(QLatin1String(usageColumn)) +
                db::quote(year) + QStringLiteral(" and fw_code=") + db::quote(houseCode);
  if (tenant) sql += QStringLiteral(" and lxr=") + db::quote(*tenant);
  q.open(sql + QStringLiteral(" group by cb_month"));
  // Months are kept as "5" by the batch road and "05" by the others: count them as one.
  QMap<int, double> perMonth;
  for (q.first(); !q.eof(); q.next()) {
    const int m = q.asString(QStringLiteral("cb_month")).toInt();
    if (m >= 1 && m <= upToMonth) perMonth[m] += q.asFloat(QStringLiteral("hj"));
  }
  QList<QPair<QString, double>> usage;
  for (auto it = perMonth.cbegin(); it != perMonth.cend(); ++it) usage.append({QString::number(it.key()), it.value()});
  return usage;
}

}  // namespace reading
