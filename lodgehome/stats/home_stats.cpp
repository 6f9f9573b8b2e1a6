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
};

// Runs the steps in one transaction; the first that fails rolls everything back and is named.
QString runAll(db::Connection& c, const std::vector<Step>& steps, const std::function<void(int, int)>& progress = {}) {
  try {
    db::Transaction t(c);
    int done = 0;
    for (const Step& step : steps) {
      try {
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
  const QString kdrq = monthOf(QStringLiteral("kdrq")), cldate = monthOf(QStringLiteral("cldate"));
  const QString pq = db::quote(p);
  // The first check-in of the month (by payment day) of each bill line's house, and the last
  // check-out of the month (by settling day) of each line's house that has no refund yet; the
  // check-out lookup reads the index on tf(fw_code, cldate).
  const QString checkin = s("from client_into i where i.istrue=true and i.fw_code=cb1.fw_code and ") +
                          monthOf(QStringLiteral("i.kdrq")) + s("=") + pq;
  const QString checkout = s("from tf t where t.fw_code=cb1.fw_code and ") + monthOf(QStringLiteral("t.cldate")) +
                           s("=") + pq;
  const QString lastCheckout = checkout + s(" order by t.cldate desc,t.id desc");
  const std::vector<Step> steps = {
      {s("清空统计表"), s("delete * from cb1")},
      {s("已收费单"), columns + s("ssje") + readings + s("isover=true and thismonth=") + pq},
      {s("未收费单"), columns + s("0") + readings + s("isover=false and thismonth=") + pq},
      {s("新租"), s("update cb1 set xzrq=(select top 1 format(kdrq,'yyyy-mm-dd') ") + checkin +
                      s("),xzje=(select top 1 hj ") + checkin + s(") where exists(select 1 ") + checkin + s(")")},
      {s("本月入住"), s("insert into cb1(lxr,thismonth,fw_code,xzrq,xzje) select zkhname,") + kdrq +
                          s(",fw_code,kdrq,hj from client_into where ") + kdrq + s("=") + pq +
                          s(" and fw_code not in (select fw_code from cb where thismonth=") + pq +
                          s(" and fw_code is not null)")},
      {s("本月退房"), s("insert into cb1(lxr,thismonth,fw_code,tfrq,tfje) select lxr,") + cldate +
                          s(",fw_code,cldate,tfje from tf where ") + cldate + s("=") + pq +
                          s(" and fw_code not in (select fw_code from cb1 where fw_code is not null)")},
      // After the bill, check-in and check-out lines are made, so that a house whose tenant
      // changed in the month shows the old tenant's refund on the new tenant's line.
      {s("退房"), s("update cb1 set tfrq=(select top 1 format(cldate,'yyyy-mm-dd') ") + lastCheckout +
                      s("),tfje=(select top 1 tfje ") + lastCheckout + s(") where tfrq is null and exists(select 1 ") +
                      checkout + s(")")},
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
  // An area that is empty or no number counts as 0 instead of failing the whole list.
  const QString area = s("iif(isnull(CDbl(b.expand1)),0,CDbl(b.expand1))");
  return s("select a.*,b.expand30 as glc,b.expand8,") + area + s(" as mj,b.yskye,b.zjyxq as yxq,iif(iif(isnull(a.lxr),'',a.lxr)='',") +
         area + s(",0) as mj1 from cb1 a,baseinfo b where a.fw_code=b.code and b.flag=4 order by b.bm_id");
}

}  // namespace home
