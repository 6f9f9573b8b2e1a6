// lodgehome's monthly statistics and monthly roll against a small year of documents summed by hand.
#include <gtest/gtest.h>

#include "lodgehome/core/home_stats.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// May 2025 with the months around it: bills paid and open, check-ins, check-outs, other expense,
// other income, a booking deposit, an extra fee and a parking fee.
struct HomeStats : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  // Bound to *db, so db must stay declared above it: members are initialised in the order of
  // declaration.
  db::Connection& c = *db;
  // Year and month without a separator, the form in which thismonth is stored in cb.
  const QString may = QStringLiteral("202505");

  void SetUp() override {
    int order = 0;
    // Six houses with bm_id 1 to 6 in the order of their codes. The second value is the area as
    // text; the empty one and "abc" are there for the monthly roll, which must report them instead
    // of failing.
    for (const auto& [code, area] : std::vector<std::pair<const char*, const char*>>{
             {"A#101", "30"}, {"A#102", ""}, {"A#103", "abc"}, {"A#104", "25.5"}, {"A#105", "40"}, {"A#106", "20"}})
      testdata::insertRow(c, "baseinfo", {{"flag", 4}, {"code", code}, {"expand1", area}, {"expand30", u("一处")},
                                          {"bm_id", ++order}});
    // Starts in May, paid in April; starts and paid in May.
    testdata::insertRow(c, "client_into", {{"fw_code", "A#102"}, {"glc", u("一处")}, {"zkhname", u("乙")},
                                           {"startdate", QDate(2025, 5, 1)}, {"kdrq", QDate(2025, 4, 28)},
                                           {"hj", 2500}, {"ysje", 2500}, {"sbyj", 1000}, {"yjfy", 1500}, {"istrue", true}});
    // The memo returns in the received detail behind the star of the kind, as 入住★新签.
    testdata::insertRow(c, "client_into", {{"fw_code", "A#104"}, {"glc", u("一处")}, {"zkhname", u("丁")},
                                           {"startdate", QDate(2025, 5, 10)}, {"kdrq", QDate(2025, 5, 10)},
                                           {"hj", 1800}, {"ysje", 1800}, {"memo", u("新签")}, {"istrue", true}});
    // May's bill of A#101 paid in June; May's bill of A#105 open; April's bill paid in May.
    testdata::insertRow(c, "cb", {{"fw_code", "A#101"}, {"glc", u("一处")}, {"lxr", u("甲")}, {"thismonth", "202505"},
                                  {"isover", true}, {"ysje", 900}, {"ssje", 900}, {"fwzj", 800}, {"ydfy", 100},
                                  {"upydl", 100}, {"df", 150}, {"ydl", 50}, {"cldate", QDate(2025, 6, 3)},
                                  {"cbdatetime", QDate(2025, 5, 31)}, {"bm_id", 1}});
    // With isover false and no ssje this bill belongs to the unreceived pages only; the received
    // totals leave out its 700.
    testdata::insertRow(c, "cb", {{"fw_code", "A#105"}, {"glc", u("一处")}, {"lxr", u("戊")}, {"thismonth", "202505"},
                                  {"isover", false}, {"ysje", 700}, {"fwzj", 700}, {"cbdatetime", QDate(2025, 5, 31)},
                                  {"bm_id", 5}});
    // The payment falls in May but thismonth is April, so its 850 is in none of May's totals:
    // bills are chosen by their own month and not by cldate.
    testdata::insertRow(c, "cb", {{"fw_code", "A#101"}, {"glc", u("一处")}, {"lxr", u("甲")}, {"thismonth", "202504"},
                                  {"isover", true}, {"ysje", 850}, {"ssje", 850}, {"cldate", QDate(2025, 5, 2)},
                                  {"cbdatetime", QDate(2025, 4, 30)}, {"bm_id", 1}});
    // Check-outs: an unbilled house and the billed one in May, one in June.
    testdata::insertRow(c, "tf", {{"fw_code", "A#103"}, {"glc", u("一处")}, {"lxr", u("丙")}, {"tfje", 600},
                                  {"yj", 1000}, {"tfdate", QDate(2025, 5, 20)}, {"cldate", QDate(2025, 5, 20)}});
    // A#101 also has May's bill, so the roll has to bring a bill and a check-out together in one
    // row.
    testdata::insertRow(c, "tf", {{"fw_code", "A#101"}, {"glc", u("一处")}, {"lxr", u("甲")}, {"tfje", 300},
                                  {"tfdate", QDate(2025, 5, 25)}, {"cldate", QDate(2025, 5, 25)}});
    // Dated the first day after May, it tests the upper bound of the month: the 999 must appear
    // nowhere.
    testdata::insertRow(c, "tf", {{"fw_code", "A#106"}, {"lxr", u("己")}, {"tfje", 999},
                                  {"tfdate", QDate(2025, 6, 1)}, {"cldate", QDate(2025, 6, 1)}});
    // The amount is stored as positive 80 and the statistics turn it into -80; name and expand2
    // together form the fw_code 水费/公司.
    testdata::insertRow(c, "baseinfo", {{"flag", 23}, {"name", u("水费")}, {"expand2", u("公司")}, {"expand12", 80},
                                        {"expand9", QDate(2025, 5, 5)}, {"expand20", u("五月水")}});
    testdata::insertRow(c, "baseinfo", {{"flag", 8}, {"code", "A#101"}, {"expand3", u("甲")}, {"expand30", u("一处")},
                                        {"expand12", 60}, {"expand9", QDate(2025, 5, 6)}});
    testdata::insertRow(c, "baseinfo", {{"flag", 29}, {"code", "A#102"}, {"name", u("乙")}, {"expand30", u("一处")},
                                        {"expand12", 300}, {"expand9", QDate(2025, 5, 7)}});
    testdata::insertRow(c, "bfy", {{"code", "A#105"}, {"khname", u("戊")}, {"glc", u("一处")}, {"hj", 50}, {"fwzj", 50},
                                   {"expand9", QDate(2025, 5, 8)}});
    // Parking fees stay out of these statistics.
    testdata::insertRow(c, "cw_sf", {{"cw_code", "P1"}, {"hj", 200}, {"expand9", QDate(2025, 5, 9)}});
  }

  // The statement must name its single text column r, since that is the column read back.
  QStringList lines(const QString& sql) { return testdata::column(c, sql, "r"); }
};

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
  // The sum in the select list is swapped for one text column r that lines() can read. This relies
  // on the exact wording "sum(ysje) as je": if it changes, replace does nothing and the query has
  // no r. A#101's May bill is absent because it is paid.
  EXPECT_EQ(lines(home::UnreceivedMonthSql(may).replace("sum(ysje) as je", "glc+'|'+thismonth+'|'+fw_code+'|'+lxr+'|'+cstr(sum(ysje)) as r")),
            QStringList{u("一处|202505|A#105|戊|700")});
}

