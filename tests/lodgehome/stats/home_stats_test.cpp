// lodgehome's monthly statistics and monthly roll against a small year of documents summed by hand.
#include <gtest/gtest.h>

#include <QMap>

#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "support/test_data.h"
#include "stats_fixture.h"

namespace {

using testdata::u;

// Gives every test a fresh database holding the May documents. c is bound to *db, so db has to
// stay declared first.
struct HomeStats : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  db::Connection& c = *db;
  const QString may = QStringLiteral("202505");

  void SetUp() override { homestats::AddMayDocuments(c); }

  // Reads the column named r, so each query passed in must alias its joined text "as r".
  QStringList lines(const QString& sql) { return testdata::column(c, sql, "r"); }
};

// Bills are picked by thismonth and not by the day of payment: A#101's May bill paid on 3 June is
// in, and its April bill of 850 paid on 2 May is out. The June refund of 999 and the parking fee
// of 200 stay out as well.
TEST_F(HomeStats, ReceivedMonthSumsEverySourceOfTheMonth) {
  ASSERT_TRUE(home::BuildReceivedMonth(c, may).ok());
  // By hand: check-ins 2500 (dated April, its payment) + 1800, refunds -600 and -300, May's bill
  // 900, other expense -80, other income 60, deposit 300, extra fee 50.
  EXPECT_EQ(lines("select fw_code+'|'+thismonth+'|'+cstr(ssje)+'|'+cstr(ysje) as r from dzday order by fw_code,ssje"),
            (QStringList{u("A#101|202505|-300|-300"), u("A#101|202505|60|60"), u("A#101|202505|900|900"),
                         u("A#102|202505|300|300"), u("A#102|202504|2500|2500"), u("A#103|202505|-600|-600"),
                         u("A#104|202505|1800|1800"), u("A#105|202505|50|50"), u("水费/公司|202505|-80|-80")}));
  // 2500 + 1800 - 600 - 300 + 900 - 80 + 60 + 300 + 50 = 4630.
  EXPECT_EQ(testdata::text(c, "select sum(ssje) from dzday"), "4630");
}

TEST_F(HomeStats, UnreceivedMonthListsTheOpenBills) {
  // The query under test is reused with its sum column swapped for one joined text. The
  // replacement depends on the exact words "sum(ysje) as je"; if the query spells them
  // differently, nothing is replaced and no column r exists.
  EXPECT_EQ(lines(home::UnreceivedMonthSql(may).replace("sum(ysje) as je", "glc+'|'+thismonth+'|'+fw_code+'|'+lxr+'|'+cstr(sum(ysje)) as r")),
            QStringList{u("一处|202505|A#105|戊|700")});
}

// In the detail, thismonth holds a whole day instead of a month, and czy holds the kind, a star
// and the document's remark. The bill stands at 31 May, its cbdatetime, although it was paid on 3
// June.
TEST_F(HomeStats, ReceivedDetailGivesStarredKindsWithTheFeeBreakdown) {
  ASSERT_TRUE(home::BuildReceivedDetail(c, may).ok());
  EXPECT_EQ(lines("select czy+'|'+thismonth+'|'+cstr(ssje) as r from dzday order by czy,thismonth"),
            (QStringList{u("中途补费★|20250508|50"), u("入住★|20250428|2500"), u("入住★新签|20250510|1800"),
                         u("其他支出★五月水|20250505|-80"), u("其他收入★|20250506|60"), u("定金★|20250507|300"),
                         u("收租水电★正常结算时间2025-05-31|20250531|900"), u("退房★|20250520|-600"),
                         u("退房★|20250525|-300")}));
  // The same total as the page by month, so both ways of building dzday must take in the same
  // documents.
  EXPECT_EQ(testdata::text(c, "select sum(ssje) from dzday"), "4630");
  // The check-in's 2500 splits into the 1000 of sbyj and the 1500 of yjfy.
  EXPECT_EQ(testdata::rowText(c, "select cqgf,yj,zj from dzday where thismonth='20250428'"), "1000/1000/1500");
  // The deposit of 1000 recorded with A#103's check-out comes back as a negative cqgf, while yj
  // stays 0.
  EXPECT_EQ(testdata::rowText(c, "select cqgf,yj from dzday where thismonth='20250520'"), "-1000/0");
  // The expense keeps its positive 80 in wh although its ssje is -80. The first slash belongs to
  // the house column's own text, so these are two fields and not three.
  EXPECT_EQ(testdata::rowText(c, "select fw_code,wh from dzday where czy like '其他支出%'"), u("水费/公司/80"));
  EXPECT_EQ(testdata::rowText(c, "select pcf,dj from dzday where czy like '其他收入%'"), "60/0");
  // 800 + 100 make up the bill's 900. The df of this table is 100 and must not be mistaken for the
  // df of the bill, which is 150.
  EXPECT_EQ(testdata::rowText(c, "select zj,df from dzday where czy like '收租水电%'"), "800/100");
}

