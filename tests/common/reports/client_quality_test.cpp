#include "common/reports/client_quality.h"

#include <gtest/gtest.h>

#include "common/reports/collection_rate.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"
#include "support/test_support.h"

using testdata::u;

namespace {

TEST(ClientQuality, TheAnalysisMonthIsTheMonthBeforeTodayWithItsFifteenth) {
  const struct {
    QDate today;
    int year, month;
  } cases[] = {
      {QDate(2024, 3, 10), 2024, 2},
      {QDate(2024, 3, 31), 2024, 2},
      {QDate(2024, 1, 1), 2023, 12},
      {QDate(2024, 1, 31), 2023, 12},
      {QDate(2024, 12, 5), 2024, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
    const quality::AnalysisMonth a = quality::AnalysisMonthOf(c.today);
    EXPECT_EQ(a.year, c.year);
    EXPECT_EQ(a.month, c.month);
    EXPECT_EQ(a.reference, QDate(c.year, c.month, 15));
  }
}

// Let houses whose settled bills were paid some days after (positive) or before (negative) the
// start of their rent period; today is 10 March 2024.
class ClientQualityDb : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::setFixed(QDate(2024, 3, 10));
    c = testdata::freshDb();
  }
  void TearDown() override { Clock::reset(); }

  // A let house of the tenant with contract "HT" + room, and one settled bill per payment delay.
  qlonglong let(const char* room, const char* tenant, std::initializer_list<int> delays) {
    testdata::House h;
    h.room = room;
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = QDate(2024, 4, 30);
    h.tenant = u(tenant);
    const qlonglong id = testdata::addHouse(*c, h);
    c->execute(u("update client_into set hth='HT%1' where fw_id=%2").arg(QLatin1String(room)).arg(id));
    QDate start(2023, 10, 1);
    for (int delay : delays) {
      paidBill(id, room, tenant, u("HT") + room, start, start.addDays(delay));
      start = start.addMonths(1);
    }
    return id;
  }
  void paidBill(qlonglong house, const char* room, const char* tenant, const QString& contract, const QDate& start,
                const QVariant& paidOn, bool closed = true) {
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = u("A#") + room;
    b.month = start.toString("yyyyMM");
    b.tenant = u(tenant);
    b.paid = 800;
    b.closed = closed;
    testdata::addBill(*c, b, {{"hth", contract}, {"cb_update", start}, {"zjyxq", start.addMonths(1).addDays(-1)},
                              {"cldate", paidOn}});
  }
  // "name:days,..." of a chart query.
  QString chart(const QString& sql) {
    QStringList out;
    db::Query q(c.get());
    q.open(sql);
    for (q.first(); !q.eof(); q.next()) out << q.asString("khname") + ':' + q.asString("cjts");
    return out.join(',');
  }

  std::unique_ptr<db::Connection> c;
};

TEST_F(ClientQualityDb, RanksTheLatestAndTheEarliestPayersOfTheCurrentContracts) {
  // Twelve late payers, days summed by hand; two tie at 12 and keep display order.
  let("101", "甲", {3, 10});         // 13
  let("102", "乙", {12});            // 12
  let("103", "丙", {6, 6});          // 12
  const qlonglong h104 = let("104", "丁", {5});  // 5, and an open bill paid "late" that does not count
  paidBill(h104, "104", "丁", u("HT104"), QDate(2024, 2, 1), QDate(2024, 3, 3), false);
  const qlonglong h105 = let("105", "戊", {2});  // 2, and 20 of an earlier contract that do not count
  paidBill(h105, "105", "戊", u("HT105-old"), QDate(2023, 1, 1), QDate(2023, 1, 21));
  const qlonglong h106 = let("106", "己", {4});  // 4, and a settled bill without a payment date: 0
  paidBill(h106, "106", "己", u("HT106"), QDate(2024, 2, 1), QVariant());
  let("107", "庚", {11});
  let("108", "辛", {10});
  let("109", "壬", {9});
  let("110", "癸", {8});
  let("111", "子", {7});
  let("112", "丑", {1});
  // Paid on the first day every time: in neither chart.
  let("113", "寅", {0, 0, 0});
  // Paid ahead: 3 days, then 15 (more ahead, so first), then 1.
  let("114", "卯", {-3});
  let("115", "辰", {-10, -5});
  let("116", "巳", {2, -3});
  // A vacant house whose former tenant paid late: vacant lines are never ranked.
  testdata::House vacant;
  vacant.room = "117";
  const qlonglong h117 = testdata::addHouse(*c, vacant);
  paidBill(h117, "117", "午", u("HT117"), QDate(2024, 1, 1), QDate(2024, 2, 20));

  quality::BuildLatePayerTable(*c, Clock::today(), false);

  EXPECT_EQ(chart(quality::WorstClientsSql()), u("甲:13,乙:12,丙:12,庚:11,辛:10,壬:9,癸:8,子:7,丁:5,己:4"));
  EXPECT_EQ(chart(quality::BestClientsSql()), u("辰:15,卯:3,巳:1"));
  EXPECT_EQ(testdata::text(*c, u("select cjts from start_month_yw where fw_code='A#113'")), "0");
  EXPECT_EQ(testdata::text(*c, u("select cjts from start_month_yw where fw_code='A#105'")), "2");
  EXPECT_EQ(testdata::text(*c, u("select count(*) from start_month_yw where fw_code='A#117' and expand10=false")), "1");
}

