/*
 * Turns a list of money sources into one insert statement each, all writing to dzday, so a day can
 * have several lines there, one for each source that had rows on it. DailyIncomeExpenseSql adds
 * those lines up per day and therefore shows the month that was filled last. The fill must run
 * before the list is read.
 */
#include "common/reports/income_expense.h"
#include "common/reports/report_text.h"

#include <QDate>

#include "common/engine/ledger_fill.h"
#include "platform/db/db.h"

namespace incomeexpense {
namespace {

using reports_text::s;
// Null in a sum like a-b makes the whole result null, so each operand is wrapped before the
// arithmetic.
QString nz(const QString& col) { return s("iif(isnull(%1),0,%1)").arg(col); }

struct IncomeSource {
  const char* table;
  const char* date;    // date column (an expression for the settled bills)
  const char* where;   // extra condition, may be empty
  const char* income;  // expression summed into srxm, or empty
  const char* cost;    // expression summed into zcxm, or empty
};

}  // namespace

void FillDailyIncomeExpense(db::Connection& c, int year, int month) {
  const QDate first(year, month, 1);
  const int from = year * 10000 + month * 100 + 1, to = from - 1 + first.daysInMonth();
  // A bill settled without a payment date counts on its reading date, as in the charge ledger.
  const std::string billDate = ledger::BillPaymentDate().expression().toStdString();
  const QString yj = nz(s("yj")), tfje = nz(s("tfje")), thfz = nz(s("thfz"));
  const QString keepOut = s("%1-%2").arg(yj, tfje), refundOut = s("%1-%2-%3").arg(yj, thfz, tfje);
  const QString refundCost = s("%1-%2").arg(yj, thfz);
  // The source table keeps bare c_str() pointers, so these strings and billDate must outlive the
  // loop below.
  const std::string keepIn = keepOut.toStdString(), refundIn = refundOut.toStdString(), yjS = yj.toStdString(),
                    refundCostS = refundCost.toStdString();
  // Both tf rows net to minus tfje. With yj 1000, thfz 50 and tfje 700, 300 goes in and 1000 out;
  // with thfz -200 and tfje 1200, 0 goes in and 1200 out. Negative amounts of flag 29 and bfy
  // change sign and count as expense.
  const IncomeSource sources[] = {
      {"client_into", "kdrq", "", "iif(isnull(hj),0,hj)", ""},
      {"baseinfo", "expand9", "flag=23", "", "iif(isnull(expand12),0,expand12)"},
      {"baseinfo", "expand9", "flag=8", "iif(isnull(expand12),0,expand12)", ""},
      {"baseinfo", "expand9", "flag=29 and expand12>=0", "expand12", ""},
      {"baseinfo", "expand9", "flag=29 and expand12<0", "", "-expand12"},
      {"tf", "tfdate", "iif(isnull(thfz),0,thfz)>=0", keepIn.c_str(), yjS.c_str()},
      {"tf", "tfdate", "thfz<0", refundIn.c_str(), refundCostS.c_str()},
      {"cb", billDate.c_str(), "isover=true", "iif(isnull(ssje),0,ssje)", ""},
      {"bfy", "expand9", "iif(isnull(hj),0,hj)>=0", "iif(isnull(hj),0,hj)", ""},
      {"bfy", "expand9", "hj<0", "", "-hj"},
  };
  db::Transaction t(c);
  c.execute(s("delete * from dzday"));
  for (const IncomeSource& src : sources) {
    const QString date = s(src.date);
    QString cols = s("dh"), vals = s("day(%1)").arg(date);
    if (*src.income) {
      cols += s(",srxm");
      vals += s(",sum(%1)").arg(s(src.income));
    }
    if (*src.cost) {
      cols += s(",zcxm");
      vals += s(",sum(%1)").arg(s(src.cost));
    }
    // Dates are compared as yyyymmdd numbers: February 2024 runs from 20240201 to 20240229.
    QString where = s("year(%1)*10000+month(%1)*100+day(%1) between %2 and %3").arg(date).arg(from).arg(to);
    if (*src.where) where += s(" and ") + s(src.where);
    c.execute(s("insert into dzday(%1) select %2 from %3 where %4 group by day(%5)")
                  .arg(cols, vals, s(src.table), where, date));
  }
  t.commit();
}

QString DailyIncomeExpenseSql() {
  return s("select dh,sum(srxm) as srxm,sum(zcxm) as zcxm from dzday group by dh order by dh");
}

}  // namespace incomeexpense
