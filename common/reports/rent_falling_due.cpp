/*
 * Works out in which months of a year each let house owes rent and how much, then stores the
 * result in start_month_yw and the twelve monthly totals in stat_bt. CycleMonths turns the payment
 * type into a number of months, DueMonths turns that into due months, and BuildRentFallingDue
 * writes one row for each. The list and chart statements read those tables, so the build must come
 * first.
 */
#include "common/reports/rent_falling_due.h"
#include "common/reports/report_text.h"

#include "platform/db/db.h"

namespace rentdue_year {
namespace {
using reports_text::s;
QString dateText(const QDate& d) { return d.isValid() ? db::quote(d.toString(QStringLiteral("yyyy-MM-dd"))) : s("null"); }
}  // namespace

// The position in the table is the result: 季度交租 is third and gives 3. An unknown type gives 0, for
// which DueMonths returns no months.
int CycleMonths(const QString& paymentType) {
  static const char* const kCycles[] = {"月交租",   "双月交租", "季度交租", "四月交租",   "五月交租",  "半年交租",
                                        "七月交租", "八月交租", "九月交租", "十月交租", "十一月交租", "年交租"};
  for (int i = 0; i < 12; ++i)
    if (paymentType.trimmed() == s(kCycles[i])) return i + 1;
  return 0;
}

// Only months count, not days. Paid to February 2024 on a cycle of 3 with no contract end gives 5,
// 8 and 11 for 2024; a contract ending in October lowers the last month to 7 and leaves only 5.
QList<int> DueMonths(int cycle, const QDate& paidTo, const QDate& contractEnd, int year) {
  QList<int> months;
  if (cycle <= 0 || !paidTo.isValid() || paidTo.year() > year) return months;
  if (contractEnd.isValid() && contractEnd.year() < year) return months;
  const int first = paidTo.year() < year ? 1 : paidTo.month() + cycle;
  const int last = !contractEnd.isValid() || contractEnd.year() > year ? 12 : contractEnd.month() - cycle;
  for (int m = first; m <= last; m += cycle) months.append(m);
  return months;
}

void BuildRentFallingDue(db::Connection& c, int year, QStringList* skipped, const std::function<void(int, int)>& progress) {
  db::Transaction t(c);
  c.execute(s("delete * from start_month_yw"));
  db::Query q(&c);
  q.open(s("select a.expand30,a.code,a.expand5,a.zjyxq,a.bm_id,b.jzlx,b.enddate from baseinfo a,client_into b "
           "where a.code=b.fw_code and a.flag=4 and a.expand10=true and b.istrue=true order by a.bm_id"));
  const int total = q.recordCount();
  int done = 0;
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.value(s("code")).toString();
    const QString rentText = q.value(s("expand5")).toString().trimmed();
    bool ok = false;
    double rent = rentText.toDouble(&ok);
    // Rent that is not a number is taken as 0 and the house is reported once in skipped, but its
    // rows are still written.
    if (!ok) {
      rent = 0;
      if (skipped && !skipped->contains(code)) skipped->append(code);
    }
    const int cycle = CycleMonths(q.value(s("jzlx")).toString());
    const QDate paidTo = q.asDate(s("zjyxq")), end = q.asDate(s("enddate"));
    for (int m : DueMonths(cycle, paidTo, end, year)) {
      // Each row fills a single month column with the rent of the whole cycle: 1500 on a cycle of
      // 3 puts 4500 there. Fifteen digits keep large amounts from being rounded to the default
      // six.
      c.execute(s("insert into start_month_yw(glc,fw_code,zj,zjyxq,bm_id,jzlx,month%1,enddate) values(%2,%3,%4,%5,%6,%7,%8,%9)")
                    .arg(m)
                    .arg(db::quote(q.value(s("expand30")).toString()), db::quote(code), QString::number(rent, 'g', 15),
                         dateText(paidTo), QString::number(q.value(s("bm_id")).toLongLong()),
                         db::quote(q.value(s("jzlx")).toString()), QString::number(rent * cycle, 'g', 15), dateText(end)));
    }
    if (progress) progress(++done, total);
  }
  c.execute(s("update start_month_yw set htze=month1+month2+month3+month4+month5+month6+month7+month8+month9+month10+"
              "month11+month12"));
  c.execute(s("delete * from stat_bt"));
  // A month without rent gets 0 instead of null, so the chart has twelve points.
  for (int m = 1; m <= 12; ++m)
    c.execute(s("insert into stat_bt(je,je1) select %1,iif(isnull(sum(month%1)),0,sum(month%1)) from start_month_yw").arg(m));
  t.commit();
}

// Grouping folds a house's rows, one per due month, back into one line.
QString RentFallingDueListSql() {
  QString sums;
  for (int m = 1; m <= 12; ++m) sums += s("sum(month%1) as month%1,").arg(m);
  return s("select glc,fw_code,jzlx,zjyxq,enddate,bm_id,") + sums +
         s("sum(htze) as htze from start_month_yw group by glc,fw_code,jzlx,zjyxq,enddate,bm_id order by bm_id");
}

QString RentFallingDueChartSql() { return s("select je,je1 from stat_bt order by je"); }

}  // namespace rentdue_year
