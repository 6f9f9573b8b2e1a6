/*
 * Finds disagreements between houses (baseinfo), tenancies (client_into) and bills (cb).
 * RepairHousesAndSettlementDays corrects the data itself, the two Mark functions flag rows in
 * is_sc and return their ids, and HousesWithoutBuilding and StaleBills only read. DeleteStaleBill
 * removes one bill after checking the operator's right and the bill's lock. Each function that
 * writes does so in one transaction, so an error part way leaves the tables as they were.
 */
#include "lodgedesk/billing/data_checks.h"

#include <functional>

#include "lodgedesk/billing/payment.h"
#include "lodgedesk/engine/app_state.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace datachecks {

// MarkUnknownPaymentTypes compares jzlx with these names letter for letter, so even an extra blank
// makes a type unknown.
QStringList PaymentTypeNames() {
  return QStringLiteral(
             "月交租|双月交租|季度交租|四月交租|五月交租|半年交租|七月交租|八月交租|九月交租|十月交租|十一月交租|"
             "年交租|2年交租|3年交租|5年交租|10年交租|20年交租|30年交租|40年交租|50年交租|按天交租")
      .split(QLatin1Char('|'));
}

namespace {

int countOf(db::Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }

// The ids of the query's rows that keep accepts (every row without it).
QList<qlonglong> idsOf(db::Connection& c, const QString& sql,
                       const std::function<bool(const db::Query&)>& keep = {}) {
  // The query has to select id and whatever columns keep reads; the ids stay in query order.
  QList<qlonglong> ids;
  db::Query rows(&c);
  rows.open(sql);
  for (rows.first(); !rows.eof(); rows.next())
    if (!keep || keep(rows)) ids.append(rows.value(QStringLiteral("id")).toLongLong());
  return ids;
}

}  // namespace

