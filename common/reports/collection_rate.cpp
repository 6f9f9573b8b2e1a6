/*
 * Writes the heading and the two queries for a month's chart of daily snapshots. Both queries
 * share one month condition that reads the date only as yyyyMM, so any day of the month will do.
 */
#include "common/reports/collection_rate.h"

#include "common/reports/year_dashboard.h"

namespace collection {

QString Heading(const QDate& month) {
  return QStringLiteral("%1年%2月---收费完成率、欠费情况走势图").arg(month.year()).arg(month.month());
}

namespace {
QString inMonth(const QDate& month) { return dash::InMonth(QStringLiteral("tjrq"), month.toString(QStringLiteral("yyyyMM"))); }
}  // namespace

QString RateSql(const QDate& month) {
  return QStringLiteral("select day(tjrq) as Frq,wcl from ws_zs where wcl<>0 and ") + inMonth(month) +
         QStringLiteral(" order by tjrq");
}

QString ArrearsSql(const QDate& month) {
  // Unlike a missing rate, a missing balance stays in the result, as 0.
  return QStringLiteral("select day(tjrq) as Frq,iif(isnull(yskye),0,yskye) as yskye from ws_zs where ") +
         inMonth(month) + QStringLiteral(" order by tjrq");
}

}  // namespace collection