TEST_F(HomeStats, ReceivedDetailGivesStarredKindsWithTheFeeBreakdown) {
  ASSERT_TRUE(home::BuildReceivedDetail(c, may).ok());
  // Here thismonth holds a full day. A check-in shows its kdrq, and May's bill shows 20250531 from
  // cbdatetime although it was paid on 3 June.
  EXPECT_EQ(lines("select czy+'|'+thismonth+'|'+cstr(ssje) as r from dzday order by czy,thismonth"),
            (QStringList{u("中途补费★|20250508|50"), u("入住★|20250428|2500"), u("入住★新签|20250510|1800"),
                         u("其他支出★五月水|20250505|-80"), u("其他收入★|20250506|60"), u("定金★|20250507|300"),
                         u("收租水电★正常结算时间2025-05-31|20250531|900"), u("退房★|20250520|-600"),
                         u("退房★|20250525|-300")}));
  EXPECT_EQ(testdata::text(c, "select sum(ssje) from dzday"), "4630");
  // The day picks out A#102's check-in. Both cqgf and yj repeat its sbyj of 1000, and 1500 is left
  // for zj, together the 2500 received.
  EXPECT_EQ(testdata::rowText(c, "select cqgf,yj,zj from dzday where thismonth='20250428'"), "1000/1000/1500");
  // The check-out's yj of 1000 comes back negative in cqgf, while the column yj stays 0.
  EXPECT_EQ(testdata::rowText(c, "select cqgf,yj from dzday where thismonth='20250520'"), "-1000/0");
  // Only ssje carries the minus sign of an expense; wh keeps the amount as it was entered.
  EXPECT_EQ(testdata::rowText(c, "select fw_code,wh from dzday where czy like '其他支出%'"), u("水费/公司/80"));
  EXPECT_EQ(testdata::rowText(c, "select pcf,dj from dzday where czy like '其他收入%'"), "60/0");
  // df shows the bill's ydfy of 100 and not the bill's own df, which is 150; zj is its fwzj.
  EXPECT_EQ(testdata::rowText(c, "select zj,df from dzday where czy like '收租水电%'"), "800/100");
}

TEST_F(HomeStats, UnreceivedDetailHoldsTheOpenBillOfItsMonth) {
  // The open bill keeps its plain month 202505 here, unlike the received detail with its days.
  ASSERT_TRUE(home::BuildUnreceivedDetail(c, may).ok());
  EXPECT_EQ(lines("select fw_code+'|'+thismonth+'|'+cstr(ysje)+'|'+cstr(zj) as r from dzday"),
            QStringList{u("A#105|202505|700|700")});
}