TEST_F(HomeStats, UnreceivedDetailHoldsTheOpenBillOfItsMonth) {
  ASSERT_TRUE(home::BuildUnreceivedDetail(c, may).ok());
  // Nothing has been paid on this bill, so the whole 700 is owed and all of it is rent.
  EXPECT_EQ(lines("select fw_code+'|'+thismonth+'|'+cstr(ysje)+'|'+cstr(zj) as r from dzday"),
            QStringList{u("A#105|202505|700|700")});
}

// August 2024 lies before every document. The builders must still succeed and leave dzday with no
// rows, not with a row of blanks.
TEST_F(HomeStats, AMonthWithoutActivityGivesEmptyPages) {
  ASSERT_TRUE(home::BuildReceivedMonth(c, "202408").ok());
  EXPECT_EQ(testdata::text(c, "select count(*) from dzday"), "0");
  ASSERT_TRUE(home::BuildReceivedDetail(c, "202408").ok());
  EXPECT_EQ(testdata::text(c, "select count(*) from dzday"), "0");
}

TEST_F(HomeStats, AFailingStatementRollsTheRebuildBackAndIsNamed) {
  // Fills dzday with a known month first, so that a later rollback has something to restore.
  ASSERT_TRUE(home::BuildReceivedMonth(c, may).ok());
  c.executeNative("drop table bfy");
  // A different month is asked for on purpose: a rebuild that cleared the table or stopped halfway
  // would no longer leave May's sum.
  const home::RebuildResult r = home::BuildReceivedMonth(c, "202504");
  // The failure text begins with the name of the step that broke, here the one reading the dropped
  // bfy table.
  EXPECT_TRUE(r.failed.startsWith(u("中途补费"))) << r.failed.toStdString();
  EXPECT_EQ(testdata::text(c, "select sum(ssje) from dzday"), "4630");  // May's lines still there

  // The same check for the roll, which keeps its lines in cb1 and reads the check-outs from tf.
  ASSERT_TRUE(home::BuildMonthlyRoll(c, may).ok());
  c.executeNative("drop table tf");
  EXPECT_TRUE(home::BuildMonthlyRoll(c, "202504").failed.startsWith(u("本月退房")));
  // The six lines of May, one for each house, survive the failed rebuild for April.
  EXPECT_EQ(testdata::text(c, "select count(*) from cb1 where thismonth='202505'"), "6");
}