RepairCounts RepairHousesAndSettlementDays(db::Connection& c) {
  RepairCounts counts;
  const QString active = QStringLiteral("(select fw_code from client_into where istrue=true)");
  db::Transaction transaction(c);
  // Both counts must be taken before the updates, which leave no house for them to find.
  counts.madeVacant = countOf(c, QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and code not in ") + active);
  counts.madeLet = countOf(c, QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=false and code in ") + active);
  c.execute(QStringLiteral("update baseinfo set expand10=false where flag=4 and code not in ") + active);
  c.execute(QStringLiteral("update baseinfo set expand10=true where flag=4 and code in ") + active);

  db::Query rows(&c);
  rows.open(QStringLiteral("select a.code,a.zjyxq,b.id,b.jfdate from baseinfo a,client_into b "
                           "where a.code=b.fw_code and a.flag=4 and b.istrue=true"));
  for (rows.first(); !rows.eof(); rows.next()) {
    const QDate paidTo = rows.asDate(QStringLiteral("zjyxq"));
    // A house without a paid-to date gives no day to derive, so the tenancy keeps the one it has.
    if (!paidTo.isValid()) continue;
    // Days 29 to 31 are missing in some months and are stored as 0: paid to 2024-01-31 gives 0,
    // paid to 2024-01-15 gives 15.
    const int day = paidTo.day() > 28 ? 0 : paidTo.day();
    if (rows.value(QStringLiteral("jfdate")).toInt() == day) continue;
    c.executeNative(QStringLiteral("update client_into set jfdate=? where id=?"),
                    {day, rows.value(QStringLiteral("id"))});
    ++counts.settleDays;
  }
  transaction.commit();
  return counts;
}

QList<qlonglong> MarkUnknownPaymentTypes(db::Connection& c) {
  const QStringList known = PaymentTypeNames();
  QList<qlonglong> marked;
  db::Transaction transaction(c);
  // Clears the marks of an earlier run, so that a tenancy whose type has been corrected does not
  // stay marked.
  c.execute(QStringLiteral("update client_into set is_sc=false where istrue=true"));
  db::Query rows(&c);
  rows.open(QStringLiteral("select id,jzlx from client_into where istrue=true order by id"));
  for (rows.first(); !rows.eof(); rows.next()) {
    // An empty or null type is not in the list either, so it is marked too.
    if (known.contains(rows.value(QStringLiteral("jzlx")).toString())) continue;
    const qlonglong id = rows.value(QStringLiteral("id")).toLongLong();
    c.executeNative(QStringLiteral("update client_into set is_sc=1 where id=?"), {id});
    marked.append(id);
  }
  transaction.commit();
  return marked;
}

// Compares the paid-to date of each let house with that of the tenant's latest paid bill. A house
// that differs gets is_sc, and www_date takes the bill's date as the one it should have.
QList<qlonglong> MarkWrongRentDates(db::Connection& c) {
  QList<qlonglong> marked;
  const QDate neverSet(2000, 1, 1);
  db::Transaction transaction(c);
  c.execute(QStringLiteral("update baseinfo set is_sc=false,www_date=null where flag=4"));
  db::Query houses(&c);
  houses.open(QStringLiteral("select id,code,zjyxq from baseinfo where flag=4 and expand10=true order by bm_id,id"));
  db::Query lastPaid(&c);
  for (houses.first(); !houses.eof(); houses.next()) {
    const QString code = houses.asString(QStringLiteral("code"));
    const QVariant id = houses.value(QStringLiteral("id"));
    const QDate paidTo = houses.asDate(QStringLiteral("zjyxq"));
    QVariant should;
    // A house still at 2000-01-01 is marked without looking at any bill, and its www_date stays
    // null.
    if (paidTo != neverSet) {
      const QString tenant =
          c.scalar(QStringLiteral("select zkhname from client_into where istrue=true and fw_code=") + db::quote(code))
              .toString();
      // The tenant's name is part of the condition, so the last bill of a former tenant with
      // another name is not taken for this one.
      lastPaid.open(QStringLiteral("select top 1 zjyxq from cb where isover=true and fw_code=") + db::quote(code) +
                    QStringLiteral(" and lxr=") + db::quote(tenant) + QStringLiteral(" order by thismonth desc"));
      // Without a paid bill there is nothing to compare with, and the house stays unmarked.
      if (lastPaid.isEmpty()) continue;
      const QDate billPaidTo = lastPaid.asDate(QStringLiteral("zjyxq"));
      if (billPaidTo == paidTo) continue;
      // House at 2024-06-30 and bill at 2024-05-31: www_date becomes 2024-05-31. A bill without a
      // valid date still marks the house, but with a null www_date.
      if (billPaidTo.isValid()) should = billPaidTo;
    }
    c.executeNative(QStringLiteral("update baseinfo set is_sc=1,www_date=? where id=?"), {should, id});
    marked.append(id.toLongLong());
  }
  transaction.commit();
  return marked;
}

QList<qlonglong> HousesWithoutBuilding(db::Connection& c) {
  return idsOf(c, QStringLiteral("select id from baseinfo where flag=4 and expand10=true and expand7 not in "
                                 "(select expand4 from baseinfo where flag=16) order by id"));
}

QList<qlonglong> StaleBills(db::Connection& c) {
  return idsOf(c,
               QStringLiteral("select b.id,b.thismonth,a.zjyxq from cb b,baseinfo a where a.flag=4 and a.code=b.fw_code "
                              "and b.isover=false and b.istrue=true and b.fwzj>0 order by b.bm_id,b.id"),
               [](const db::Query& row) {
                 const QDate paidTo = row.asDate(QStringLiteral("zjyxq"));
                 // Both sides are year-first month texts, so text order is time order. With a
                 // house paid to 2024-05-10, a bill for "202404" is stale and one for "202405" is
                 // not.
                 return paidTo.isValid() &&
                        row.value(QStringLiteral("thismonth")).toString() < paidTo.toString(QStringLiteral("yyyyMM"));
               });
}

// Returns the empty text when the bill is deleted, else the reason it was not; a refusal comes
// before anything is written. Staleness is not tested again here, so the id should come from
// StaleBills.
QString DeleteStaleBill(db::Connection& c, const AppState& state, qlonglong billId) {
  if (!state.RightDataOperation) return QStringLiteral("你没数据操作权力，不能操作数据！");
  db::Query bill(&c);
  bill.open(QStringLiteral("select * from cb where id=%1").arg(billId));
  if (bill.isEmpty()) return QStringLiteral("没有数据可以删除！");
  const QString locked = bill::ReadingLockMessage(bill, state.OperatorName);
  if (!locked.isEmpty()) return locked;
  db::Transaction transaction(c);
  // The log row takes its house code from the bill read above, and shares the transaction with the
  // delete, so neither is kept without the other.
  c.executeNative(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(?,?,?,?,?,?)"),
                  {QStringLiteral("系统错位智能识别"), QStringLiteral("删除抄表"), bill.asString(QStringLiteral("fw_code")),
                   QString(), state.OperatorName, Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
  c.executeNative(QStringLiteral("delete from cb where id=?"), {billId});
  transaction.commit();
  return QString();
}

}  // namespace datachecks