TEST_F(HomeStats, AMonthWithoutActivityGivesEmptyPages) {
  // No document of the fixture touches August 2024; an empty month has to succeed with no lines
  // and must not count as a failure.
  ASSERT_TRUE(home::BuildReceivedMonth(c, "202408").ok());
  EXPECT_EQ(testdata::text(c, "select count(*) from dzday"), "0");
  ASSERT_TRUE(home::BuildReceivedDetail(c, "202408").ok());
  EXPECT_EQ(testdata::text(c, "select count(*) from dzday"), "0");
}

TEST_F(HomeStats, AFailingStatementRollsTheRebuildBackAndIsNamed) {
  ASSERT_TRUE(home::BuildReceivedMonth(c, may).ok());
  // Without bfy the extra-fee statement fails, and the rebuild has to stop there and name that
  // kind.
  c.executeNative("drop table bfy");
  // April is asked for on purpose: had anything of this rebuild stayed, the total would no longer
  // be May's 4630.
  const home::RebuildResult r = home::BuildReceivedMonth(c, "202504");
  EXPECT_TRUE(r.failed.startsWith(u("中途补费"))) << r.failed.toStdString();
  EXPECT_EQ(testdata::text(c, "select sum(ssje) from dzday"), "4630");  // May's lines still there

  // The roll succeeds although bfy is gone, so it does not depend on extra fees. Its own failure
  // is then forced through tf, and May's six rows in cb1 must survive it.
  ASSERT_TRUE(home::BuildMonthlyRoll(c, may).ok());
  c.executeNative("drop table tf");
  EXPECT_TRUE(home::BuildMonthlyRoll(c, "202504").failed.startsWith(u("退房")));
  EXPECT_EQ(testdata::text(c, "select count(*) from cb1 where thismonth='202505'"), "6");
}

TEST_F(HomeStats, MonthlyRollHasEveryHouseOnceWithItsBillCheckinAndCheckout) {
  const home::RollResult r = home::BuildMonthlyRoll(c, may);
  ASSERT_TRUE(r.ok()) << r.failed.toStdString();
  // An area that is not a number does not stop the roll: the house is named here and gets 0 in its
  // row.
  EXPECT_EQ(r.badArea, (QStringList{"A#102", "A#103"}));
  db::Query q(&c);
  q.open(home::MonthlyRollSql());
  QStringList got;
  for (q.first(); !q.eof(); q.next())
    got << QStringList{q.asString("fw_code"), q.asString("lxr"), q.asString("ysje"), q.asString("ssje"),
                       q.asString("xzrq"), q.asString("xzje"), q.asString("tfrq"), q.asString("tfje"),
                       q.asString("mj"), q.asString("mj1"), q.asString("glc")}
               .join('|');
  // A#102 shows no check-in because its kdrq lies in April; the roll goes by that date, whereas
  // the received month takes the same check-in by its start in May. A#105's open bill reads 700
  // with 0 received. A#106 has no activity, and its area of 20 appears in mj1 as well as in mj.
  EXPECT_EQ(got, (QStringList{u("A#101|甲|900|900|||2025-05-25|300|30|0|一处"),
                              u("A#102||||||||0|0|一处"),
                              u("A#103|丙|||||2025-05-20|600|0|0|一处"),
                              u("A#104|丁|||2025-05-10|1800|||25.5|0|一处"),
                              u("A#105|戊|700|0|||||40|0|一处"),
                              u("A#106||||||||20|20|一处")}));
  // The roll renames the bill's figures: db1 is upydl 100, db2 is df 150 and dbyl is ydl 50.
  EXPECT_EQ(testdata::rowText(c, "select db1,db2,dbyl,fwzj,ydfy from cb1 where fw_code='A#101'"), "100/150/50/800/100");
}

TEST_F(HomeStats, TheRollsCheckoutLookupHasItsIndex) {
  // A newly made database has the index from the start; the rest of the test covers an existing
  // file.
  EXPECT_EQ(testdata::text(c, "select count(*) from sqlite_master where name='tf_fw_code'"), "1");
  testdata::SharedFile file;
  file.setup().executeNative("drop index tf_fw_code");
  // Setting the version back makes the file look like an older one, so that the next connection
  // runs the upgrade and has to create the dropped index again.
  file.setup().executeNative("PRAGMA user_version = 5");
  auto again = file.connect();
  EXPECT_EQ(testdata::text(*again, "select count(*) from sqlite_master where name='tf_fw_code'"), "1");
}

}  // namespace