TEST_F(HomeStats, MonthlyRollHasEveryHouseOnceWithItsBillCheckinAndCheckout) {
  const home::RollResult r = home::BuildMonthlyRoll(c, may);
  ASSERT_TRUE(r.ok()) << r.failed.toStdString();
  // An empty area and "abc" are both reported, in house order. They count as 0 in the roll and do
  // not make it fail.
  EXPECT_EQ(r.badArea, (QStringList{"A#102", "A#103"}));
  db::Query q(&c);
  // The query reads what BuildMonthlyRoll has just left behind, so the build must come first.
  q.open(home::MonthlyRollSql());
  QStringList got;
  for (q.first(); !q.eof(); q.next())
    got << QStringList{q.asString("fw_code"), q.asString("lxr"), q.asString("ysje"), q.asString("ssje"),
                       q.asString("xzrq"), q.asString("xzje"), q.asString("tfrq"), q.asString("tfje"),
                       q.asString("mj"), q.asString("mj1"), q.asString("glc")}
               .join('|');
  // A#102 shows no check-in: its tenancy starts on 1 May but was paid on 28 April, and the roll
  // goes by the payment date, unlike the received statistics. A#101 carries its bill and its
  // refund on one line. A#105 has a received amount of 0, whereas houses without a bill have a
  // blank.
  EXPECT_EQ(got, (QStringList{u("A#101|甲|900|900|||2025-05-25|300|30|0|一处"),
                              u("A#102||||||||0|0|一处"),
                              u("A#103|丙|||||2025-05-20|600|0|0|一处"),
                              u("A#104|丁|||2025-05-10|1800|||25.5|0|一处"),
                              u("A#105|戊|700|0|||||40|0|一处"),
                              u("A#106||||||||20|20|一处")}));
  // The readings and the usage come from the bill's upydl, df and ydl: 150 - 100 = 50.
  EXPECT_EQ(testdata::rowText(c, "select db1,db2,dbyl,fwzj,ydfy from cb1 where fw_code='A#101'"), "100/150/50/800/100");
}

