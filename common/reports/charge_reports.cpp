/*
 * Builds the charge reports in two stages over work tables. A month's receipts are first gathered
 * into dzday by one insert per source, taken from kFills; BuildMonthlyReport then folds dzday into
 * one month column of start_month and refills dzday for the next month. MonthlyReportSql reads
 * start_month, so the report must be built before it is listed. Failed statements are collected by
 * name instead of stopping the run, and FailureWarning turns the names into a message.
 */
#include "common/reports/charge_reports.h"

#include <QDate>

#include "common/engine/ledger_fill.h"
#include "common/reports/report_text.h"
#include "platform/db/db.h"

namespace reports {

namespace {

using reports_text::s;

// One source of receipts. The head has to end where a date condition can follow directly, that is
// after "where " or "and ".
struct MonthFill {
  const char* name;    // what the warning calls it
  const char* head;    // insert ... select ... from ... where [condition and]
  const char* column;  // the date column
  const char* group;   // key columns of the group, each followed by a comma
  const char* dueColumn = nullptr;  // the date column by due date, when another
  bool paidBills = false;           // by payment, dated as the charge ledger dates paid bills
};

// Amounts are signed here: other expense and refunds are negated, so a plain sum of ssje gives the
// net receipts. The parking step finds its place by the index of an entry, so adding or moving
// entries before it shifts that step.
const MonthFill kFills[] = {
    {"入住", "insert into dzday(glc,fw_code,ssje) select glc,fw_code,sum(hj) from client_into where ", "kdrq",
     "glc,fw_code,", "startdate"},
    {"其他支出", "insert into dzday(fw_code,ssje)select '其他支出',-sum(expand12) from baseinfo  where flag=23  and ",
     "expand9", "flag,"},  // one row for the month
    {"其他收入", "insert into dzday(glc,fw_code,ssje)select expand30,code,sum(expand12) from baseinfo  where flag=8  and ",
     "expand9", "expand30,code,"},
    {"定金", "insert into dzday(glc,fw_code,ssje)select expand30,code,sum(expand12) from baseinfo  where flag=29  and ",
     "expand9", "expand30,code,"},
    {"退房", "insert into dzday(glc,fw_code,ssje) select glc,fw_code,-sum(tfje) from tf where ", "tfdate", "glc,fw_code,"},
    {"收租水电", "insert into dzday(glc,fw_code,ssje) select glc,fw_code,sum(ssje) from cb where isover=true and ",
     "cldate", "glc,fw_code,", "cbdatetime", true},
    {"中途补费", "insert into dzday(glc,fw_code,ssje) select glc,code,sum(hj) from bfy where ", "expand9", "glc,code,"},
};

// Returns false on failure and adds "name（error）" to failures; with a null list the failure goes
// unrecorded.
bool run(db::Connection& c, const QString& sql, const QString& name, QStringList* failures) {
  QString error;
  if (c.tryExecute(sql, &error)) return true;
  if (failures) failures->append(name + QStringLiteral("（") + error + QStringLiteral("）"));
  return false;
}

}  // namespace

QString DailyReportSql() {
  // ysje is listed less wsfy, and cy is gz less wsfy: ysje 900, wsfy 100 and gz 850 give 800 and
  // 750.
  return s("select glc,thismonth,sum(zj) as zj,sum(cqgf) as cqgf,sum(dj) as dj,sum(wyj) as wyj,sum(rsf) as rsf,"
           "sum(lsf) as lsf,sum(df) as df,sum(mqf) as mqf,sum(dsf) as dsf,sum(qtf) as qtf,sum(field1) as field1,"
           "sum(field2) as field2,sum(field3) as field3,sum(field4) as field4,sum(field5) as field5,"
           "sum(field6) as field6,sum(znj) as znj,sum(pcf) as pcf,sum(wh) as wh,sum(wsfy) as wsfy,sum(gz) as gz,"
           "sum(ysje-wsfy) as ysje,sum(ssje) as ssje,sum(yj1) as yj1,sum(yj2) as yj2,sum(yj3) as yj3,"
           "sum(yj4) as yj4,sum(gz-wsfy) as cy from dzday  group by glc,thismonth order by thismonth");
}

namespace {

void fillMonthIncome(db::Connection& c, const QString& year, const QString& month, QStringList* failures, bool parking,
                     bool byDueDate) {
  const QString period = year + month;
  run(c, s("delete * from dzday"), s("清空对帐表"), failures);
  // The month as a range of the date column, so that the indexes on the dates serve.
  const QDate first = QDate::fromString(period + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  if (!first.isValid()) return;  // a year that is no year has no month: nothing is counted in it
  auto inMonth = [&](const ledger::DateWithFallback& date) { return date.inRange(QString(), first, first.addMonths(1)); };
  for (const MonthFill& f : kFills) {
    if (parking && &f == &kFills[2]) {  // after other expense, before other income
      run(c,
          s("insert into dzday(fw_code,ssje)select cw_code,sum(hj) from cw_sf where ") + inMonth({QStringLiteral("expand9"), QString()}) +
              s(" group by cw_code"),
          s("车位费 ") + period, failures);
    }
    // Sources without a dueColumn use the same date in both modes; check-ins move from kdrq to
    // startdate, and bills to cbdatetime.
    const char* column = byDueDate && f.dueColumn ? f.dueColumn : f.column;
    const ledger::DateWithFallback date =
        f.paidBills && !byDueDate ? ledger::BillPaymentDate() : ledger::DateWithFallback{QString::fromLatin1(column), {}};
    // The key list ends in a comma, which chopped(1) takes off: "glc,fw_code," groups by
    // glc,fw_code.
    const QString sql = s(f.head) + inMonth(date) + QStringLiteral(" group by ") +
                        QString::fromLatin1(f.group).chopped(1);
    run(c, sql, s(f.name) + QLatin1Char(' ') + period, failures);
  }
}

}  // namespace

void FillMonthIncomeByPayDate(db::Connection& c, const QString& year, const QString& month, QStringList* failures,
                              bool parking) {
  fillMonthIncome(c, year, month, failures, parking, false);
}

void FillMonthIncomeByDueDate(db::Connection& c, const QString& year, const QString& month, QStringList* failures,
                              bool parking) {
  fillMonthIncome(c, year, month, failures, parking, true);
}

QStringList BuildMonthlyReport(db::Connection& c, const QString& year, const std::function<void(int)>& progress,
                               bool parking, bool byDueDate) {
  QStringList failures;
  run(c, s("delete * from start_month"), s("清空月报表"), &failures);
  for (int n = 1; n <= 12; ++n) {
    // Two digits for the date, 03 for March, while the target column takes the bare number,
    // month3.
    const QString month = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    if (byDueDate)
      FillMonthIncomeByDueDate(c, year, month, &failures, parking);
    else
      FillMonthIncomeByPayDate(c, year, month, &failures, parking);
    // Each pass adds rows with just one month column given; MonthlyReportSql later folds the up to
    // twelve rows of an office and house into one.
    run(c,
        QStringLiteral("insert into start_month(glc,fw_code,month%1) select glc,fw_code,sum(ssje) from dzday group by "
                       "glc,fw_code")
            .arg(n),
        s("月报表 ") + year + month, &failures);
    if (progress) progress(n);
  }
  return failures;
}

QString MonthlyReportSql(const QString& houseFilter) {
  QStringList sums;
  for (int n = 1; n <= 12; ++n) sums << QStringLiteral("sum(month%1) as month%1").arg(n);
  QStringList all;
  for (int n = 1; n <= 12; ++n) all << QStringLiteral("month%1").arg(n);
  // An empty filter becomes '%%' and matches every house, including rows whose null code is read
  // as ''.
  return s("select glc,fw_code,") + sums.join(QLatin1Char(',')) + s(",sum(") + all.join(QLatin1Char('+')) +
         s(") as hj from start_month  where iif(isnull(fw_code),'',fw_code) like ") +
         db::quote(QLatin1Char('%') + houseFilter + QLatin1Char('%')) + s(" group by glc,fw_code order by fw_code");
}

QString FailureWarning(const QStringList& failures) {
  if (failures.isEmpty()) return QString();
  return s("以下数据没有统计进报表，报表数字不完整：\n") + failures.join(QLatin1Char('\n'));
}

}  // namespace reports