TEST_F(ClientQualityDb, FewerThanTenOrNoLatePayersAndTheJanuaryRun) {
  let("101", "甲", {4});
  let("102", "乙", {0});
  quality::BuildLatePayerTable(*c, QDate(2024, 1, 20), false);
  EXPECT_EQ(chart(quality::WorstClientsSql()), u("甲:4"));
  EXPECT_EQ(chart(quality::BestClientsSql()), QString());
  // December 2023 is the analysis month: the month codes are those of 2023 (October's bill paid,
  // the rest covered by the rent paid to April 2024; in 2024 October would be unmarked).
  EXPECT_EQ(testdata::text(*c, u("select month10 from start_month_yw where fw_code='A#101'")), "1");
  EXPECT_EQ(testdata::text(*c, u("select month1 from start_month_yw where fw_code='A#101'")), "3");

  c->execute(u("delete * from cb"));
  quality::BuildLatePayerTable(*c, Clock::today(), false);
  EXPECT_EQ(chart(quality::WorstClientsSql()), QString());
}

// Each operator's analysis runs in its own work table and in one transaction: a run on another
// connection leaves this one's lines alone, a failing run leaves the previous lines.
TEST(ClientQualityWorkTable, PrivateToTheConnectionAndRebuiltAtOnce) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  auto first = db::Connection::openOrCreate(file);
  ASSERT_TRUE(first);
  Clock::setFixed(QDate(2024, 3, 10));
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rentPaidTo = QDate(2024, 4, 30);
  testdata::addHouse(*first, h);
  auto second = db::Connection::open(file);
  const auto vacant = [&](const char* room) {
    testdata::House v;
    v.room = room;
    testdata::addHouse(*second, v);
  };
  ASSERT_TRUE(second);

  quality::BuildLatePayerTable(*first, Clock::today(), false);
  EXPECT_EQ(testdata::text(*first, u("select count(*) from start_month_yw")), "1");
  EXPECT_EQ(testdata::text(*second, u("select count(*) from start_month_yw")), "0");

  vacant("102");
  quality::BuildLatePayerTable(*second, Clock::today(), false);
  EXPECT_EQ(testdata::text(*second, u("select count(*) from start_month_yw")), "2");
  EXPECT_EQ(testdata::text(*first, u("select count(*) from start_month_yw")), "1");

  // A check-out table of this connection only that the run cannot read: it fails after the
  // new lines were written, and the previous lines stay.
  second->executeNative(u("create temp table tf(x integer)"));
  vacant("103");
  EXPECT_THROW(quality::BuildLatePayerTable(*second, Clock::today(), false), db::Error);
  EXPECT_EQ(testdata::text(*second, u("select count(*) from start_month_yw")), "2");
  Clock::reset();
}

// The late-day list of a house and client: their settled bills not paid on the first day.
TEST_F(ClientQualityDb, TheLateDayListOfAHouseAndClient) {
  const qlonglong h = let("101", "O'Neil", {3, 0, -2});  // October +3, November 0, December -2
  paidBill(h, "101", "O'Neil", u("HT101"), QDate(2024, 1, 1), QDate(2024, 1, 9), false);  // open
  paidBill(h, "101", "O'Neil", u("HT101"), QDate(2024, 2, 1), QVariant());                 // no date
  paidBill(h, "101", "别人", u("HT101"), QDate(2024, 2, 1), QDate(2024, 2, 6));             // other client
  const struct {
    const char* house;
    const char* client;
    const char* months;
    const char* days;
  } cases[] = {
      {"A#101", "O'Neil", "202310,202312", "3,-2"},
      {"A#101", "别人", "202402", "5"},
      {"A#101", "O'", "", ""},
      {"A#999", "O'Neil", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.client);
    const QString sql = latedays::LateBillsSql(u(k.house), u(k.client));
    EXPECT_EQ(testdata::column(*c, sql, "thismonth").join(','), u(k.months));
    EXPECT_EQ(testdata::column(*c, sql, "ts").join(','), u(k.days));
  }
}

// The month's snapshots: rate and arrears per day; a rate of 0 only leaves the rate chart.
TEST(CollectionRate, PointsOfTheMonthsSnapshots) {
  auto c = testdata::freshDb();
  const struct {
    QDate day;
    QVariant rate, arrears;
  } rows[] = {
      {QDate(2024, 2, 29), 50.0, 900.0},  // the month before
      {QDate(2024, 3, 1), 0.0, 1200.0},
      {QDate(2024, 3, 4), 25.5, 800.0},
      {QDate(2024, 3, 31), 100.0, QVariant()},  // no balance written
      {QDate(2024, 4, 1), 10.0, 50.0},  // the month after
  };
  for (const auto& r : rows)
    c->execute(u("insert into ws_zs(tjrq,wcl,yskye) values(#%1#,%2,%3)")
                   .arg(r.day.toString("yyyy-MM-dd"), r.rate.toString(), r.arrears.isNull() ? u("null") : r.arrears.toString()));
  // A snapshot taken in the evening of the last day still counts in its month.
  c->execute(u("update ws_zs set tjrq=#2024-03-31 18:00:00# where wcl=100"));
  const QDate march(2024, 3, 1);
  EXPECT_EQ(testdata::column(*c, collection::RateSql(march), "Frq").join(','), "4,31");
  EXPECT_EQ(testdata::column(*c, collection::RateSql(march), "wcl").join(','), "25.5,100");
  EXPECT_EQ(testdata::column(*c, collection::ArrearsSql(march), "Frq").join(','), "1,4,31");
  EXPECT_EQ(testdata::column(*c, collection::ArrearsSql(march), "yskye").join(','), "1200,800,0");
  EXPECT_TRUE(testdata::column(*c, collection::ArrearsSql(QDate(2024, 5, 1)), "Frq").isEmpty());
  EXPECT_EQ(collection::Heading(march), u("2024年3月---收费完成率、欠费情况走势图"));
  EXPECT_EQ(collection::Heading(QDate(2024, 11, 20)), u("2024年11月---收费完成率、欠费情况走势图"));
}

}  // namespace