// A house whose tenant left in the month and whose next tenant came in the same month: the
// refund of the one who left stands on the house's line whatever made that line.
TEST(HomeRoll, TheRefundOfAHouseThatChangedTenantStandsOnItsLine) {
  struct Case {
    const char* name;
    bool billed;        // May's bill of the new tenant
    bool newTenant;     // 李四 came in on 2024-05-25
    QStringList lines;  // lxr|xzrq|xzje|tfrq|tfje|ysje
  };
  // ysje is the last field, so a line ending in a bar has no bill. In the third case the line can
  // come only from the check-out, and it takes the name of the tenant who left.
  const std::vector<Case> cases = {
      {"new tenant, no bill", false, true, {u("李四|2024-05-25|2300|2024-05-20|1000|")}},
      {"new tenant and his bill", true, true, {u("李四|2024-05-25|2300|2024-05-20|1000|500")}},
      {"left, nobody came", false, false, {u("张三|||2024-05-20|1000|")}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets its own database, so no line of an earlier case can be counted in a later
    // one.
    auto db = testdata::freshDb();
    db::Connection& c = *db;
    testdata::insertRow(c, "baseinfo", {{"flag", 4}, {"code", "B#201"}, {"expand1", "30"}, {"bm_id", 1}});
    // The old tenant's check-in is of April and no longer current, so it must add neither a line
    // nor an amount to May.
    testdata::insertRow(c, "client_into", {{"fw_code", "B#201"}, {"zkhname", u("张三")},
                                           {"startdate", QDate(2024, 4, 1)}, {"kdrq", QDate(2024, 4, 1)},
                                           {"hj", 1800}, {"istrue", false}});
    testdata::insertRow(c, "tf", {{"fw_code", "B#201"}, {"lxr", u("张三")}, {"tfje", 1000},
                                  {"tfdate", QDate(2024, 5, 20)}, {"cldate", QDate(2024, 5, 20)}});
    if (k.newTenant)
      testdata::insertRow(c, "client_into", {{"fw_code", "B#201"}, {"zkhname", u("李四")},
                                             {"startdate", QDate(2024, 5, 25)}, {"kdrq", QDate(2024, 5, 25)},
                                             {"hj", 2300}, {"istrue", true}});
    if (k.billed)
      testdata::insertRow(c, "cb", {{"fw_code", "B#201"}, {"lxr", u("李四")}, {"thismonth", "202405"},
                                    {"isover", false}, {"ysje", 500}, {"fwzj", 500}});
    const home::RollResult r = home::BuildMonthlyRoll(c, QStringLiteral("202405"));
    ASSERT_TRUE(r.ok()) << r.failed.toStdString();
    // Dates and amounts may be null, and one null would make the whole joined text null. They are
    // therefore turned into empty text first; lxr needs no such care, as each expected line has a
    // tenant.
    EXPECT_EQ(testdata::column(c, "select lxr+'|'+iif(isnull(xzrq),'',format(xzrq,'yyyy-mm-dd'))+'|'+"
                                  "iif(isnull(xzje),'',cstr(xzje))+'|'+iif(isnull(tfrq),'',format(tfrq,'yyyy-mm-dd'))+'|'+"
                                  "iif(isnull(tfje),'',cstr(tfje))+'|'+iif(isnull(ysje),'',cstr(ysje)) as r from cb1",
                               "r"),
              k.lines);
  }
}

// Two check-outs of one house in a month without bill or check-in: each keeps its own line and
// refund; the roll does not copy one refund over the other.
TEST(HomeRoll, TwoCheckoutsOfOneHouseKeepTheirOwnRefunds) {
  auto db = testdata::freshDb();
  db::Connection& c = *db;
  testdata::insertRow(c, "baseinfo", {{"flag", 4}, {"code", "B#201"}, {"bm_id", 1}});
  // Only cldate is set on these two check-outs, and that is enough to place them in May.
  testdata::insertRow(c, "tf", {{"fw_code", "B#201"}, {"lxr", u("张三")}, {"tfje", 1000},
                                {"cldate", QDate(2024, 5, 3)}});
  testdata::insertRow(c, "tf", {{"fw_code", "B#201"}, {"lxr", u("李四")}, {"tfje", 400},
                                {"cldate", QDate(2024, 5, 28)}});
  ASSERT_TRUE(home::BuildMonthlyRoll(c, QStringLiteral("202405")).ok());
  // Sorted by amount, so 400 comes before 1000. Had one refund been copied over the other, both
  // lines would show the same amount.
  EXPECT_EQ(testdata::column(c, "select lxr+'|'+cstr(tfje) as r from cb1 order by tfje", "r"),
            (QStringList{u("李四|400"), u("张三|1000")}));
}

// A house let by the day to 钱七 (1 May, paid 1100, left 4 May with 670 back) and let again to
// 李四 (20 May, paid 2000), beside a house with nothing in May: each check-in and each refund
// stands on one line of its own tenant, and the roll's totals are those of the documents.
TEST(HomeRoll, AChangeOfTenantCountsEveryDocumentAndAreaOnce) {
  // Each case lists the expected lines and also their column totals, so that an amount or area
  // standing on two lines shows up in the sum even where a line looks plausible by itself.
  struct Case {
    const char* name;
    bool oldBill, newBill;  // 钱七's bill read on 3 May (200), 李四's on 31 May (1100), both paid
    QStringList lines;      // fw_code|lxr|ysje|ssje|xzje|tfje|mj|mj1
    const char* totals;     // xzje|tfje|ssje|mj|mj1
  };
  // The house's area of 30 stands on its first line and the second line has 0, so the total is 30
  // + 20 = 50. Check-ins add up to 1100 + 2000 = 3100, and with both bills the received total is
  // 200 + 1100 = 1300.
  const std::vector<Case> cases = {
      {"no bill", false, false,
       {u("A#101|钱七|||1100|670|30|0"), u("A#101|李四|||2000||0|0"), u("A#102||||||20|20")},
       "3100|670|0|50|20"},
      {"both bills", true, true,
       {u("A#101|钱七|200|200|1100|670|30|0"), u("A#101|李四|1100|1100|2000||0|0"), u("A#102||||||20|20")},
       "3100|670|1300|50|20"},
      {"the old tenant's bill only", true, false,
       {u("A#101|钱七|200|200|1100|670|30|0"), u("A#101|李四|||2000||0|0"), u("A#102||||||20|20")},
       "3100|670|200|50|20"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto db = testdata::freshDb();
    db::Connection& c = *db;
    testdata::insertRow(c, "baseinfo", {{"flag", 4}, {"code", "A#101"}, {"expand1", "30"}, {"bm_id", 1}});
    testdata::insertRow(c, "baseinfo", {{"flag", 4}, {"code", "A#102"}, {"expand1", "20"}, {"bm_id", 2}});
    // The first tenant arrives and leaves within May, so the house has two check-ins and one
    // check-out in the same month.
    testdata::insertRow(c, "client_into", {{"fw_code", "A#101"}, {"zkhname", u("钱七")}, {"startdate", QDate(2025, 5, 1)},
                                           {"kdrq", QDate(2025, 5, 1)}, {"hj", 1100}, {"istrue", false}});
    testdata::insertRow(c, "tf", {{"fw_code", "A#101"}, {"lxr", u("钱七")}, {"tfje", 670},
                                  {"tfdate", QDate(2025, 5, 4)}, {"cldate", QDate(2025, 5, 4)}});
    testdata::insertRow(c, "client_into", {{"fw_code", "A#101"}, {"zkhname", u("李四")}, {"startdate", QDate(2025, 5, 20)},
                                           {"kdrq", QDate(2025, 5, 20)}, {"hj", 2000}, {"istrue", true}});
    // The old bill is dated 3 May, before the next tenant arrives, and must stay on 钱七's line.
    if (k.oldBill)
      testdata::insertRow(c, "cb", {{"fw_code", "A#101"}, {"lxr", u("钱七")}, {"thismonth", "202505"}, {"isover", true},
                                    {"ysje", 200}, {"ssje", 200}, {"cbdatetime", QDate(2025, 5, 3)}});
    if (k.newBill)
      testdata::insertRow(c, "cb", {{"fw_code", "A#101"}, {"lxr", u("李四")}, {"thismonth", "202505"}, {"isover", true},
                                    {"ysje", 1100}, {"ssje", 1100}, {"cbdatetime", QDate(2025, 5, 31)}});
    const home::RollResult r = home::BuildMonthlyRoll(c, QStringLiteral("202505"));
    ASSERT_TRUE(r.ok()) << r.failed.toStdString();
    db::Query q(&c);
    q.open(home::MonthlyRollSql());
    const char* const columns[] = {"ysje", "ssje", "xzje", "tfje", "mj", "mj1"};
    const char* const summed[] = {"xzje", "tfje", "ssje", "mj", "mj1"};
    // A column's sum starts at 0 the first time it is used, because QMap creates missing entries
    // with a zero value.
    QMap<QString, double> sums;
    QStringList got;
    for (q.first(); !q.eof(); q.next()) {
      QStringList line{q.asString("fw_code"), q.asString("lxr")};
      for (const char* col : columns) line << q.asString(col);
      got << line.join('|');
      // A blank field adds nothing here, while asString above keeps it blank. That is how an empty
      // ssje in the lines goes with a total of 0 in the case without bills.
      for (const char* col : summed) sums[col] += q.asFloat(col);
    }
    EXPECT_EQ(got, k.lines);
    QStringList totals;
    // Walks the column array and not the map, which would give the totals in alphabetical order of
    // their names.
    for (const char* col : summed) totals << QString::number(sums[col]);
    EXPECT_EQ(totals.join('|'), QString::fromLatin1(k.totals));
  }
}

// Covers both ways to the index: a fresh database has it, and an existing file that lacks it gets
// it when it is opened.
TEST_F(HomeStats, TheRollsCheckoutLookupHasItsIndex) {
  EXPECT_EQ(testdata::text(c, "select count(*) from sqlite_master where name='tf_fw_code'"), "1");
  testdata::SharedFile file;
  // The index is dropped and the file's user_version, the number SQLite keeps for the application,
  // is set back before the second connection opens. Only that connection can have created the
  // index found below.
  file.setup().executeNative("drop index tf_fw_code");
  file.setup().executeNative("PRAGMA user_version = 5");
  auto again = file.connect();
  EXPECT_EQ(testdata::text(*again, "select count(*) from sqlite_master where name='tf_fw_code'"), "1");
}

}  // namespace
