/*
 * Turns a kind number and up to two text parameters into one Jet SQL statement; nothing is
 * executed here. The fragments several kinds share (today's date, the operator columns, the
 * checked id, the month range) are prepared first, and the switch then pastes them into the chosen
 * statement. Kinds that fill the work tables mon and yb go through appendMonths, directly or by
 * way of recordMonths, so their rows share one layout and can be read together by month and item
 * name. A kind without a case yields an empty text, not an error.
 */
#include "common/engine/sqlbuilder.h"

#include "common/engine/startup.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

// Ids and months are pasted without quotes or escaping in most places, so this check decides what
// may enter the statement there.
QString number(const QString& p) { return db::isNumber(p) ? p : QString(); }
// The literals hold Chinese item names, so they must be decoded as UTF-8 before they join the
// statement.
QString text(const char* s) { return QString::fromUtf8(s); }

// Rent period and reading period of a bill, empty for a negative rent.
const char* kBillPeriods =
    "iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,"
    "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq";

// The settlement date of a bill: its year and month with the contract's settlement day.
const char* kSettlementDate = "CDate(cb_year+'-'+cb_month+'-'+CStr(jfdate1))";

// The months of a range, written into the statement as p1 and p2: quoted or bare yyyymm.
struct MonthRange {
  QString from, to;
  // Both ends are included. With 202401 and 202403 the test on thismonth reads thismonth>='202401'
  // and thismonth<='202403'. Comparing as text keeps calendar order because the keys have a fixed
  // width of six digits.
  QString quoted(const QString& expr) const {
    return expr + QStringLiteral(">='") + from + QStringLiteral("' and ") + expr + QStringLiteral("<='") + to +
           QLatin1Char('\'');
  }
  QString bare(const QString& expr) const {
    return expr + QStringLiteral(">=") + from + QStringLiteral(" and ") + expr + QStringLiteral("<=") + to;
  }
};

// Appends one row per month to a work table ("mon" or "yb"): the month key, the item name and
// the aggregates, from the rows of `from` that pass `where`, grouped by the month key.
QString appendMonths(const char* table, const char* columns, const QString& month, const char* item,
                     const char* aggregates, const QString& from, const QString& where) {
  // The month expression %3 appears in both the select list and the group by, because Jet rejects
  // a selected expression that is neither grouped nor aggregated. The single arg() call fills all
  // places in one pass, so a percent sign inside an argument is not taken for another place.
  return QStringLiteral("insert into %1(thismonth,xm,%2) select %3,'%4',%5 from %6 where %7 group by %3")
      .arg(text(table), text(columns), month, text(item), text(aggregates), from, where);
}

// A kind of baseinfo record summed per month of its date expand9.
QString recordMonths(const char* table, int flag, const char* item, const char* amount, const MonthRange* range,
                     bool quotedRange) {
  const QString month = SqlMonth6(QStringLiteral("expand9"));
  QString where = QStringLiteral("flag=%1").arg(flag);
  if (range) where += QStringLiteral(" and ") + (quotedRange ? range->quoted(month) : range->bare(month));
  return appendMonths(table, "je", month, item, amount, QStringLiteral("baseinfo"), where);
}

}  // namespace

