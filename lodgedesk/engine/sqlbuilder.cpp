/*
 * Turns a kind number and up to two parameters into the text of one SQL statement; nothing is run
 * here. BuildSqlText first prepares the pieces that several kinds share (today, the operator's
 * name, the bill periods, the numeric id) and the switch then joins them into the chosen
 * statement. The result depends on the clock as well as on the arguments, so a text with a date in
 * it should not be kept for another day.
 */
#include "lodgedesk/engine/sqlbuilder.h"

#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

QString number(const QString& p) { return db::isNumber(p) ? p : QString(); }

// Rent period and reading period of a bill, empty for a negative rent.
const char* kBillPeriods =
    "iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,"
    "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,";

}  // namespace

QString BuildSqlText(int kind, const QString& p1, const QString& p2, const SqlBuilderContext& c) {
  // Read once, so that today and nowText cannot fall on different days around midnight.
  const QDateTime now = Clock::now();
  const QString today = QLatin1Char('\'') + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
  const QString nowText = db::quote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  const QString operatorName = db::quote(c.operatorName);
  // The fragment holds Chinese text, so it must be read as UTF-8. It ends in a comma, so another
  // column has to follow it.
  const QString periods = QString::fromUtf8(kBillPeriods);
  const QString printer = operatorName + QStringLiteral(" as kdr,") + nowText + QStringLiteral(" as kdrq ");
  const QString id = number(p1);

  switch (kind) {
    case 1:
      return QStringLiteral(
          "select a.*,b.ckzj,(a.fwzj-b.ckzj) as zjc from client_into a,baseinfo b where a.istrue = true "
          "and b.flag=4 and a.fw_id=b.id and a.fwzj<>b.ckzj");
    // Joins year and two-digit month of startdate, so p1 must have six digits: a start in March
    // 2024 gives 202403.
    case 2:
      return QStringLiteral(
                 "select * from client_into where istrue = true and Cstr(year(startdate))+"
                 "Cstr(iif(cint(month(startdate))<10,'0'+cstr(month(startdate)),cstr(month(startdate))))=") +
             id + QStringLiteral(" order by bm_id");
    // RowUnreferenced uses this kind to see whether a current tenancy still names the row.
    case 3:
      return QStringLiteral("select * from client_into where istrue = true and jzlx_id = ") + id;
    case 4:
      return QStringLiteral("select * from tf where id=") + id;
    // A null expand1 is turned into empty text first, because a null never equals anything in SQL.
    case 5:
      return QStringLiteral("select * from baseinfo where flag = 9 and code = ") + db::quote(p1) +
             QStringLiteral(" and iif(isnull(expand1),'',expand1) =") + db::quote(p2);
    // a.* already brings a zjyxq and a bm_id from client_into, so the house's own values are
    // renamed yxq and bm.
    case 7:
      return QStringLiteral(
                 "select a.*,b.expand13,b.expand14,b.expand5,b.bl1,b.bl2,b.bl3,b.bl4,b.z1,b.z2,b.z3,b.z4,"
                 "b.rssh,b.lssh,b.dbsh,b.mqsh,b.z11,b.z21,b.z31,b.z41,b.zd1,b.zd2,b.zd3,b.zd4,b.zjyxq as yxq,"
                 "b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id and "
                 "a.istrue = true and a.fw_id = ") + id;
    // Matches calendar months, not days: on 2024-01-31 every zjdzrq from 1 January to 29 February
    // 2024 qualifies, days already past included. Both null and 2000-01-01 count as no date.
    case 8:
      return QStringLiteral("select * from client_into where istrue = true and DateDiff(\"M\", ") + today +
             QStringLiteral(" , zjdzrq)>=0 and DateDiff(\"M\", ") + today +
             QStringLiteral(" , zjdzrq)<=1 and iif(isnull(zjdzrq),#2000-01-01#,zjdzrq)<>#2000-01-01#");
    // The one kind that writes. With a p1 that is not a number the condition stays unfinished and
    // the statement fails, rather than ending every tenancy.
    case 12:
      return QStringLiteral("update client_into set istrue=false where fw_id = ") + id;
    case 13:
      return QStringLiteral("select * from cb where isover = false and fw_id =") + id;
    case 18:
      return QStringLiteral(
                 "select a.*,b.expand2,b.expand4,b.name from client_into a,baseinfo b where b.flag=2 and "
                 "a.kh_id=b.id and a.istrue=true and a.fw_id = ") + id;
    // baseinfo is joined three times: b is the client, c the house, d the row whose expand4 equals
    // the house's expand7. A tenancy lacking any of them returns no row.
    case 19:
      return QStringLiteral(
                 "select a.*,b.expand2,b.expand4,b.name,c.expand1 as mj,c.expand20 as fwmemo,d.code as addr,"
                 "c.sbsl1,c.sbsl2,c.sbsl3,c.sbsl4,c.sbsl5,c.sbsl6,c.sbsl7,c.sbsl8,c.sbsl9,c.sbsl10,c.sbsl11,"
                 "c.sbsl12,c.sbsl13,c.sbsl14,c.sbsl15,c.sbsl16,c.sbsl17,c.sbsl18,c.sbsl19,c.sbsl20 from "
                 "client_into a,baseinfo b,baseinfo c,baseinfo d where c.expand7=d.expand4 and c.flag=4 and "
                 "a.fw_id=c.id and b.flag=2 and a.kh_id=b.id and a.istrue=true and a.fw_id = ") + id;
    case 20:
      return QStringLiteral("select c.expand20 as cmemo,a.*,") + periods + printer +
             QStringLiteral("from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = ") + id;
    // Ignores p1 and covers all open bills with iscb set. The istrue test keeps a bill from
    // repeating for each past tenancy of the same house.
    case 22:
      return QStringLiteral("select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,") + periods +
             printer +
             QStringLiteral(
                 "from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and a.isover=false "
                 "and a.iscb=true and c.flag=4 and a.fw_id=c.id");
    case 24:
      return QStringLiteral(
                 "select a.cb_year as nf,a.cb_month as yf,c.expand20 as cmemo,c.expand1 as mj,b.startdate,"
                 "b.enddate,c.bl1,c.bl2,c.bl3,c.bl4,a.*,") + periods + printer +
             QStringLiteral(
                 "from cb a,client_into b,baseinfo c where a.fw_id=b.fw_id and b.istrue=true and c.flag=4 and "
                 "a.fw_id=c.id and a.id = ") + id;
    case 41: {
      // Days left until enddate, negative once it has passed. With a limit of 60, a contract
      // ending in 45 days has cy 45 and one that ended 3 days ago has cy -3; both are listed, the
      // latter first.
      const QString diff = QStringLiteral("DateDiff(\"d\", ") + today + QStringLiteral(" , enddate)");
      return QStringLiteral("select *,") + diff + QStringLiteral(" as cy from client_into where istrue=true and ") +
             diff + QStringLiteral(" <= ") + number(c.contractExpiryDays) + QStringLiteral(" order by ") + diff;
    }
    case 42:
      return QStringLiteral(
                 "select a.jzlx,a.isdsf,a.isswf,a.isls,a.kh_id,a.fwzj,a.jfdate,a.jznum,a.rzds,a.rzqt,b.* from "
                 "client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.istrue=true and a.fw_id = ") + id;
    case 43:
      return QStringLiteral("select * from baseinfo where flag=2 and id=") + id;
    // Houses with expand10 false are the vacant ones.
    case 69:
      return QStringLiteral("select * from baseinfo where flag=4 and expand10=false order by bm_id");
    // An unknown kind gives empty text, so the caller has to check before running it.
    default:
      return QString();
  }
}
