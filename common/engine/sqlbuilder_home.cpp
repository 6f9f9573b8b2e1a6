/*
 * Chooses the statement for a product. Desk requests pass straight to BuildSqlText; for the other
 * product a switch sends five kinds to the variants built here, lets a fixed list through to the
 * shared builder, and answers the rest with an empty text. Both routes return text only, and the
 * variants keep the column aliases of the shared statements where they offer the same value.
 */
#include "common/engine/sqlbuilder.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

QString homeText(int kind, const QString& p1, const SqlBuilderContext& c) {
  const QDateTime now = Clock::now();
  const QString today = QLatin1Char('\'') + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
  const QString id = db::isNumber(p1) ? p1 : QString();
  // Rent period, reading period, printing operator and time of a bill.
  const QString periods =
      QStringLiteral("iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.cb_thisdate)) as myrq,"
                     "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,") +
      db::quote(c.operatorName) + QStringLiteral(" as kdr,") +
      db::quote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QStringLiteral(" as kdrq");
  // Common head of kinds 22 and 24, which differ only in their where clause: open bills with iscb
  // set, or one bill by id. The aliases a, b and c must match the tables named there.
  const QString billSelect =
      QStringLiteral("select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,") + periods;
  switch (kind) {
    case 7:
      return QStringLiteral(
                 "select a.*,b.expand13,b.expand14,b.expand5,b.z1,b.z2,b.z3,b.z4,b.z11,b.z21,b.z31,b.z41,b.zd1,"
                 "b.zd2,b.zd3,b.zd4,b.zjyxq as yxq,b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b "
                 "where a.fw_id=b.id and a.istrue = true and a.fw_id = ") + id;
    case 20:
      return QStringLiteral("select c.expand20 as cmemo,a.*,") + periods +
             QStringLiteral(" from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = ") + id;
    case 22:
      return billSelect + QStringLiteral(
                              " from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and "
                              "a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id");
    case 24:
      return billSelect + QStringLiteral(
                              " from cb a,client_into b,baseinfo c where a.fw_id=b.fw_id and b.istrue=true and "
                              "c.flag=4 and a.fw_id=c.id and a.id = ") + id;
    // Uses a fixed limit of 2 and ignores contractExpiryDays. Month boundaries are counted, so on
    // 2024-01-31 a contract ending 2024-03-01 gives 2 and is listed, while one ending 2024-04-01
    // gives 3 and is not. Ended contracts give negative numbers and sort first.
    case 41: {
      const QString months = QStringLiteral("DateDiff(\"M\", ") + today + QStringLiteral(" , enddate)");
      return QStringLiteral("select glc,fw_id,kh_id,zpq,sbyj,jznum,fwzj,jfdate,startdate,enddate,") + months +
             QStringLiteral(" as cy from client_into where istrue=true and ") + months +
             QStringLiteral(" <= 2 order by ") + months;
    }
    default:
      return QString();
  }
}

}  // namespace

QString BuildSqlTextFor(ProductKind product, int kind, const QString& p1, const QString& p2,
                        const SqlBuilderContext& context) {
  if (product == ProductKind::Desk) return BuildSqlText(kind, p1, p2, context);
  switch (kind) {
    // These kinds must agree with the cases in homeText, where a kind without a case would come
    // back empty. p2 is not passed on because none of them takes a second parameter.
    case 7: case 20: case 22: case 24: case 41:
      return homeText(kind, p1, context);
    case 1: case 2: case 3: case 4: case 5: case 8: case 12: case 13: case 18: case 19: case 42: case 43:
    case 69:
      return BuildSqlText(kind, p1, p2, context);
    // Also reached by kinds that BuildSqlText knows, such as 49 or 55, so a shared kind stays
    // unavailable to this product until it is listed above.
    default:
      return QString();
  }
}
