/*
 * Pins down the SQL that TDM::BuildSql produces for each numbered kind. Some tests compare whole
 * statements, since the text itself is the contract; others check quoting, number checks and the
 * dialect flag; the rest run the statements on the fixture's database and compare the rows. The
 * expected values depend on the fixture's state: the clock stands at 2024-03-15 09:30:00 and the
 * operator is 王五, so a test that moves the clock has to put it back.
 */
#include <set>

#include "dm_fixture.h"
#include "common/engine/sqlbuilder.h"

namespace {

// The numbers BuildSql knows, with gaps. A kind added to or removed from BuildSql must be changed
// here too, or the test of unknown numbers fails; the loops over this table also rely on it being
// complete.
const int kKinds[] = {1,  2,  3,  4,  5,  7,  8,  12, 13, 18, 19, 20, 22, 23, 24, 25, 26, 27,
                      28, 29, 30, 31, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 45, 47, 49, 50,
                      51, 55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 66, 67, 68, 69, 70};

using SqlBuilder = DataModuleTest;

// The text passed in is deliberately not empty: a kind that left its output untouched would return
// this seed instead of its own statement or the empty text.
QString built(TDM& dm, int kind, const QString& p1 = {}, const QString& p2 = {}) {
  QString s = "select * from tf";
  dm.BuildSql(kind, p1, p2, true, s);
  return s;
}

TEST_F(SqlBuilder, NumbersThatAreNoKindGiveTheEmptyText) {
  const std::set<int> kinds(std::begin(kKinds), std::end(kKinds));
  // Covers negative numbers, 0, the gaps between kinds and a few numbers past the last one.
  for (int kind = -2; kind <= 75; ++kind)
    EXPECT_EQ(built(dm, kind, "1", "2").isEmpty(), !kinds.count(kind)) << kind;
}

// The statements of the bill kinds, whole: the print columns, the periods, the operator and time.
TEST_F(SqlBuilder, BillKindsText) {
  // Both period columns come out blank for bills with a negative fwzj; otherwise they join two
  // dates with 至.
  const QString periods =
      "iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,"
      "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq";
  const QString printer = ",'王五' as kdr,'2024-03-15 09:30:00' as kdrq ";
  EXPECT_EQ(built(dm, 20, "8"), "select c.expand20 as cmemo,a.*," + periods + printer +
                                    "from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = 8");
  EXPECT_EQ(built(dm, 22), "select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*," + periods + printer +
                               "from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and "
                               "a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id");
  EXPECT_EQ(built(dm, 23), "select a.*," + periods + " from cb a where a.isover=false and a.iscb=true");
  EXPECT_EQ(built(dm, 24, "8"),
            "select a.cb_year as nf,a.cb_month as yf,c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,"
            "c.bl1,c.bl2,c.bl3,c.bl4,a.*," + periods + printer +
                "from cb a,client_into b,baseinfo c where a.fw_id=b.fw_id and b.istrue=true and c.flag=4 and "
                "a.fw_id=c.id and a.id = 8");
  EXPECT_EQ(built(dm, 13, "5"), "select * from cb where isover = false and fw_id =5");
  EXPECT_EQ(built(dm, 26, "202401", "202403"),
            "select * from cb where isover=true and thismonth>=202401 and thismonth<=202403 order by thismonth");
  // This kind gets no parameter: the month comes from the clock, which stands in March 2024.
  EXPECT_EQ(built(dm, 40), "select * from cb where isover=false and thismonth='202403'");
}

// The statements of the tenancy kinds, whole.
TEST_F(SqlBuilder, TenancyKindsText) {
  // Year plus zero-padded month, so a start date of 2024-03-15 becomes 202403. The padding keeps
  // the values six digits long, which the range comparisons on months depend on.
  const QString m = "Cstr(year(startdate))+Cstr(iif(cint(month(startdate))<10,'0'+cstr(month(startdate)),"
                    "cstr(month(startdate))))";
  const struct {
    int kind;
    const char* p1;
    QString text;
  } cases[] = {
      {1, "", "select a.*,b.ckzj,(a.fwzj-b.ckzj) as zjc from client_into a,baseinfo b where a.istrue = true and "
              "b.flag=4 and a.fw_id=b.id and a.fwzj<>b.ckzj"},
      {2, "202403", "select * from client_into where istrue = true and " + m + "=202403 order by bm_id"},
      {3, "6", "select * from client_into where istrue = true and jzlx_id = 6"},
      {7, "9", "select a.*,b.expand13,b.expand14,b.expand5,b.bl1,b.bl2,b.bl3,b.bl4,b.z1,b.z2,b.z3,b.z4,b.rssh,"
               "b.lssh,b.dbsh,b.mqsh,b.z11,b.z21,b.z31,b.z41,b.zd1,b.zd2,b.zd3,b.zd4,b.zjyxq as yxq,b.yskye as jy,"
               "b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id and a.istrue = true and a.fw_id = 9"},
      {8, "", "select * from client_into where istrue = true and DateDiff(\"M\", '2024-03-15' , zjdzrq)>=0 and "
              "DateDiff(\"M\", '2024-03-15' , zjdzrq)<=1 and iif(isnull(zjdzrq),#2000-01-01#,zjdzrq)<>#2000-01-01#"},
      {12, "9", "update client_into set istrue=false where fw_id = 9"},
      {18, "9", "select a.*,b.expand2,b.expand4,b.name from client_into a,baseinfo b where b.flag=2 and a.kh_id=b.id "
                "and a.istrue=true and a.fw_id = 9"},
      {19, "9", "select a.*,b.expand2,b.expand4,b.name,c.expand1 as mj,c.expand20 as fwmemo,d.code as addr,c.sbsl1,"
                "c.sbsl2,c.sbsl3,c.sbsl4,c.sbsl5,c.sbsl6,c.sbsl7,c.sbsl8,c.sbsl9,c.sbsl10,c.sbsl11,c.sbsl12,c.sbsl13,"
                "c.sbsl14,c.sbsl15,c.sbsl16,c.sbsl17,c.sbsl18,c.sbsl19,c.sbsl20 from client_into a,baseinfo b,"
                "baseinfo c,baseinfo d where c.expand7=d.expand4 and c.flag=4 and a.fw_id=c.id and b.flag=2 and "
                "a.kh_id=b.id and a.istrue=true and a.fw_id = 9"},
      {25, "", "select *,DateDiff(\"M\",startdate,'2024-03-15') as monthnum from client_into where istrue=true"},
      {39, "9", "delete * from client_into where istrue=true and fw_id=9"},
      {42, "9", "select a.jzlx,a.isdsf,a.isswf,a.isls,a.kh_id,a.fwzj,a.jfdate,a.jznum,a.rzds,a.rzqt,b.* from "
                "client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.istrue=true and a.fw_id = 9"},
      {50, "", "select fw_code as code,jzlx,yjfy as je from client_into where istrue=true"},
      {55, "202401", "insert into yb(thismonth,xm,je) select " + m + ",'入住',sum(hj) from client_into where " + m +
                         ">=202401 and " + m + "<=202403 group by " + m},
  };
  // The second parameter is the same for every case, but only kind 55 uses it, as the end of its
  // range of months.
  for (const auto& c : cases) EXPECT_EQ(built(dm, c.kind, c.p1, "202403"), c.text) << c.kind;
  // Kind 41 takes its limit from the settings, not from a parameter, and pastes it in without
  // quotes.
  dm.settings.ContractExpiryDays = "30";
  EXPECT_EQ(built(dm, 41), "select *,DateDiff(\"d\", '2024-03-15' , enddate) as cy from client_into where "
                           "istrue=true and DateDiff(\"d\", '2024-03-15' , enddate) <= 30 order by "
                           "DateDiff(\"d\", '2024-03-15' , enddate)");
}

// Holds for every kind, so callers may pass either value of the flag and compare or store the text
// alike.
TEST_F(SqlBuilder, DialectFlagDoesNotChangeTheText) {
  for (int kind : kKinds) {
    QString access, other;
    dm.BuildSql(kind, "3", "", true, access);
    dm.BuildSql(kind, "3", "", false, other);
    EXPECT_EQ(access, other) << kind;
  }
  QString s;
  dm.BuildSql(4, "17", "", true, s);
  EXPECT_EQ(s, QString("select * from tf where id=17"));
  dm.BuildSql(43, "5", "", false, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag=2 and id=5"));
}

TEST_F(SqlBuilder, OperatorCheckQuotesItsTexts) {
  QString s;
  // An empty second text also matches rows whose expand1 is null, because the statement turns null
  // into '' before comparing.
  dm.BuildSql(5, "admin", "", true, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag = 9 and code = 'admin' and iif(isnull(expand1),'',expand1) =''"));
  // Each quote inside a text is doubled, so a'b becomes 'a''b' and the whole input stays one SQL
  // literal. The second call also shows that s is replaced, not appended to.
  dm.BuildSql(5, "a'b", "x' or '1'='1", true, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag = 9 and code = 'a''b' and "
                       "iif(isnull(expand1),'',expand1) ='x'' or ''1''=''1'"));
}

TEST_F(SqlBuilder, IdsArePastedOnlyWhenTheyAreNumbers) {
  QString s;
  dm.BuildSql(7, "", "", true, s);
  EXPECT_TRUE(s.endsWith("a.fw_id = ")) << s.toStdString();
  // Input that is not purely a number is dropped whole, not cut down to its leading 1, and the
  // statement ends right after the equals sign just as it does for an empty id.
  dm.BuildSql(7, "1 or 1=1", "", true, s);
  EXPECT_TRUE(s.endsWith("a.fw_id = ")) << s.toStdString();
  dm.BuildSql(12, "42", "", true, s);
  EXPECT_EQ(s, QString("update client_into set istrue=false where fw_id = 42"));
  dm.BuildSql(2, "202403", "", true, s);
  EXPECT_TRUE(s.endsWith("=202403 order by bm_id"));
}

TEST_F(SqlBuilder, PrintKindsCarryTheOperatorAndTheTimeOfTheCall) {
  // The quote in the name must be doubled here as well, since the name is pasted into the select
  // list.
  dm.state.OperatorName = "O'Neil";
  for (int kind : {20, 22, 24}) {
    QString first, second;
    dm.BuildSql(kind, "1", "", true, first);
    EXPECT_TRUE(first.contains("'O''Neil' as kdr,'2024-03-15 09:30:00' as kdrq ")) << kind;
    // One second later the text must differ, which shows that the time is read at each call and
    // not kept from the first.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 1)));
    dm.BuildSql(kind, "1", "", true, second);
    EXPECT_NE(first, second);
    // Puts the time back, because the next pass of the loop expects 09:30:00 again.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
  }
}

// Every statement opens (or runs) on the schema.
TEST_F(SqlBuilder, EveryKindRunsOnTheSchema) {
  // Kind 41 needs a number here to form a complete comparison.
  dm.settings.ContractExpiryDays = "60";
  // Kinds whose parameters are dates, and below those that take months as yyyymm; the remaining
  // kinds get an id-like 1 and a plain text, apart from 31, which takes a year.
  const std::set<int> dates{45, 66};
  const std::set<int> months{2, 26, 30, 33, 34, 35, 36, 38, 51, 55, 56, 57, 58, 59, 60, 61, 64, 67, 70};
  for (int kind : kKinds) {
    QString p1 = "1", p2 = "pw";
    if (dates.count(kind)) p1 = "2024-01-01", p2 = "2024-03-31";
    if (months.count(kind)) p1 = "202401", p2 = "202403";
    if (kind == 31) p1 = "2024";
    const QString s = built(dm, kind, p1, p2);
    db::Query q(&conn());
    q.setSql(s);
    // Selects have to be opened; the inserts, updates and deletes among the kinds are executed
    // instead.
    const bool select = s.startsWith("select");
    EXPECT_NO_THROW(select ? q.open() : q.execute()) << kind << ": " << s.toStdString();
  }
}

// The monthly summaries and the day counts, on a few rows.
TEST_F(SqlBuilder, SummariesCountTheRowsOfTheirMonths) {
  // Two current check-ins start in January. The third is not current and starts in April, outside
  // the months asked for below.
  exec("insert into client_into(id, fw_id, fw_code, istrue, startdate, sbyj, yjfy, hj) values(1, 1, 'A', 1, '2024-01-10', 1000, 500, 1500)");
  exec("insert into client_into(id, fw_id, fw_code, istrue, startdate, sbyj, yjfy, hj) values(2, 2, 'B', 1, '2024-01-20', 800, 400, 1200)");
  exec("insert into client_into(id, fw_id, fw_code, istrue, startdate, sbyj, yjfy, hj) values(3, 3, 'C', 0, '2024-04-01', 1, 1, 2)");
  exec("insert into cb(id, fw_code, thismonth, cb_year, cb_month, jfdate1, isover, ysje, ssje, znj) "
       "values(1, 'A', '202402', '2024', '3', 20, 0, 300, 0, 0)");  // settles in 5 days
  exec("insert into cb(id, fw_code, thismonth, cb_year, cb_month, jfdate1, isover, ysje, ssje, znj) "
       "values(2, 'B', '202402', '2024', '3', 10, 0, 200, 0, 0)");  // 5 days overdue
  exec("insert into cb(id, fw_code, thismonth, cb_year, cb_month, jfdate1, isover, ysje, ssje, znj, cldate) "
       "values(3, 'A', '202401', '2024', '1', 10, 1, 250, 250, 3, '2024-01-12')");
  exec("insert into baseinfo(id, flag, expand9, expand12) values(50, 23, '2024-02-03', 40)");
  exec("insert into baseinfo(id, flag, expand9, expand12) values(51, 23, '2024-02-28', 2.5)");
  exec("insert into gz(thismonth, je) values('202401', 10)");
  exec("insert into gz(thismonth, je) values('202402', 20)");
  auto run = [&](int kind, const QString& p1 = {}, const QString& p2 = {}) { exec(built(dm, kind, p1, p2)); };
  // Returns each row as its cells joined by |, where a null cell is empty, so a whole result can
  // be compared as one list.
  auto rows = [&](const QString& sql) {
    db::Query q(&conn());
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
      QStringList cells;
      for (int i = 0; i < q.fieldCount(); ++i) cells << q.asString(q.fieldName(i));
      out << cells.join('|');
    }
    return out;
  };

  run(33, "202401", "202403");
  // Two check-ins in January: sbyj adds up to 1000 + 800 and yjfy to 500 + 400.
  EXPECT_EQ(rows("select thismonth,xm,sl,yj,zj from mon"), QStringList{"202401|入住|2|1800|900"});
  // These four statements all add to yb and are read back together.
  run(55, "202401", "202403");
  run(61, "202401", "202412");
  run(62);
  run(67, "202401", "202412");
  // 入住 is hj 1500 + 1200, 支出 the two flag 23 amounts 40 + 2.5, and 欠费 the unpaid bills 300 + 200.
  // 收费 is the paid bill's 250 without its znj of 3.
  EXPECT_EQ(rows("select thismonth,xm,je from yb order by xm,thismonth"),
            (QStringList{"202401|入住|2700", "202402|支出|42.5", "202401|收费|250", "202402|欠费|500"}));

  run(51, "202401");
  // Only the row of the month given, 202401, is deleted.
  EXPECT_EQ(rows("select thismonth from gz"), QStringList{"202402"});

  // Bill 1 is due on 2024-03-20, five days after the fixed date. Bill 2 was due on 2024-03-10, and
  // kind 65 counts the other way, so its five days overdue are positive too.
  EXPECT_EQ(rows("select id,ts from (" + built(dm, 49) + ")"), QStringList{"1|5"});
  EXPECT_EQ(rows("select id,ts from (" + built(dm, 65) + ")"), QStringList{"2|5"});
  EXPECT_EQ(rows(built(dm, 45, "2024-01-31", "2024-03-01")), QStringList{"2"});
  EXPECT_EQ(rows(built(dm, 47)), QStringList{"0"});
  EXPECT_EQ(rows(built(dm, 28)), QStringList{"A|250"});
  EXPECT_EQ(rows(built(dm, 30, "202401", "202403")), QStringList{"202401|250"});
  EXPECT_EQ(rows(built(dm, 29)), QStringList{"||A|1"});
}

TEST_F(SqlBuilder, ContractExpiryListsEndedContractsFirstWithinTheSetting) {
  exec("insert into client_into(id, fw_code, istrue, enddate) values(1, 'A', 1, '2024-04-30')");  // 46 days
  exec("insert into client_into(id, fw_code, istrue, enddate) values(2, 'B', 1, '2024-03-01')");  // ended
  exec("insert into client_into(id, fw_code, istrue, enddate) values(3, 'C', 1, '2024-06-30')");  // 107 days
  exec("insert into client_into(id, fw_code, istrue, enddate) values(4, 'D', 0, '2024-03-20')");  // not current
  // Builds the statement anew on each call, so a changed setting takes effect without any other
  // step.
  auto listed = [&] {
    QString s;
    dm.BuildSql(41, "", "", true, s);
    db::Query q(&conn());
    q.open(s);
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) rows << q.asString("fw_code") + ":" + q.asString("cy");
    return rows;
  };
  dm.settings.ContractExpiryDays = "60";
  // An ended contract has a negative cy, which is below any positive limit and sorts first.
  // Contract A with 46 days is within 60; C with 107 appears only once the limit is 120. D is not
  // current and stays out under both.
  EXPECT_EQ(listed(), (QStringList{"B:-14", "A:46"}));
  dm.settings.ContractExpiryDays = "120";
  EXPECT_EQ(listed(), (QStringList{"B:-14", "A:46", "C:107"}));
}

// Both macros pad with zeros: 2024-03-05 gives 202403 from SqlMonth6 and 20240305 from SqlDate8,
// so comparing the results as text follows the order of the dates.
TEST(SqlBuilderText, DateMacrosOfTheSummary) {
  EXPECT_EQ(SqlMonth6("zjyxq"),
            QString("Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))"));
  EXPECT_EQ(SqlDate8("kdrq"),
            QString("Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+"
                    "Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq))))"));
}

}  // namespace
