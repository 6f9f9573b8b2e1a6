#include "lodgehome/stats/home_stats.h"

#include "platform/db/db.h"

namespace home {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The yyyymm text of a date column, inside the SQL.
QString monthOf(const QString& column) {
  return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))").arg(column);
}

// The yyyymmdd text of a date column, inside the SQL.
QString dayOf(const QString& column) {
  return monthOf(column) + QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(column);
}

// A kind text: the kind followed by a text column, empty when null.
QString kind(const char* text, const char* column) {
  return QStringLiteral("'%1'+iif(isnull(%2),'',%2)").arg(s(text), QString::fromLatin1(column));
}

QString inMonth(const char* column, const QString& month) {
  return monthOf(QString::fromLatin1(column)) + QStringLiteral("=") + db::quote(month);
}

const char* const kCustom = "field1,field2,field3,field4,field5,field6";
const char* const kCustomSums = "sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6)";

struct Step {
  QString name;  // what the failure message calls it
  QString sql;
  std::function<void()> run = {};  // in place of sql
};

// Runs the steps in one transaction; the first that fails rolls everything back and is named.
QString runAll(db::Connection& c, const std::vector<Step>& steps, const std::function<void(int, int)>& progress = {}) {
  try {
    db::Transaction t(c);
    int done = 0;
    for (const Step& step : steps) {
      try {
        if (step.run)
          step.run();
        else
          c.execute(step.sql);
      } catch (const db::Error& e) {
        return step.name + QStringLiteral("：") + e.message();
      }
      if (progress) progress(++done, int(steps.size()));
    }
    t.commit();
  } catch (const db::Error& e) {
    return e.message();
  }
  return {};
}

// The bills of the month with the fee breakdown; paid (page 2) or open (page 3).
Step billDetail(const QString& month, bool paid) {
  const QString date = paid ? dayOf(QStringLiteral("cbdatetime")) : QStringLiteral("thismonth");
  return {paid ? s("收租水电") : s("未收费单"),
          s("insert into dzday(fw_id,czy,fw_code,glc,khname,wsfy,zj,rsf,lsf,df,mqf,dsf,qtf,") + kCustom +
              s(",znj,ssje,ysje,thismonth,gz,zjyxq,enddate,jzlx,fwzj_new,js_man,js_date) select sflx_type,"
                "'收租水电★正常结算时间'+iif(isnull(cbdatetime),'',Cstr(cbdatetime)),fw_code,glc,lxr,sum(up_yskye),"
                "sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),") +
              kCustomSums + s(",sum(znj),sum(ssje),sum(ysje),") + date +
              s(",sum(yskye),zjyxq,enddate,jzlx,sum(fwzj_new),js_man,js_date from cb where isover=") +
              (paid ? s("true") : s("false")) + s(" and thismonth=") + db::quote(month) +
              s(" group by sflx_type,enddate,zjyxq,") + date +
              s(",jzlx,js_man,js_date,lxr,glc,fw_code,cbdatetime")};
}

// A kind of document of the month that the roll puts on the lines of its house.
struct RollDocument {
  const char* table;
  const char* tenant;      // the tenant column of the document
  const char* date;        // the date that puts it in the month, copied to `lineDate`
  const char* amount;      // copied to `lineAmount`
  const char* lineDate;    // cb1's date column of this kind; empty while a line holds none
  const char* lineAmount;
  bool anyLineOfHouse;     // without a line of its own tenant, the house's line may take it
};

// A new tenancy stands on the line of its own tenant (his bill), else on a line of its own.
const RollDocument kCheckins = {"client_into", "zkhname", "kdrq", "hj", "xzrq", "xzje", false};
// A refund stands on the line of its own tenant, else on a line of the house that holds no refund
// (the new tenant's line when the one who left has none this month), else on a line of its own.
const RollDocument kCheckouts = {"tf", "lxr", "cldate", "tfje", "tfrq", "tfje", true};

