#include "common/reports/gross_profit.h"
#include "common/reports/report_text.h"

#include <QStringList>

#include "platform/db/db.h"

namespace grossprofit {
namespace {

using reports_text::s;

// The sum of columns with every empty one counted as 0 (a plain sum would drop the row); a
// column written "-col" is taken away.
QString nzSum(const char* columns) {
  QString sum;
  for (QString col : s(columns).split(' ', Qt::SkipEmptyParts)) {
    const bool less = col.startsWith('-');
    if (less) col.remove(0, 1);
    sum += (less ? s("-") : sum.isEmpty() ? QString() : s("+")) + s("iif(isnull(%1),0,%1)").arg(col);
  }
  return sum;
}

struct Source {
  const char* table;
  const char* dateColumn;
  const char* where;   // extra condition, may be empty
  const char* income;  // columns summed into je, or empty
  const char* cost;    // columns summed into je1 as they are (a negative refund lowers the cost), or empty
};

const char* const kCheckoutFees = "dsf swf field1 field2 field3 field4 field5 field6 rsfy lsfy ydfy mqfy wyj";
// What a bill charged: its amount due without the balance it brought in from the house, which
// the document before it already counted.
const char* const kBillCharges = "ysje -up_yskye";
// What an extra fee charged: its items, without the deposits and without the balance brought in
// (its hj is what was received, balance included).
const char* const kFeeItems = "fwzj rsfy lsfy ydfy mqfy dsf swf field1 field2 field3 field4 field5 field6 znj";

}  // namespace

void BuildGrossProfit(db::Connection& c, int year, const std::function<void(int, int)>& step) {
  const std::string checkoutWithKeep = std::string(kCheckoutFees) + " thfz";
  // A fee whose items sum below 0 gave money back: a cost of its month.
  const std::string feeIncome = ("(" + nzSum(kFeeItems) + ")>=0").toStdString();
  const std::string feeRefund = ("(" + nzSum(kFeeItems) + ")<0").toStdString();
  const Source sources[] = {
      {"client_into", "startdate", "", "field1 field2 field3 field4 field5 field6 yjfy", ""},
      {"baseinfo", "expand9", "flag=23", "", "expand12"},
      {"baseinfo", "expand9", "flag=8", "expand12", ""},
      {"baseinfo", "expand9", "flag=29 and expand12>=0", "expand12", ""},
      {"baseinfo", "expand9", "flag=29 and expand12<0", "", "expand12"},
      {"tf", "tfdate", "iif(isnull(thfz),0,thfz)>=0", checkoutWithKeep.c_str(), ""},
      {"tf", "tfdate", "thfz<0", kCheckoutFees, "thfz"},
      {"cb", "cbdatetime", "", kBillCharges, ""},
      {"bfy", "expand9", feeIncome.c_str(), kFeeItems, ""},
      {"bfy", "expand9", feeRefund.c_str(), "", kFeeItems},
  };
  db::Transaction t(c);
  c.execute(s("delete * from stat_tj"));
  int done = 0;
  for (const Source& src : sources) {
    const QString date = s(src.dateColumn);
    QString cols = s("thismonth"), vals = s("month(%1)").arg(date);
    if (*src.income) {
      cols += s(",je");
      vals += s(",sum(%1)").arg(nzSum(src.income));
    }
    if (*src.cost) {
      cols += s(",je1");
      vals += s(",sum(%1)").arg(nzSum(src.cost));
    }
    QString where = s("year(%1)=%2").arg(date).arg(year);
    if (*src.where) where += s(" and ") + s(src.where);
    c.execute(s("insert into stat_tj(%1) select %2 from %3 where %4 group by month(%5)")
                  .arg(cols, vals, s(src.table), where, date));
    if (step) step(++done, 10);
  }
  t.commit();
}

QString GrossProfitSql() {
  return s("select thismonth,sum(iif(isnull(je),0,je)-iif(isnull(je1),0,je1)) as mll from stat_tj group by thismonth "
           "order by thismonth");
}

}  // namespace grossprofit
