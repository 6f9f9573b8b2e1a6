/*
 * Ranks tenants by how late or early they pay. BuildLatePayerTable refills start_month_yw through
 * the house overview of the previous month, and the two ranking queries then read its cjts column,
 * so they need that rebuild first. LateBillsSql stands apart and reads the bills of one house and
 * client directly.
 */
#include "common/reports/client_quality.h"

#include "common/reports/house_overview.h"
#include "platform/db/db.h"

namespace quality {

AnalysisMonth AnalysisMonthOf(const QDate& today) {
  const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
  return {first.year(), first.month(), QDate(first.year(), first.month(), 15)};
}

void BuildLatePayerTable(db::Connection& c, const QDate& today, bool utilitiesMonthly,
                         const std::function<void(int, int)>& progress) {
  const AnalysisMonth a = AnalysisMonthOf(today);
  overview::Options o;
  o.year = a.year;
  o.month = a.month;
  o.utilitiesMonthly = utilitiesMonthly;
  o.today = a.reference;  // arrears, prepayment and status are counted at the 15th
  overview::BuildHouseOverview(c, o, progress);
}

// Ties are broken by display order, so the same ten show every time.
QString WorstClientsSql() {
  return QStringLiteral(
      "select top 10 khname,fw_code,cjts from start_month_yw where expand10=true and cjts>0 "
      "order by cjts desc,bm_id,fw_code");
}

QString BestClientsSql() {
  // The table name in the order clause picks the stored cjts, not the negated alias: -9 comes
  // before -4, and they show as 9 and 4.
  return QStringLiteral(
      "select top 10 khname,fw_code,-cjts as cjts from start_month_yw where expand10=true and cjts<0 "
      "order by start_month_yw.cjts,bm_id,fw_code");
}

}  // namespace quality

namespace latedays {

QString LateBillsSql(const QString& houseCode, const QString& client) {
  // One arg call fills in both values, so a %2 inside a house code is not taken for a placeholder.
  return QStringLiteral(
             "select thismonth,glc,fw_code,lxr,cb_update,cldate,DateDiff(\"d\",cb_update,cldate) as ts from cb "
             "where isover=true and fw_code=%1 and lxr=%2 and DateDiff(\"d\",cb_update,cldate)<>0 "
             "order by thismonth,id")
      .arg(db::quote(houseCode), db::quote(client));
}

}  // namespace latedays