// Puts every document of the month of one kind on exactly one line of cb1, so that each amount is
// counted once however many lines its house has (a change of tenant, two bills of one house).
void placeOnLines(db::Connection& c, const QString& p, const RollDocument& k) {
  const QString table = QString::fromLatin1(k.table), tenant = QString::fromLatin1(k.tenant),
                date = QString::fromLatin1(k.date), amount = QString::fromLatin1(k.amount),
                lineDate = QString::fromLatin1(k.lineDate), lineAmount = QString::fromLatin1(k.lineAmount);
  const QString freeLine = s("SELECT rowid FROM cb1 WHERE fw_code=?1 AND ") + lineDate + s(" IS NULL");
  const QString ofTenant = freeLine + s(" AND lxr=?2 ORDER BY rowid LIMIT 1");
  const QString ofHouse = freeLine + s(" ORDER BY rowid LIMIT 1");
  const QString fill = s("UPDATE cb1 SET %1=(SELECT %3 FROM %5 WHERE rowid=?1),%2=(SELECT %4 FROM %5 WHERE rowid=?1) "
                         "WHERE rowid=?2")
                           .arg(lineDate, lineAmount, date, amount, table);
  const QString own = s("INSERT INTO cb1(lxr,thismonth,fw_code,%1,%2) SELECT %3,?2,fw_code,%4,%5 FROM %6 WHERE rowid=?1")
                          .arg(lineDate, lineAmount, tenant, date, amount, table);
  db::Query docs(&c);
  docs.open(s("select id,fw_code,%1 as tenant from %2 where %3=%4 order by %5,id")
                .arg(tenant, table, monthOf(date), db::quote(p), date));
  for (docs.first(); !docs.eof(); docs.next()) {
    const QVariant id = docs.value(QStringLiteral("id")), house = docs.value(QStringLiteral("fw_code"));
    QVariant line = c.scalarNative(ofTenant, {house, docs.value(QStringLiteral("tenant"))});
    if (line.isNull() && k.anyLineOfHouse) line = c.scalarNative(ofHouse, {house});
    if (line.isNull())
      c.executeNative(own, {id, p});
    else
      c.executeNative(fill, {id, line});
  }
}

}  // namespace

