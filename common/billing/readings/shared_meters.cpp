#include "common/billing/readings/shared_meters.h"

#include <algorithm>

#include "common/billing/bills/bill_compute.h"
#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"

namespace shared {

namespace {

QString rightMessage() { return QStringLiteral("你没数据操作权力，不能操作数据！"); }

// The houses on the meter, as a sub-select of their codes.
QString housesOn(MeterKind kind, const QString& meter) {
  return QStringLiteral("(select code from baseinfo where flag=4 and ") + QLatin1String(TextsOf(kind).houseColumn) +
         QLatin1Char('=') + db::quote(meter) + QLatin1Char(')');
}

bool sameShares(const Allocation& a, const Allocation& b) {
  if (a.shares.size() != b.shares.size()) return false;
  for (qsizetype i = 0; i < a.shares.size(); ++i)
    if (a.shares[i].billId != b.shares[i].billId || a.shares[i].amount != b.shares[i].amount) return false;
  return true;
}

}  // namespace

const KindTexts& TextsOf(MeterKind kind) {
  static const KindTexts water{"ft_sb", "ft_sf", "rsfy", QStringLiteral("水费"), QStringLiteral("水表")};
  static const KindTexts electricity{"ft_db", "ft_df", "ydfy", QStringLiteral("电费"), QStringLiteral("电表")};
  return kind == MeterKind::Water ? water : electricity;
}

QStringList MeterNumbers(db::Connection& c, MeterKind kind) {
  const QString column = QLatin1String(TextsOf(kind).houseColumn);
  db::Query q(&c);
  q.open(QStringLiteral("select distinct(%1) as meter from baseinfo where flag=4 and iif(isnull(%1),'',%1)<>'' order by %1")
             .arg(column));
  QStringList numbers;
  for (q.first(); !q.eof(); q.next()) numbers << q.asString(QStringLiteral("meter"));
  return numbers;
}

QString QuickSet(DataModule& dm, MeterKind kind, const QString& building, const QString& meter) {
  if (!dm.appState().RightDataOperation) return rightMessage();
  if (building.trimmed().isEmpty()) return QStringLiteral("请选择楼栋号!");
  if (meter.trimmed().isEmpty()) return QStringLiteral("请输入分摊") + TextsOf(kind).meter + QStringLiteral("编号!");
  dm.connection()->execute(QStringLiteral("update baseinfo set ") + QLatin1String(TextsOf(kind).houseColumn) + QLatin1Char('=') +
            db::quote(meter.trimmed()) + QStringLiteral(" where flag=4 and expand7=") + db::quote(building));
  return QString();
}

QString Allocation::confirmation(MeterKind kind) const {
  const QString fee = TextsOf(kind).fee;
  return QStringLiteral("本次分摊") + fee + amount.toPlainText() + QStringLiteral("元，共") + QString::number(houses) +
         QStringLiteral("个房号分摊此费用,是否确认要开始分摊") + fee + QStringLiteral("？");
}

Allocation PlanAllocation(DataModule& dm, MeterKind kind, const QString& meterText, const QString& month,
                          const QString& amountText, bool equal) {
  Allocation a;
  a.equal = equal;
  const KindTexts& t = TextsOf(kind);
  db::Connection& c = *dm.connection();
  const QString meter = meterText.trimmed();
  if (!dm.appState().RightDataOperation) {
    a.message = rightMessage();
    return a;
  }
  if (meter.isEmpty()) {
    a.message = QStringLiteral("请选择分摊") + t.meter + QStringLiteral("编号");
    return a;
  }
  // Read as every typed amount is ("1,000" is 1000); an empty box is no amount to share.
  bool ok = false;
  a.amount = AmountOfText(amountText, &ok);
  if (!ok || amountText.trimmed().isEmpty()) {
    a.message = QStringLiteral("分摊") + t.fee + QStringLiteral("总额不是有效的金额，请输入数值！");
    return a;
  }
  const auto isOpen = [](const db::Query& bill) {
    return !bill.asBool(QStringLiteral("isover")) && bill.asBool(QStringLiteral("istrue"));
  };

  db::Query bills(&c);
  if (!equal) {
    // Every bill of the month counts towards the basis, paid ones too.
    bills.open(QStringLiteral("select id,fw_code,isover,istrue,") + QLatin1String(t.basisColumn) +
               QStringLiteral(" as basis,") + QLatin1String(t.shareColumn) +
               QStringLiteral(" as share from cb where thismonth=") + db::quote(month) +
               QStringLiteral(" and fw_code in ") + housesOn(kind, meter) + QStringLiteral(" order by fw_code,id"));
    QList<Money> bases;
    for (bills.first(); !bills.eof(); bills.next()) bases << bills.asMoney(QStringLiteral("basis"));
    const QList<Money> split = SplitProportionally(a.amount, bases);
    if (split.isEmpty()) {
      a.message = QStringLiteral("合计金额为0，非法分摊");
      return a;
    }
    // A closed bill keeps the share it was charged by an earlier run; one closed before any run
    // leaves its part of the amount unplaced. The rest goes over the open bills by their basis,
    // so a run again asks for the amount once in all.
    Money rest = a.amount;
    QList<Money> openBases;
    for (bills.first(); !bills.eof(); bills.next()) {
      if (isOpen(bills)) {
        openBases << bills.asMoney(QStringLiteral("basis"));
        continue;
      }
      const Money charged = bills.asMoney(QStringLiteral("share"));
      const Money kept = charged.isZero() ? split[bills.recNo()] : charged;
      if (charged.isZero()) a.unplaced += kept;
      rest -= kept;
    }
    QList<Money> openSplit = SplitProportionally(rest, openBases);
    if (openSplit.isEmpty()) {
      a.unplaced += rest;
      openSplit = QList<Money>(openBases.size(), Money());
    }
    a.shares.clear();
    qsizetype next = 0;
    for (bills.first(); !bills.eof(); bills.next())
      if (isOpen(bills))
        a.shares << Share{bills.asInt(QStringLiteral("id")), bills.asString(QStringLiteral("fw_code")),
                          openSplit[next++]};
  }
  db::Query houses(&c);
  houses.open(QStringLiteral("select id,code from baseinfo where flag=4 and ") + QLatin1String(t.houseColumn) +
              QLatin1Char('=') + db::quote(meter) + QStringLiteral(" order by code"));
  a.houses = houses.recordCount();
  if (a.houses == 0) {
    a.message = QStringLiteral("没有选择需要分摊") + t.fee + QStringLiteral("的房号！");
    return a;
  }
  if (equal) {
    // Equal parts to the fen; the fen left over go one each to the last houses.
    QList<Money> split = SplitProportionally(a.amount, QList<Money>(a.houses, Money::fromFen(1)));
    std::reverse(split.begin(), split.end());
    for (houses.first(); !houses.eof(); houses.next()) {
      const Money share = split[houses.recNo()];
      bills.open(QStringLiteral("select id,fw_code from cb where isover=false and istrue=true and thismonth=") +
                 db::quote(month) + QStringLiteral(" and fw_code=") + db::quote(houses.asString(QStringLiteral("code"))) +
                 QStringLiteral(" order by id"));
      if (bills.isEmpty()) a.unplaced += share;
      for (bills.first(); !bills.eof(); bills.next())
        a.shares << Share{bills.asInt(QStringLiteral("id")), bills.asString(QStringLiteral("fw_code")), share};
    }
  }
  return a;
}

QList<Money> SplitProportionally(Money amount, const QList<Money>& bases) {
  std::int64_t total = 0;
  for (const Money& b : bases) total += std::max<std::int64_t>(0, b.fen());
  if (total == 0) return {};
  // Split the amount's size and give the shares its sign.
  const bool negative = amount < Money();
  const std::int64_t fen = negative ? -amount.fen() : amount.fen();
  QList<Money> shares;
  QList<std::pair<__int128, int>> remainders;  // remainder, index
  std::int64_t given = 0;
  for (int i = 0; i < bases.size(); ++i) {
    const std::int64_t weight = std::max<std::int64_t>(0, bases[i].fen());
    const __int128 exact = static_cast<__int128>(fen) * weight;
    const std::int64_t floor = static_cast<std::int64_t>(exact / total);
    shares << Money::fromFen(floor);
    given += floor;
    if (weight > 0) remainders.push_back({exact % total, i});
  }
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  for (std::int64_t left = fen - given, k = 0; left > 0; --left, ++k)
    shares[remainders[k % remainders.size()].second] += Money::fromFen(1);
  if (negative)
    for (Money& m : shares) m = -m;
  return shares;
}

int ApplyAllocation(DataModule& dm, MeterKind kind, const QString& meterText, const QString& month,
                    const Allocation& plan, const std::function<void(int, int)>& progress) {
  const KindTexts& t = TextsOf(kind);
  const QString meter = meterText.trimmed();
  db::Connection& c = *dm.connection();
  const bool roundToYuan = bill::BillSettings::from(dm.appSettings()).roundToYuan;
  db::Transaction transaction(c);
  // The bills as they are now: one paid while the question was on the screen takes no share. A
  // plan refused from the start keeps its own message; a confirmed plan that can no longer be
  // made (its bills deleted) is as stale as one whose shares changed.
  const Allocation now = PlanAllocation(dm, kind, meter, month, plan.amount.toPlainText(), plan.equal);
  if (!now.ok() && !plan.ok()) throw db::Error(now.message, QString());
  if (!now.ok() || !sameShares(now, plan)) throw db::RowChanged();
  int done = 0;
  for (const Share& s : now.shares) {
    if (progress) progress(++done, int(now.shares.size()));
    c.executeNative(QStringLiteral("UPDATE cb SET %1=? WHERE id=? AND isover=0 AND istrue=1").arg(QLatin1String(t.shareColumn)),
                    {s.amount.toYuan(), s.billId});
    if (c.changes() != 1) throw db::RowChanged();
  }
  // Totals of the month's open bills of the meter's houses, from their parts.
  db::Query bills(&c);
  bills.open(QStringLiteral("select * from cb where isover=false and istrue=true and thismonth=") + db::quote(month) +
             QStringLiteral(" and fw_code in ") + housesOn(kind, meter));
  int redone = 0;
  for (bills.first(); !bills.eof(); bills.next()) {
    if (progress) progress(bills.recNo() + 1, bills.recordCount());
    bills.edit();
    // Every charge, the late fee and both shares, as the payment window totals an open bill.
    bill::RecomputeOpenBill(bills, roundToYuan);
    bills.setValue(QStringLiteral("dxze"),
                   bill::Capitals(bills.asMoney(QStringLiteral("ssje"))));
    bills.post();
    ++redone;
  }
  bill::WriteAuditRow(dm, QStringLiteral("分摊") + t.fee, QStringLiteral("修改"), meter);
  transaction.commit();
  return redone;
}

QString SaveMeterNumber(DataModule& dm, db::Query& houses) {
  if (!dm.appState().RightDataOperation) return rightMessage();
  db::Transaction transaction(*dm.connection());
  // Saved over the house as the list read it, never over another operator's change since.
  if (houses.state() == db::Query::State::Edit) houses.requireUnchanged();
  dm.PostWithLog(houses, houses.asString(QStringLiteral("code")), QString());
  transaction.commit();
  return QString();
}

}  // namespace shared