QString BuildSqlText(int kind, const QString& p1, const QString& p2, const SqlBuilderContext& c) {
  // The clock is read once, so the date and the time in one statement cannot fall on different
  // sides of midnight.
  const QDateTime now = Clock::now();
  const QString today = QLatin1Char('\'') + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
  const QString nowText = db::quote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  const QString operatorName = db::quote(c.operatorName);
  const QString periods = text(kBillPeriods);
  // Starts with a comma and ends with a space, so it fits straight between the period columns and
  // a following "from".
  const QString printer = QLatin1Char(',') + operatorName + QStringLiteral(" as kdr,") + nowText + QStringLiteral(" as kdrq ");
  const QString id = number(p1);
  const MonthRange months{number(p1), number(p2)};
  // Days from today to the settlement date: on 2024-03-10 a bill settling on 2024-03-15 gives 5,
  // and one that settled on 2024-03-08 gives -2.
  const QString settlementDays = QStringLiteral("DateDiff(\"d\", ") + today + QStringLiteral(" , ") +
                                 text(kSettlementDate) + QLatin1Char(')');

  switch (kind) {
    // Contracts in force whose rent differs from the rent on the house record; zjc is positive
    // when the contract asks more. A null rent on either side makes the comparison null, which
    // drops the row.
    case 1:
      return QStringLiteral(
          "select a.*,b.ckzj,(a.fwzj-b.ckzj) as zjc from client_into a,baseinfo b where a.istrue = true "
          "and b.flag=4 and a.fw_id=b.id and a.fwzj<>b.ckzj");
    case 2:
      return QStringLiteral("select * from client_into where istrue = true and ") + SqlMonth6(QStringLiteral("startdate")) +
             QLatin1Char('=') + id + QStringLiteral(" order by bm_id");
    case 3:
      return QStringLiteral("select * from client_into where istrue = true and jzlx_id = ") + id;
    case 4:
      return QStringLiteral("select * from tf where id=") + id;
    // A null expand1 is read as an empty text so that it can match an empty p2; compared directly,
    // null would match nothing.
    case 5:
      return QStringLiteral("select * from baseinfo where flag = 9 and code = ") + db::quote(p1) +
             QStringLiteral(" and iif(isnull(expand1),'',expand1) =") + db::quote(p2);
    case 7:
      return QStringLiteral(
                 "select a.*,b.expand13,b.expand14,b.expand5,b.bl1,b.bl2,b.bl3,b.bl4,b.z1,b.z2,b.z3,b.z4,"
                 "b.rssh,b.lssh,b.dbsh,b.mqsh,b.z11,b.z21,b.z31,b.z41,b.zd1,b.zd2,b.zd3,b.zd4,b.zjyxq as yxq,"
                 "b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id and "
                 "a.istrue = true and a.fw_id = ") + id;
    // DateDiff with "M" counts month boundaries, not full months, so 0 to 1 means this calendar
    // month or the next: from 31 January, 1 February already gives 1. The last test treats a null
    // date like the placeholder 2000-01-01 and leaves both out.
    case 8:
      return QStringLiteral("select * from client_into where istrue = true and DateDiff(\"M\", ") + today +
             QStringLiteral(" , zjdzrq)>=0 and DateDiff(\"M\", ") + today +
             QStringLiteral(" , zjdzrq)<=1 and iif(isnull(zjdzrq),#2000-01-01#,zjdzrq)<>#2000-01-01#");
    // Ends the contract by clearing istrue and keeps the row; kind 39 deletes the row in force
    // instead.
    case 12:
      return QStringLiteral("update client_into set istrue=false where fw_id = ") + id;
    case 13:
      return QStringLiteral("select * from cb where isover = false and fw_id =") + id;
    case 18:
      return QStringLiteral(
                 "select a.*,b.expand2,b.expand4,b.name from client_into a,baseinfo b where b.flag=2 and "
                 "a.kh_id=b.id and a.istrue=true and a.fw_id = ") + id;
    // baseinfo is joined three times: c is the house (flag 4), b the record behind kh_id (flag 2),
    // and d supplies addr through c.expand7=d.expand4. These are inner joins, so a contract
    // lacking one of the three returns no row.
    case 19:
      return QStringLiteral(
                 "select a.*,b.expand2,b.expand4,b.name,c.expand1 as mj,c.expand20 as fwmemo,d.code as addr,"
                 "c.sbsl1,c.sbsl2,c.sbsl3,c.sbsl4,c.sbsl5,c.sbsl6,c.sbsl7,c.sbsl8,c.sbsl9,c.sbsl10,c.sbsl11,"
                 "c.sbsl12,c.sbsl13,c.sbsl14,c.sbsl15,c.sbsl16,c.sbsl17,c.sbsl18,c.sbsl19,c.sbsl20 from "
                 "client_into a,baseinfo b,baseinfo c,baseinfo d where c.expand7=d.expand4 and c.flag=4 and "
                 "a.fw_id=c.id and b.flag=2 and a.kh_id=b.id and a.istrue=true and a.fw_id = ") + id;
    // Joins the bill to its house but not to a contract, so a bill is still found after the
    // contract has ended. Kinds 22 and 24 need a contract in force.
    case 20:
      return QStringLiteral("select c.expand20 as cmemo,a.*,") + periods + printer +
             QStringLiteral("from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = ") + id;
    // Takes the open bills with iscb set in one go, whereas kind 24 takes a single bill by id,
    // open or closed.
    case 22:
      return QStringLiteral("select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,") + periods +
             printer +
             QStringLiteral(
                 "from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and a.isover=false "
                 "and a.iscb=true and c.flag=4 and a.fw_id=c.id");
    case 23:
      return QStringLiteral("select a.*,") + periods + QStringLiteral(" from cb a where a.isover=false and a.iscb=true");
    case 24:
      return QStringLiteral(
                 "select a.cb_year as nf,a.cb_month as yf,c.expand20 as cmemo,c.expand1 as mj,b.startdate,"
                 "b.enddate,c.bl1,c.bl2,c.bl3,c.bl4,a.*,") + periods + printer +
             QStringLiteral(
                 "from cb a,client_into b,baseinfo c where a.fw_id=b.fw_id and b.istrue=true and c.flag=4 and "
                 "a.fw_id=c.id and a.id = ") + id;
    // monthnum counts month boundaries since the start date, so it is 0 throughout the starting
    // month.
    case 25:
      return QStringLiteral("select *,DateDiff(\"M\",startdate,") + today +
             QStringLiteral(") as monthnum from client_into where istrue=true");
    case 26:
      return QStringLiteral("select * from cb where isover=true and ") + months.bare(QStringLiteral("thismonth")) +
             QStringLiteral(" order by thismonth");
    case 27:
      return QStringLiteral("select * from cb where isover=true and znj>0");
    // Jet's TOP keeps ties for the last place, so more than ten rows can come back when sums are
    // equal.
    case 28:
      return QStringLiteral(
          "select top 10 fw_code as code,sum(ssje) as je from cb where isover=true group by fw_code "
          "order by sum(ssje) desc");
    case 29:
      return QStringLiteral(
          "select kh_id,lxr,fw_code,count(*) as qfnum from cb where isover=true and znj>0 "
          "group by kh_id,lxr,fw_code");
    // Groups by the month of cldate, not by the bill's own thismonth column that kind 26 uses. The
    // expression is written out again in group by and order by because Jet does not take a select
    // alias in group by.
    case 30: {
      const QString m = SqlMonth6(QStringLiteral("cldate"));
      return QStringLiteral("select ") + m + QStringLiteral(" as thismonth,sum(ysje) as je from cb where isover=true and ") +
             months.quoted(m) + QStringLiteral(" group by ") + m + QStringLiteral(" order by ") + m;
    }
    // p1 is a year here. expand1 holds the amount as text, so CDbl must convert it before it can
    // be summed.
    case 31:
      return QStringLiteral(
                 "select month(expand9) as yf,sum(CDbl(expand1)) as je from baseinfo where flag=6 and year(expand9)=") +
             id + QStringLiteral(" group by month(expand9) order by month(expand9)");
    case 33: {
      const QString m = SqlMonth6(QStringLiteral("startdate"));
      return appendMonths("mon", "sl,yj,zj", m, "入住", "count(*),sum(sbyj),sum(yjfy)", QStringLiteral("client_into"),
                          months.quoted(m));
    }
    case 34:
      return recordMonths("mon", 6, "预收租金", "sum(CDbl(expand1))", &months, true);
    case 35:
      return recordMonths("mon", 8, "其他收入", "sum(expand12)", &months, true);
    case 36:
      return recordMonths("mon", 14, "其他", "sum(expand12)", &months, true);
    // Closed bills only, filed under the bill's own month. The sixteen columns and sixteen
    // aggregates run in the same order, so a new amount has to be added at the same place in both.
    case 38:
      return appendMonths("mon", "sl,je,zj,rsfy,lsfy,ydfy,mqfy,dsf,swf,field1,field2,field3,field4,field5,field6,znj",
                          QStringLiteral("thismonth"), "收费",
                          "count(*),sum(ssje),sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),"
                          "sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(znj)",
                          QStringLiteral("cb"), QStringLiteral("isover=true and ") + months.quoted(QStringLiteral("thismonth")));
    case 39:
      return QStringLiteral("delete * from client_into where istrue=true and fw_id=") + id;
    case 40:
      return QStringLiteral("select * from cb where isover=false and thismonth='") +
             now.date().toString(QStringLiteral("yyyyMM")) + QLatin1Char('\'');
    // There is no lower limit, so contracts already past their end date stay in the list with a
    // negative cy and sort first. With 30 days, differences of -3, 12 and 30 are listed and 31 is
    // not.
    case 41: {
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
    // Needs no table, since Jet computes the difference itself. The dates 2024-01-31 and
    // 2024-02-01 give 1.
    case 45:
      return QStringLiteral("select DateDiff(\"M\",") + db::quote(p1) + QLatin1Char(',') + db::quote(p2) +
             QStringLiteral(") as monthnum");
    // A sum over no rows is null, which the iif turns into 0 so that the caller gets a number.
    case 47:
      return QStringLiteral(
          "select iif(isnull(sum(CDbl(name))),0,sum(CDbl(name))) as je from baseinfo where flag=5");
    // Open bills that settle today or within the next seven days. Those past their date are
    // negative here and belong to kind 65.
    case 49:
      return QStringLiteral("select *,") + settlementDays + QStringLiteral(" as ts from cb where isover=false and ") +
             settlementDays + QStringLiteral(">=0 and ") + settlementDays + QStringLiteral("<=7");
    case 50:
      return QStringLiteral("select fw_code as code,jzlx,yjfy as je from client_into where istrue=true");
    case 51:
      return QStringLiteral("delete * from gz where thismonth='") + number(p1) + QLatin1Char('\'');
    case 55: {
      const QString m = SqlMonth6(QStringLiteral("startdate"));
      return appendMonths("yb", "je", m, "入住", "sum(hj)", QStringLiteral("client_into"), months.bare(m));
    }
    case 56:
      return recordMonths("yb", 6, "预收租金", "sum(CDbl(expand1))", &months, false);
    case 57:
      return appendMonths("yb", "je", QStringLiteral("thismonth"), "工资", "sum(je)", QStringLiteral("gz"),
                          months.bare(QStringLiteral("thismonth")));
    case 58:
      return recordMonths("yb", 8, "其他收入", "sum(expand12)", &months, false);
    case 59:
      return recordMonths("yb", 14, "其他", "sum(expand12)", &months, false);
    case 60: {
      const QString m = SqlMonth6(QStringLiteral("tfdate"));
      return appendMonths("yb", "je", m, "退房", "sum(tfje)", QStringLiteral("tf"), months.bare(m));
    }
    case 61:
      return appendMonths("yb", "je", QStringLiteral("thismonth"), "收费", "sum(ssje)", QStringLiteral("cb"),
                          QStringLiteral("isover=true and ") + months.bare(QStringLiteral("thismonth")));
    // Takes no month range: p1 and p2 are ignored and open bills of any month are summed.
    case 62:
      return appendMonths("yb", "je", QStringLiteral("thismonth"), "欠费", "sum(ysje)", QStringLiteral("cb"),
                          QStringLiteral("isover=false"));
    // Counts open and closed bills alike by the amount charged, unlike kinds 38 and 61, which need
    // isover=true.
    case 64:
      return appendMonths("mon", "sl,je", QStringLiteral("thismonth"), "账单", "count(*),sum(ysje)",
                          QStringLiteral("cb"), months.bare(QStringLiteral("thismonth")));
    // The operands are the reverse of settlementDays, so a bill that settled five days ago gives
    // 5. A bill settling today gives 0 and stays with kind 49, so the two lists do not overlap.
    case 65: {
      const QString overdue = QStringLiteral("DateDiff(\"d\", ") + text(kSettlementDate) + QStringLiteral(" , ") +
                              today + QLatin1Char(')');
      return QStringLiteral("select *,") + overdue + QStringLiteral(" as ts from cb where isover=false and ") + overdue +
             QStringLiteral(">0");
    }
    // p1 and p2 are whole dates here, while kind 67 limits the same flag 23 records by month.
    case 66: {
      const QString m = SqlMonth6(QStringLiteral("expand9"));
      return QStringLiteral("select ") + m + QStringLiteral(" as thismonth,sum(expand12) as je from baseinfo where flag=23 and expand9>=") +
             db::quote(p1) + QStringLiteral(" and expand9<=") + db::quote(p2) + QStringLiteral(" group by ") + m +
             QStringLiteral(" order by ") + m;
    }
    case 67:
      return recordMonths("yb", 23, "支出", "sum(expand12)", &months, false);
    // The null range appends each month on record to mon, whatever p1 and p2 say.
    case 68:
      return recordMonths("mon", 23, "支出", "sum(expand12)", nullptr, false);
    case 69:
      return QStringLiteral("select * from baseinfo where flag=4 and expand10=false order by bm_id");
    case 70:
      return recordMonths("yb", 28, "折旧", "sum(expand12)", &months, false);
    default:
      return QString();
  }
}