QString MonthText(int year, int month) {
  return QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QString LedgerListSql() { return s("select * from dzday order by glc"); }

RebuildResult BuildReceivedMonth(db::Connection& c, const QString& p) {
  const QString kdrq = monthOf(QStringLiteral("kdrq")), tfdate = monthOf(QStringLiteral("tfdate")),
                day9 = monthOf(QStringLiteral("expand9"));
  const std::vector<Step> steps = {
      {s("清空对帐表"), s("delete * from dzday")},
      {s("入住"), s("insert into dzday(fw_code,glc,khname,ssje,ysje,thismonth) select fw_code,glc,zkhname,sum(hj),"
                   "sum(ysje),") +
                      kdrq + s(" from client_into where ") + inMonth("startdate", p) +
                      s(" group by zkhname,glc,fw_code,") + kdrq},
      {s("退房"), s("insert into dzday(fw_code,khname,glc,ssje,ysje,thismonth) select fw_code,lxr,glc,-sum(tfje),"
                   "-sum(tfje),") +
                      tfdate + s(" from tf where ") + inMonth("tfdate", p) + s(" group by lxr,glc,fw_code,") + tfdate},
      {s("收租水电"), s("insert into dzday(fw_code,khname,glc,ssje,ysje,thismonth) select fw_code,lxr,glc,sum(ssje),"
                       "sum(ysje),thismonth from cb where isover=true and thismonth=") +
                          db::quote(p) + s(" group by lxr,glc,fw_code,thismonth")},
      {s("其他支出"), s("insert into dzday(fw_code,ssje,ysje,thismonth)select name+'/'+expand2,-sum(expand12),"
                       "-sum(expand12),") +
                          day9 + s(" from baseinfo where flag=23 and ") + inMonth("expand9", p) +
                          s(" group by name,expand2,") + day9},
      {s("其他收入"), s("insert into dzday(fw_code,khname,glc,ssje,ysje,thismonth)select code,expand3,expand30,"
                       "sum(expand12),sum(expand12),") +
                          day9 + s(" from baseinfo where flag=8 and ") + inMonth("expand9", p) +
                          s(" group by expand3,code,expand30,") + day9},
      {s("定金"), s("insert into dzday(fw_code,glc,khname,ssje,ysje,thismonth)select code,expand30,name,"
                   "sum(expand12),sum(expand12),") +
                      day9 + s(" from baseinfo where flag=29 and ") + inMonth("expand9", p) +
                      s(" group by code,name,expand30,") + day9},
      {s("中途补费"), s("insert into dzday(fw_code,khname,glc,ssje,ysje,thismonth) select code,khname,glc,sum(hj),"
                       "sum(hj),") +
                          day9 + s(" from bfy where ") + inMonth("expand9", p) + s(" group by khname,glc,code,") + day9},
  };
  return {runAll(c, steps)};
}

QString UnreceivedMonthSql(const QString& p) {
  return s("select glc,thismonth,fw_code,lxr,sum(ysje) as je from cb where isover=false and thismonth=") +
         db::quote(p) + s(" group by glc,thismonth,fw_code,lxr,bm_id order by bm_id");
}

RebuildResult BuildReceivedDetail(db::Connection& c, const QString& p) {
  const QString kdrq = dayOf(QStringLiteral("kdrq")), tfdate = dayOf(QStringLiteral("tfdate")),
                day9 = dayOf(QStringLiteral("expand9"));
  const std::vector<Step> steps = {
      {s("清空对帐表"), s("delete * from dzday")},
      {s("入住"),
       s("insert into dzday(fw_id,czy,fw_code,glc,khname,cqgf,yj,zj,dsf,qtf,") + kCustom +
           s(",ssje,ysje,czf,gz,thismonth,zjyxq,enddate,jzlx,fwzj_new,js_man,js_date) select sflx_type,") +
           kind("入住★", "memo") + s(",fw_code,glc,zkhname,sum(sbyj),sum(sbyj),sum(yjfy),sum(rzds),sum(rzqt),") +
           kCustomSums + s(",sum(hj),sum(ysje),sum(czje),sum(yskye),") + kdrq +
           s(",zjyxq_zx,enddate,jzlx_old,sum(fwzj),js_man,js_date from client_into where ") + inMonth("startdate", p) +
           s(" group by sflx_type,enddate,zjyxq_zx,jzlx_old,js_man,js_date,memo,zkhname,glc,fw_code,") + kdrq},
      {s("退房"),
       s("insert into dzday(fw_id,czy,fw_code,glc,khname,cqgf,wyj,lsf,rsf,df,mqf,zj,dsf,qtf,") + kCustom +
           s(",yj,ssje,ysje,thismonth,wsfy,js_man,js_date) select sflx_type,") + kind("退房★", "memo") +
           s(",fw_code,glc,lxr,-sum(yj),sum(wyj),sum(lsfy),sum(rsfy),sum(ydfy),sum(mqfy),sum(thfz),sum(dsf),sum(swf),") +
           kCustomSums + s(",0,-sum(tfje),-sum(tfje),") + tfdate + s(",sum(yskye),js_man,js_date from tf where ") +
           inMonth("tfdate", p) + s(" group by sflx_type,memo,js_man,js_date,lxr,glc,fw_code,") + tfdate},
      billDetail(p, true),
      {s("其他支出"), s("insert into dzday(fw_code,czy,wh,ssje,ysje,thismonth,js_man,js_date) select "
                       "name+'/'+expand2,") +
                          kind("其他支出★", "expand20") + s(",sum(expand12),-sum(expand12),-sum(expand12),") + day9 +
                          s(",js_man,js_date from baseinfo where flag=23 and ") + inMonth("expand9", p) +
                          s(" group by js_man,js_date,expand20,name,expand2,") + day9},
      {s("其他收入"), s("insert into dzday(fw_code,czy,khname,glc,pcf,ssje,ysje,thismonth,js_man,js_date) select code,") +
                          kind("其他收入★", "expand20") + s(",expand3,expand30,sum(expand12),sum(expand12),sum(expand12),") +
                          day9 + s(",js_man,js_date from baseinfo where flag=8 and ") + inMonth("expand9", p) +
                          s(" group by js_man,js_date,expand20,expand3,code,expand30,") + day9},
      {s("定金"), s("insert into dzday(fw_code,czy,glc,khname,dj,ssje,ysje,thismonth,js_man,js_date) select code,") +
                      kind("定金★", "expand20") + s(",expand30,name,sum(expand12),sum(expand12),sum(expand12),") + day9 +
                      s(",js_man,js_date from baseinfo where flag=29 and ") + inMonth("expand9", p) +
                      s(" group by js_man,js_date,expand20,code,name,expand30,") + day9},
      {s("中途补费"),
       s("insert into dzday(fw_id,fw_code,czy,khname,glc,zj,cqgf,rsf,lsf,df,mqf,dsf,qtf,") + kCustom +
           s(",znj,ssje,ysje,wsfy,gz,thismonth,js_man,js_date) select sflx_type,code,") + kind("中途补费★", "expand20") +
           s(",khname,glc,sum(fwzj),sum(yj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),") + kCustomSums +
           s(",sum(znj),sum(hj),sum(hj),sum(up_yskye),sum(yskye),") + day9 + s(",js_man,js_date from bfy where ") +
           inMonth("expand9", p) + s(" group by sflx_type,js_man,js_date,expand20,khname,glc,code,") + day9},
  };
  return {runAll(c, steps)};
}

RebuildResult BuildUnreceivedDetail(db::Connection& c, const QString& p) {
  return {runAll(c, {{s("清空对帐表"), s("delete * from dzday")}, billDetail(p, false)})};
}

RollResult BuildMonthlyRoll(db::Connection& c, const QString& p, const std::function<void(int, int)>& progress) {
  const QString columns = s(
      "insert into cb1(lxr,thismonth,fw_code,ysje,fwzj,rsfy,lsfy,ydfy,mqfy,dsf,swf,field1,field2,field3,field4,"
      "field5,field6,znj,ssje,rs1,rs2,rsyl,ls1,ls2,lsyl,db1,db2,dbyl,mq1,mq2,mqyl) select lxr,thismonth,fw_code,"
      "ysje,fwzj,rsfy,lsfy,ydfy,mqfy,dsf,swf,field1,field2,field3,field4,field5,field6,znj,");
  const QString readings = s(",uprs,rs,rsyl,upls,ls,lsyl,upydl,df,ydl,upmqyl,mq,mqyl from cb where ");
  const QString pq = db::quote(p);
  const std::vector<Step> steps = {
      {s("清空统计表"), s("delete * from cb1")},
      {s("已收费单"), columns + s("ssje") + readings + s("isover=true and thismonth=") + pq},
      {s("未收费单"), columns + s("0") + readings + s("isover=false and thismonth=") + pq},
      // Check-ins by the month of payment, check-outs by the month of settling: each on one line.
      {s("本月入住"), {}, [&] { placeOnLines(c, p, kCheckins); }},
      {s("本月退房"), {}, [&] { placeOnLines(c, p, kCheckouts); }},
      {s("空置房"), s("insert into cb1(thismonth,fw_code,lxr) select ") + pq +
                        s(",code,'' from baseinfo where flag=4 and code not in (select fw_code from cb1 where fw_code "
                          "is not null)")},
  };
  RollResult result;
  result.failed = runAll(c, steps, progress);
  if (!result.ok()) return result;
  db::Query q(&c);
  q.open(s("select code,expand1 from baseinfo where flag=4 order by bm_id"));
  for (q.first(); !q.eof(); q.next()) {
    bool number = false;
    q.asString(QStringLiteral("expand1")).trimmed().toDouble(&number);
    if (!number) result.badArea << q.asString(QStringLiteral("code"));
  }
  return result;
}

QString MonthlyRollSql() {
  // An area that is empty or no number counts as 0 instead of failing the whole list; it stands
  // on the house's first line only, so a house with several lines is counted once.
  const QString first = s("a.rowid=(select min(x.rowid) from cb1 x where x.fw_code=a.fw_code)");
  const QString area = s("iif(isnull(CDbl(b.expand1)),0,CDbl(b.expand1))");
  return s("select a.*,b.expand30 as glc,b.expand8,iif(") + first + s(",") + area +
         s(",0) as mj,b.yskye,b.zjyxq as yxq,iif(") + first + s(" and iif(isnull(a.lxr),'',a.lxr)='',") + area +
         s(",0) as mj1 from cb1 a,baseinfo b where a.fw_code=b.code and b.flag=4 order by b.bm_id,a.rowid");
}

}  // namespace home
