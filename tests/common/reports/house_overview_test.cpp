/*
 * Checks the month overview that BuildHouseOverview writes into start_month_yw, together with the
 * date helpers it is used with. The fixture fixes the clock and fills a fresh database with seven
 * houses of March 2024. A test may add or change documents, then builds the overview by due date
 * or by rent collected and reads the table back through line() and field(). The expected amounts
 * follow from the figures in SetUp, so a change to one house there can move the results of several
 * tests.
 */
#include "common/reports/house_overview.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"
#include "tests/support/test_support.h"

using testdata::u;

namespace {

// The day of today is carried into the queried month and cut only where that month is shorter: 31
// March asked for April gives 30 April, while 10 January asked for March stays the 10th. 29
// February needs its own rows because it exists in 2024 but not in 2023.
TEST(HouseOverviewDates, TheQueryDayIsCutToTheMonthsLastDay) {
  const struct {
    int year, month;
    QDate today, expected;
  } cases[] = {
      {2024, 3, QDate(2024, 1, 10), QDate(2024, 3, 10)},
      {2024, 4, QDate(2024, 3, 31), QDate(2024, 4, 30)},
      {2024, 2, QDate(2024, 1, 31), QDate(2024, 2, 29)},
      {2023, 2, QDate(2024, 2, 29), QDate(2023, 2, 28)},
      {2024, 12, QDate(2024, 12, 31), QDate(2024, 12, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
    EXPECT_EQ(overview::QueryDate(c.year, c.month, c.today), c.expected);
  }
  EXPECT_EQ(overview::OneYearBack(QDate(2024, 2, 29)), QDate(2023, 2, 28));
  EXPECT_EQ(overview::OneYearBack(QDate(2024, 3, 31)), QDate(2023, 3, 31));
  // The month is padded to two digits, the same yyyyMM form that the bills carry in their month.
  EXPECT_EQ(overview::MonthText(2024, 3), "202403");
}

// Houses in March 2024, today the 10th:
//   A#101 let, paid until the 20th of the month, no bill yet;
//   A#102 vacant with a booking deposit;
//   A#103 let, its March bill paid until June, and a new check-in in March;
//   A#104 let, paid until January, in arrears with a balance;
//   A#105 vacant, checked out in March with a refund;
//   A#106 checked out and let again in March;
//   B#201 let in building B.
class HouseOverviewDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options name only a year and a month, so the day has to come from the clock. It is fixed
    // before any data is built, because paid-until dates such as 20 March are judged against the
    // 10th.
    Clock::setFixed(QDate(2024, 3, 10));
    c = testdata::freshDb();
    letHouse("101", 800, QDate(2024, 3, 20), QDate(2024, 1, 10), QDate(2024, 1, 31));
    addVacant("102");
    testdata::insertRow(*c, "baseinfo", {{"flag", 29}, {"code", "A#102"}, {"expand12", 300}});
    // The check-in total of 1500 is the prepaid 1000 plus the deposit of 500. The tests look for
    // the sum and both parts.
    const qlonglong h103 = letHouse("103", 1000, QDate(2024, 6, 15), QDate(2024, 3, 5), QDate(2024, 3, 31),
                                    {{"hj", 1500}, {"yjfy", 1000}, {"yj1", 500}});
    testdata::Bill bill;
    bill.houseId = h103;
    bill.houseCode = "A#103";
    bill.tenant = u("钱七");
    bill.paid = 1000;
    bill.closed = true;
    // This bill's tenant differs from the one letHouse gives the house, which lets a test tell
    // from which of the two the name on the line is taken.
    testdata::addBill(*c, bill,
                      {{"hth", "HT103"}, {"cb_update", QDate(2024, 3, 1)}, {"zjyxq", QDate(2024, 6, 15)},
                       {"cldate", QDate(2024, 3, 2)}, {"ydfy", 120}});
    letHouse("104", 700, QDate(2024, 1, 15), QDate(2023, 11, 15), QDate(2023, 12, 14), {}, 50);
    const qlonglong h105 = addVacant("105");
    testdata::addCheckout(*c, h105, "A#105",
                          {{"tfdate", QDate(2024, 3, 8)}, {"tfje", 500}, {"thfz", 200}, {"yj1", 1000}, {"lxr", u("孙八")}});
    const qlonglong h106 = letHouse("106", 900, QDate(2024, 4, 4), QDate(2024, 3, 5), QDate(2024, 4, 4), {{"hj", 2000}});
    // The check-out on 3 March comes before the new tenancy's start on the 5th, so both tenants
    // fall into the same month and the house needs two lines.
    testdata::addCheckout(*c, h106, "A#106",
                          {{"tfdate", QDate(2024, 3, 3)}, {"tfje", 300}, {"lxr", u("王五")}, {"lxdh", "139"}});
    testdata::House b;
    b.building = "B";
    b.room = "201";
    b.state = testdata::HouseState::Let;
    b.rentPaidTo = QDate(2024, 5, 20);
    testdata::addHouse(*c, b);
  }
  // The fixed day is global state; left in place, it would reach tests that run later in the same
  // process.
  void TearDown() override { Clock::reset(); }

  qlonglong letHouse(const char* room, double rent, const QDate& paidTo, const QDate& start, const QDate& prepaidTo,
                     testdata::Values tenancy = {}, double balance = 0) {
    // The building is left at the default of House, and the updates below look for the code "A#" +
    // room. If that default were changed, they would match no row and the contract, dates and
    // phone would silently stay unset.
    testdata::House h;
    h.room = room;
    h.rent = rent;
    h.balance = balance;
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = paidTo;
    h.tenant = u("租客") + room;
    const qlonglong id = testdata::addHouse(*c, h);
    const QString code = QStringLiteral("A#") + room;
    c->execute(QStringLiteral("update client_into set hth='HT%1',startdate=#%2#,zjyxq_zx=#%3#,lxdh='1380%1' where fw_code='%4'")
                   .arg(QLatin1String(room), start.toString("yyyy-MM-dd"), prepaidTo.toString("yyyy-MM-dd"), code));
    // The values go into the statement without quotes, so this parameter takes numbers only; a
    // text or a date would need its own quoting.
    for (const auto& [field, value] : tenancy)
      c->execute(QStringLiteral("update client_into set %1=%2 where fw_code='%3'")
                     .arg(QLatin1String(field), value.toString(), code));
    return id;
  }
  qlonglong addVacant(const char* room) {
    testdata::House h;
    h.room = room;
    return testdata::addHouse(*c, h);
  }

  overview::Options options(bool byRentCollected, const QString& building = QString()) const {
    overview::Options o;
    o.year = 2024;
    o.month = 3;
    o.byRentCollected = byRentCollected;
    o.building = building;
    return o;
  }

  // A line as "state|type|received|due|arrears|prepaid|deposit|month codes".
  QString line(const QString& code) {
    db::Query q(c.get());
    q.open(QStringLiteral("select * from start_month_yw where fw_code=") + db::quote(code));
    // A missing line gets its own text, so that a test can expect the absence of a line and not
    // confuse it with a line of empty fields.
    if (q.isEmpty()) return QStringLiteral("(none)");
    QString months;
    // The twelve month fields are joined without a separator, so position k in the last part of
    // the text is month k.
    for (int k = 1; k <= 12; ++k) months += q.asString(QStringLiteral("month%1").arg(k));
    QStringList parts;
    for (const char* f : {"nbbm", "sflx", "bysf", "byws", "dqqf", "dqys", "dj"}) parts << q.asString(f);
    return parts.join('|') + '|' + months;
  }
  QString field(const QString& code, const char* name) {
    return testdata::text(*c, QStringLiteral("select %1 from start_month_yw where fw_code=").arg(name) + db::quote(code));
  }

  std::unique_ptr<db::Connection> c;
};

TEST_F(HouseOverviewDb, ByDueDateEveryKindOfHouse) {
  overview::BuildHouseOverview(*c, options(false));
  // A#104 shows how arrears add up: two months of 700 plus the carried balance of 50 make 1450.
  // A#103 has two months of 1000 prepaid. A refund counts as negative receipt, so A#105 shows -500
  // and the departed tenant of A#106 shows -300 on a line apart from the new tenant's 2000.
  const struct {
    const char* code;
    const char* expected;
  } rows[] = {
      {"A#101", "未收|未抄表|0|800|0|0|0|233000000000"},
      {"A#102", "空房|收租水电|0|0|0|0|300|000000000000"},
      {"A#103", "已收|收租水电|1000|0|0|2000|0|331111000000"},
      {"A#103(入)", "已收|入住|1500|0|0|0|0|331111000000"},
      {"A#104", "欠费||0|0|1450|0|0|300000000000"},
      {"A#105", "空房|收租水电|-500|0|0|0|0|000000000000"},
      {"A#106", "已收|入住|2000|0|0|0|0|332200000000"},
      {"A#106(退)", "已收|退房|-300|0|0|0|0|332200000000"},
      {"B#201", "已收|入住|0|0|0|800|0|333330000000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(line(u(r.code)), u(r.expected));
  }
  // Seven houses plus the extra check-in line of A#103 and the extra check-out line of A#106. The
  // count catches lines that the table above does not name.
  EXPECT_EQ(testdata::text(*c, "select count(*) from start_month_yw"), "9");
  // The bill's fees, the check-in's deposits, the check-out's kept rent and refunded deposit.
  EXPECT_EQ(field("A#103", "ydfy"), "120");
  // The name is the one on the bill, not the one letHouse stored for the house.
  EXPECT_EQ(field("A#103", "khname"), u("钱七"));
  EXPECT_EQ(field(u("A#103(入)"), "yj1"), "500");
  EXPECT_EQ(field(u("A#103(入)"), "fwzj"), "1000");
  // The check-in line ends with its own prepaid period on 31 March, although the bill of the same
  // house runs until 15 June.
  EXPECT_EQ(field(u("A#103(入)"), "zjyxq"), "2024-03-31");
  EXPECT_EQ(field("A#105", "fwzj"), "200");
  // The deposit is negative because it was given back, while the kept amount of 200 above stays
  // positive.
  EXPECT_EQ(field("A#105", "yj1"), "-1000");
  EXPECT_EQ(field(u("A#106(退)"), "khname"), u("王五"));
  // Each line of A#106 carries the phone of its own tenant: 139 from the check-out, 1380106 from
  // the running contract.
  EXPECT_EQ(field(u("A#106(退)"), "mj1"), "139");
  EXPECT_EQ(field("A#106", "mj1"), "1380106");
  // The let lines' order and state among the vacant ones.
  EXPECT_EQ(testdata::column(*c, overview::OverviewListSql(), "fw_code").first(), "A#101");
}

TEST_F(HouseOverviewDb, ByRentCollectedPrepaidRentCountsWholeMonthsAndCheckinsByTheirPrepaidPeriod) {
  overview::BuildHouseOverview(*c, options(true));
  // The same houses differ from the view by due date. A#101 no longer has 800 due, and A#103 has
  // three months of 1000 prepaid instead of two. Its check-in period ends on 31 March, so the 1500
  // stands on the house's own line and the extra line is gone. The period of A#106 ends on 4
  // April, so its 2000 is not received in March and 900 appears as prepaid.
  const struct {
    const char* code;
    const char* expected;
  } rows[] = {
      {"A#101", "已收|入住|0|0|0|0|0|233000000000"},
      {"A#103", "已收|入住|1500|0|0|3000|0|331111000000"},
      {"A#103(入)", "(none)"},
      {"A#104", "欠费||0|0|1450|0|0|300000000000"},
      {"A#105", "空房|收租水电|-500|0|0|0|0|000000000000"},
      {"A#106", "已收|入住|0|0|0|900|0|332200000000"},
      {"A#106(退)", "已收|退房|-300|0|0|0|0|332200000000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(line(u(r.code)), u(r.expected));
  }
}

TEST_F(HouseOverviewDb, ByRentCollectedTheMonthsReceiptIsTheBillPaidUntilIntoIt) {
  // A#101's March bill, paid until the 20th, is the month's receipt; A#103's April-ending bill
  // is its open receivable of the next month.
  testdata::Bill paid;
  paid.houseCode = "A#101";
  // The bill is of February; what brings it into March is its paid-until date of the 20th.
  paid.month = "202402";
  paid.paid = 830;
  paid.closed = true;
  testdata::addBill(*c, paid, {{"zjyxq", QDate(2024, 3, 20)}, {"hth", "HT101"}, {"ydfy", 30}});
  overview::BuildHouseOverview(*c, options(true));
  EXPECT_EQ(line("A#101"), u("已收|收租水电|830|0|0|0|0|233000000000"));
  EXPECT_EQ(field("A#101", "ydfy"), "30");
}

TEST_F(HouseOverviewDb, AVacantHouseShowsTheBillsPaidUntilIntoTheMonth) {
  // A#102 (vacant) has a bill paid until March; the same kind of bill of the let A#101 stays on
  // A#101's own line.
  testdata::Bill vacant;
  vacant.houseCode = "A#102";
  vacant.month = "202402";
  vacant.paid = 150;
  vacant.closed = true;
  testdata::addBill(*c, vacant, {{"zjyxq", QDate(2024, 3, 12)}, {"fwzj", 100}, {"dsf", 20}});
  // The copy differs only in its house. If bills were not kept apart by house, A#102 would show
  // 300 received instead of 150.
  testdata::Bill let = vacant;
  let.houseCode = "A#101";
  testdata::addBill(*c, let, {{"zjyxq", QDate(2024, 3, 12)}, {"fwzj", 100}, {"dsf", 20}});
  overview::BuildHouseOverview(*c, options(false));
  EXPECT_EQ(line("A#102"), u("空房|收租水电|150|0|0|0|300|000000000000"));
  EXPECT_EQ(field("A#102", "fwzj"), "100");
  EXPECT_EQ(field("A#102", "dsf"), "20");
  EXPECT_EQ(line("A#105"), u("空房|收租水电|-500|0|0|0|0|000000000000"));
}

TEST_F(HouseOverviewDb, AVacantHouseShowsEveryCheckoutOfTheMonth) {
  // Two tenants of A#105 left in March: its line gives back both refunds and both deposits, not
  // the first tenant's alone.
  const qlonglong h105 = c->scalar(QStringLiteral("select id from baseinfo where flag=4 and code='A#105'")).toLongLong();
  testdata::addCheckout(*c, h105, "A#105",
                        {{"tfdate", QDate(2024, 3, 8)}, {"tfje", 250.5}, {"thfz", 100}, {"yj1", 300}, {"lxr", u("王芳")}});
  overview::BuildHouseOverview(*c, options(false));
  // The refunds add up to 500 + 250.5 = 750.5, the kept amounts to 200 + 100 = 300 and the
  // deposits to 1000 + 300 = 1300.
  EXPECT_EQ(line("A#105"), u("空房|收租水电|-750.5|0|0|0|0|000000000000"));
  EXPECT_EQ(field("A#105", "fwzj"), "300");
  EXPECT_EQ(field("A#105", "yj1"), "-1300");
}

TEST_F(HouseOverviewDb, TheBuildingBoxNarrowsTheHouses) {
  const struct {
    const char* building;
    // Blanks alone count as no filter. The apostrophe must reach the query as plain text and match
    // no house, rather than end the string early. The cases share one database, so each count also
    // relies on the build clearing the lines of the case before.
    int lines;
  } cases[] = {{"B", 1}, {"  ", 9}, {"", 9}, {"Z", 0}, {"O'", 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.building);
    overview::BuildHouseOverview(*c, options(false, u(k.building)));
    EXPECT_EQ(testdata::text(*c, "select count(*) from start_month_yw"), QString::number(k.lines));
  }
}

TEST_F(HouseOverviewDb, ALetHouseWithItsRentClearedKeepsItsBalanceInItsArrears) {
  // A#104 is two months behind with 50 carried; A#103 has prepaid months. Without a rent the
  // months count nothing, and the balance is still owed.
  c->execute("update baseinfo set expand5=null where flag=4 and code in ('A#103','A#104')");
  for (const bool byRentCollected : {false, true}) {
    SCOPED_TRACE(byRentCollected ? "by rent collected" : "by due date");
    overview::BuildHouseOverview(*c, options(byRentCollected));
    EXPECT_EQ(field("A#104", "dqqf"), "50");
    EXPECT_EQ(field("A#103", "dqys"), "0");
  }
}

TEST_F(HouseOverviewDb, ARebuildReplacesTheLastQuery) {
  overview::BuildHouseOverview(*c, options(false));
  overview::BuildHouseOverview(*c, options(false));
  // Lines added to those of the first build would make 18.
  EXPECT_EQ(testdata::text(*c, "select count(*) from start_month_yw"), "9");
}

}  // namespace
