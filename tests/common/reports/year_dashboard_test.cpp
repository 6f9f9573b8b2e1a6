/*
 * Checks the yearly rent dashboard at two levels. The plain tests call the marking functions and
 * ComputeLine on a YearLine in memory and compare month codes and amounts. The database tests fill
 * a fresh data file with houses, tenancies and bills, build the table start_month_yw from them and
 * read its columns back as text. The year under test is 2024 and the current day, where one
 * matters, is 15 July, so overdue and prepaid amounts are counted in months from July. A build has
 * to come before a refresh, a count or the receivables.
 */
#include "common/reports/year_dashboard.h"
#include "support/short_names.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"
#include "tests/support/test_support.h"

using dash::YearLine;
using testdata::u;

namespace {

using testsupport::yuan;

// Month codes as a text of twelve digits, January first.
QString codes(const YearLine& line) {
  QString out;
  // The codes have to stay single digits, or the text would no longer have one character per month
  // and the comparisons would shift.
  for (int code : line.month) out += QString::number(code);
  return out;
}

// One marking case: the codes a line starts with, the period and code applied to it, and the codes
// expected afterwards. In before and after, character 0 is January. rentMonth counts from 1, so
// that 0 can mean no rent check.
struct MarkCase {
  const char* name;
  QString from, to;
  dash::MonthCode code;
  const char* before;  // codes before marking
  const char* after;
  int rentMonth;       // a month whose recorded rent is checked (0: none)
  double rent;
};

// Only the part of the period that lies in the year is marked: 202411 to 202502 leaves codes in
// November and December, 202311 to 202402 in January and February. A month that already has a code
// keeps it, except in the case that runs past the year at both ends, where 202312 to 202502 turns
// 002300000000 into twelve ones.
TEST(YearDashboardMonths, MarkRentMonthsCoversThePartOfThePeriodInTheYear) {
  const MarkCase cases[] = {
      {"within the year", "202402", "202404", dash::kBillPaid, "000000000000", "011100000000", 3, 2400},
      {"into the next year", "202411", "202502", dash::kBillPaid, "000000000000", "000000000011", 12, 2400},
      {"from the last year", "202311", "202402", dash::kBillPaid, "000000000000", "110000000000", 2, 2400},
      {"marked months keep their code and rent", "202403", "202405", dash::kBillPaid, "002000000000",
       "002110000000", 3, 0},
      {"check-in periods record no rent", "202403", "202406", dash::kPaidAtCheckin, "000000000000",
       "002222000000", 4, 0},
      {"whole year overwrites every month", "202312", "202502", dash::kBillPaid, "002300000000", "111111111111", 0, 0},
      {"a period after the year marks nothing", "202502", "202504", dash::kBillPaid, "000000000000",
       "000000000000", 0, 0},
      {"a period that starts after the year marks nothing", "202503", "202612", dash::kBillPaid,
       "000000000000", "000000000000", 0, 0},
      {"a period before the year marks nothing", "202301", "202305", dash::kBillPaid, "000000000000",
       "000000000000", 0, 0},
      {"an end before the start marks nothing", "202405", "202403", dash::kBillPaid, "000000000000",
       "000000000000", 0, 0},
      {"an empty bound marks nothing", "", "202403", dash::kBillPaid, "000000000000", "000000000000", 0, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    YearLine line;
    // The digits become numeric codes again, so a case can start from a partly marked line, such
    // as 002000000000 with code 2 in March.
    for (int k = 0; k < 12; ++k) line.month[k] = QChar(QLatin1Char(c.before[k])).digitValue();
    // A start value other than zero lets the last check of the loop notice any amount added to
    // collected or any reset of it.
    line.collected = yuan(500);
    dash::MarkRentMonthsRow(line, c.from, c.to, yuan(2400), QStringLiteral("2024"), c.code);
    EXPECT_EQ(codes(line), QString::fromLatin1(c.after));
    if (c.rentMonth) {
      // monthRent counts from 0, so month 3 is element 2. One month of a three-month period is
      // expected to hold the full 2400: the rent is not divided over the months. A month that was
      // marked before, or one paid at check-in, is expected to hold 0.
      EXPECT_EQ(line.monthRent[c.rentMonth - 1], yuan(c.rent));
    }
    // The rent of a period is counted with the contract's total, never while marking.
    EXPECT_EQ(line.collected, yuan(500));
  }
}

// Covered months get code 3 from January up to and including the paid-until month, and the bill's
// code 1 in February stays. 202408 therefore gives 3, 1, six more 3s and four zeros. A month of
// 2023 or an empty text fills nothing, and a month of 2025 fills the year to December.
TEST(YearDashboardMonths, MarkCoveredMonthsFillsUnmarkedMonthsUpToThePaidUntilMonth) {
  const struct {
    const char* paidUntil;
    const char* after;
  } cases[] = {
      {"202408", "313333330000"},
      {"202312", "010000000000"},
      {"202503", "313333333333"},
      {"", "010000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paidUntil);
    YearLine line;
    line.month[1] = dash::kBillPaid;
    dash::MarkCoveredMonthsRow(line, QStringLiteral("2024"), QString::fromLatin1(c.paidUntil));
    EXPECT_EQ(codes(line), QString::fromLatin1(c.after));
  }
}

// This month's rent due and received, arrears and prepaid rent, for a let line on 15 July 2024.
TEST(YearDashboardMonths, DueReceivedArrearsAndPrepaidFollowThePaidUntilDate) {
  Clock::setFixed(QDate(2024, 7, 15));
  // Amounts follow from the difference in calendar months, not in days. Paid until 10 April is
  // three months behind July, so arrears are 3 x 1000 plus the balance of 50. Paid until 20
  // October is three months ahead: 1000 counts as received and 2000 as prepaid. A quarterly cycle
  // gives 3000 when the date lies in this month (due) or the next (received), and a daily cycle
  // gives 0 in both. The yearly cycle, eleven months ahead, still counts one month as received and
  // ten as prepaid.
  const struct {
    const char* name;
    QDate paidUntil;
    const char* cycle;
    double balance;
    double due, arrears, prepaid, received;
  } cases[] = {
      {"paid until a day of last month", QDate(2024, 6, 20), "月交租", 50, 0, 1050, 0, 0},
      {"three months overdue", QDate(2024, 4, 10), "月交租", 50, 0, 3050, 0, 0},
      {"due this month, a quarter", QDate(2024, 7, 30), "季度交租", 0, 3000, 0, 0, 0},
      {"due earlier this month", QDate(2024, 7, 2), "月交租", 0, 1000, 0, 0, 0},
      {"paid until next month, a quarter", QDate(2024, 8, 10), "季度交租", 0, 0, 0, 0, 3000},
      {"paid until next month with a balance", QDate(2024, 8, 10), "月交租", 30, 0, 30, 0, 1000},
      {"paid three months ahead", QDate(2024, 10, 20), "月交租", 0, 0, 0, 2000, 1000},
      {"paid ahead a year", QDate(2025, 6, 30), "年交租", 0, 0, 0, 10000, 1000},
      {"daily rent due this month", QDate(2024, 7, 30), "按天交租", 0, 0, 0, 0, 0},
      {"daily rent paid ahead", QDate(2024, 10, 20), "按天交租", 0, 0, 0, 2000, 1000},
      {"daily rent paid until next month", QDate(2024, 8, 10), "按天交租", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YearLine line;
    line.let = true;
    line.rent = yuan(1000);
    line.paymentType = u(c.cycle);
    line.paidUntil = c.paidUntil;
    line.balance = yuan(c.balance);
    // The empty history brings no bills, check-ins or bookings, so the four amounts come from
    // rent, cycle, date and balance alone.
    dash::ComputeLine(line, {}, QStringLiteral("2024"), Clock::today());
    EXPECT_EQ(line.dueThisMonth, yuan(c.due));
    EXPECT_EQ(line.arrears, yuan(c.arrears));
    EXPECT_EQ(line.prepaid, yuan(c.prepaid));
    EXPECT_EQ(line.paidThisMonth, yuan(c.received));
  }
  // Without this the fixed day would reach later tests in the same process.
  Clock::reset();
}

// A let line takes bill rent and late days from the history and leaves the bookings out; a vacant
// line does the reverse. The bill rent is added as the one sum in billRent, so a bill that spans
// twelve months is not counted twelve times.
TEST(YearDashboardMonths, ALineCountsItsContractRentOnceAndItsBookingsOnlyWhenVacant) {
  const QDate today(2024, 7, 15);
  dash::LineHistory history;
  // The first bill covers the whole year and the second lies inside it. billRent below is the sum
  // of both, 12000 + 3000.
  history.bills = {{"202312", "202412", yuan(12000)}, {"202401", "202403", yuan(3000)}};
  history.checkins = {{"202311", "202311", yuan(1000)}};
  history.billRent = yuan(15000);
  history.lateDays = 12;
  history.bookings = yuan(500);

  YearLine let;
  let.let = true;
  let.rent = yuan(1000);
  let.paymentType = u("月交租");
  let.paidUntil = QDate(2024, 12, 31);
  let.collected = yuan(1000);  // the check-in's prepaid rent
  let.balance = yuan(-200);    // paid in advance
  let.contractRent = yuan(32400);
  dash::ComputeLine(let, history, QStringLiteral("2024"), today);
  EXPECT_EQ(codes(let), "111111111111");
  // The balance is subtracted, so -200 raises the sum: 1000 + 15000 + 200 = 16200. That is half of
  // the contract rent of 32400, a completion of 0.5.
  EXPECT_EQ(let.collected, yuan(1000 + 15000 + 200));  // the whole-year bill once
  EXPECT_DOUBLE_EQ(let.completion, 16200.0 / 32400.0);
  EXPECT_EQ(let.lateDays, 12);
  EXPECT_EQ(let.bookingDeposit, Money());
  // With rent paid until December no month is overdue, so the arrears are just the balance.
  EXPECT_EQ(let.arrears, yuan(-200));

  // Computing again from the same start gives the same line.
  YearLine again = let;
  // ComputeLine adds to collected, so a repeated run has to start from the check-in's rent again,
  // or the bills would count twice. Arrears are set afresh and need no reset.
  again.collected = yuan(1000);
  dash::ComputeLine(again, history, QStringLiteral("2024"), today);
  EXPECT_EQ(again.collected, let.collected);
  EXPECT_EQ(again.arrears, let.arrears);

  // let stays at its default here, which ComputeLine treats as a vacant house.
  YearLine vacant;
  dash::ComputeLine(vacant, history, QStringLiteral("2024"), today);
  EXPECT_EQ(vacant.bookingDeposit, yuan(500));
  EXPECT_EQ(vacant.lateDays, 0);
  dash::LineHistory offset;
  offset.bookings = Money();  // a deposit of 500 and its offset of -500
  YearLine offsetLine;
  dash::ComputeLine(offsetLine, offset, QStringLiteral("2024"), today);
  EXPECT_EQ(offsetLine.bookingDeposit, Money());
}

// ---------------------------------------------------------------- the build on a data file

class YearDashboardDb : public ::testing::Test {
 protected:
  // The clock is fixed before the data file is made, so anything that reads the date during setup
  // sees the same day as the build. The year in the options has to match that day.
  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2024, 7, 15), QTime(10, 0)));
    c = testdata::freshDb();
    options.year = QStringLiteral("2024");
  }
  void TearDown() override { Clock::reset(); }

  // A let house with its tenancy under contract hth; returns the house id.
  qlonglong letHouse(const QString& room, QDate paidUntil, const char* cycle = "月交租", double balance = 0) {
    testdata::House h;
    h.room = room;
    h.state = testdata::HouseState::Let;
    h.rent = 1000;
    h.rentPaidTo = paidUntil;
    h.balance = balance;
    h.tenant = u("王五") + room;
    const qlonglong id = testdata::addHouse(*c, h);
    // This only updates, so addHouse has to have made the tenancy row already. Both %1 places take
    // the house id, which gives the contract number HT plus id, the same one paidBill writes on
    // its bills. The rent of 1000 paid at check-in lasts from 5 January to 4 February, so January
    // and February can get code 2. The contract rent of 12000 is the divisor of the completion
    // rate.
    c->execute(QStringLiteral("update client_into set hth='HT%1',jzlx=%2,yjfy=1000,sbyj=2000,bszj=12000,"
                              "startdate=#2024-01-05#,enddate=#2025-01-04#,zjyxq_zx=#2024-02-04# where fw_id=%1")
                   .arg(id)
                   .arg(db::quote(u(cycle))));
    return id;
  }
  void paidBill(qlonglong house, const QString& month, QDate from, QDate to, QDate paidOn, double rent) {
    const QString code = testdata::text(*c, QStringLiteral("select code from baseinfo where id=%1").arg(house));
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = code;
    b.month = month;
    b.rent = rent;
    b.closed = true;
    // cb_update is the start of the billed period, zjyxq its end and cldate the day of payment.
    // The late days expected below are the gap from cb_update to cldate: 5 to 10 February gives 5.
    testdata::addBill(*c, b,
                      {{"hth", QStringLiteral("HT%1").arg(house)}, {"cb_update", from}, {"zjyxq", to}, {"cldate", paidOn}});
  }
  // Every column of a house's line, as dataset texts.
  QStringList line(const QString& code) {
    db::Query q(c.get());
    q.open(QStringLiteral("select * from start_month_yw where fw_code=") + db::quote(code));
    QStringList out;
    // Names go into the text with the values, so a failed comparison shows which column differs,
    // and a column added to the table is compared without a change here.
    for (int i = 0; i < q.fieldCount(); ++i) out << q.fieldName(i) + QLatin1Char('=') + db::displayText(q.value(i));
    return out;
  }
  QString field(const QString& code, const char* column) {
    // The quoted code is appended after arg has run, so a percent sign in it is not taken for a
    // placeholder.
    return testdata::text(*c, QStringLiteral("select %1 from start_month_yw where fw_code=").arg(QLatin1String(column)) +
                                  db::quote(code));
  }
  QString monthCodes(const QString& code) {
    QString out;
    // The byte array from toLatin1 lives until the end of this statement, long enough for field to
    // use its pointer.
    for (int k = 1; k <= 12; ++k) out += field(code, QStringLiteral("month%1").arg(k).toLatin1().constData());
    return out;
  }

  std::unique_ptr<db::Connection> c;
  dash::Options options;
};

// Five houses stand for the kinds of line: A#101 is overdue, A#102 is paid until next month and
// its contract ends soon, A#103 is free with a booking deposit, A#104 is booked and B#201 is
// simply free.
TEST_F(YearDashboardDb, BuildMarksMonthsAndCountsEveryKindOfHouse) {
  const qlonglong a = letHouse("101", QDate(2024, 4, 30));  // overdue since May
  paidBill(a, "202402", QDate(2024, 2, 5), QDate(2024, 4, 30), QDate(2024, 2, 10), 3000);
  const qlonglong b = letHouse("102", QDate(2024, 8, 20), "季度交租");  // paid until next month
  paidBill(b, "202402", QDate(2024, 2, 5), QDate(2024, 5, 4), QDate(2024, 2, 5), 3000);
  paidBill(b, "202405", QDate(2024, 5, 5), QDate(2024, 8, 20), QDate(2024, 5, 9), 3000);
  testdata::House vacant;
  vacant.room = "103";
  testdata::addHouse(*c, vacant, {{"expand9", QDate(2024, 3, 2)}});
  // A second baseinfo row with the house's code but flag 29. Its amount of 500 comes back as dj in
  // the line of A#103.
  testdata::insertRow(*c, "baseinfo", {{"flag", 29}, {"code", "A#103"}, {"expand12", 500}});
  testdata::House booked;
  booked.room = "104";
  booked.state = testdata::HouseState::Booked;
  testdata::addHouse(*c, booked);
  testdata::House other;
  other.building = "B";
  other.room = "201";
  testdata::addHouse(*c, other);
  // A contract ending within the expiry window.
  c->execute("update client_into set enddate=#2024-08-01# where fw_code='A#102'");

  int steps = 0;
  // The callback has to be called with 1 to 5 in order; comparing done with a count of its own
  // calls shows a step that is skipped or reported twice.
  dash::BuildYearDashboard(*c, options, [&](int done, int total) {
    ++steps;
    EXPECT_EQ(total, 5);
    EXPECT_EQ(done, steps);
  });
  EXPECT_EQ(steps, 5);

  // A#101: check-in January-February (code 2 where no bill came first), bill February-April.
  EXPECT_EQ(monthCodes("A#101"), "211100000000");
  // The bill covers February to April, yet March alone shows its whole rent of 3000.
  EXPECT_EQ(field("A#101", "zj3"), "3000");
  EXPECT_EQ(field("A#101", "dqqf"), "3000");      // May, June and July
  EXPECT_EQ(field("A#101", "cjts"), "5");
  EXPECT_EQ(field("A#101", "hj"), "4000");        // 1000 at check-in + 3000 billed
  EXPECT_NEAR(field("A#101", "ht_wcl").toDouble(), 4000.0 / 12000.0, 1e-9);
  // January comes from the check-in, February to August from two bills that meet in May.
  EXPECT_EQ(monthCodes("A#102"), "211111110000");
  EXPECT_EQ(field("A#102", "bysf"), "3000");      // one quarter counted as received
  // The 4 days come from the second bill, which starts on 5 May and was paid on 9 May. The first
  // was paid on its start day.
  EXPECT_EQ(field("A#102", "cjts"), "4");
  EXPECT_EQ(field("A#103", "dj"), "500");
  EXPECT_EQ(field("A#103", "tfdate"), "2024-03-02");

  // Sixty days from 15 July reach the contract end of 1 August, but not that of A#101 in January
  // 2025. The booked house A#104 counts as vacant too, which makes three, and the Vacant list
  // below has the same three codes.
  const dash::Counters n = dash::CountLines(*c, Clock::today(), 60);
  EXPECT_EQ(n.vacant, 3);
  EXPECT_EQ(n.booked, 1);
  EXPECT_EQ(n.overdue, 1);
  EXPECT_EQ(n.dueNow, 0);
  EXPECT_EQ(n.contractEnding, 1);
  EXPECT_EQ(testdata::column(*c, dash::ListSql(dash::ListFilter::Vacant, {}, Clock::today(), 60), "fw_code"),
            QStringList({"A#103", "A#104", "B#201"}));
  // The text is looked for inside the code: A#101 to A#104 contain #10, B#201 does not.
  EXPECT_EQ(testdata::column(*c, dash::ListSql(dash::ListFilter::All, "#10", Clock::today(), 60), "fw_code").size(), 4);

  // The house filter builds only the houses whose code contains it.
  options.houseFilter = "B#";
  // A build replaces what the table held, so the lines of the A houses are gone after this call.
  dash::BuildYearDashboard(*c, options);
  EXPECT_EQ(testdata::column(*c, "select fw_code from start_month_yw", "fw_code"), QStringList({"B#201"}));
  // A filter with a quote neither breaks nor changes the statement.
  options.houseFilter = "O'N";
  EXPECT_NO_THROW(dash::BuildYearDashboard(*c, options));
  EXPECT_EQ(testdata::text(*c, "select count(*) from start_month_yw"), "0");
}

// After each operation the refreshed line equals the line a full rebuild makes.
TEST_F(YearDashboardDb, RefreshedLineEqualsTheLineOfAFullRebuild) {
  const qlonglong a = letHouse("101", QDate(2024, 6, 30));
  paidBill(a, "202403", QDate(2024, 3, 1), QDate(2024, 6, 30), QDate(2024, 3, 9), 4000);
  testdata::House vacant;
  vacant.room = "102";
  const qlonglong v = testdata::addHouse(*c, vacant);
  // A refresh needs an existing line, so the table is built once before the first step.
  dash::BuildYearDashboard(*c, options);

  // Keeps the refreshed line as text, rebuilds the table and compares. The second refresh would
  // show an amount that is added up instead of replaced. The rebuilt table is also what the next
  // step starts from. A failed ASSERT leaves only this lambda, and the test goes on with its next
  // step.
  auto refreshEqualsRebuild = [&](const QString& code, const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(dash::RefreshHouseRow(*c, code, options));
    ASSERT_TRUE(dash::RefreshHouseRow(*c, code, options));  // twice: nothing grows
    const QStringList refreshed = line(code);
    dash::BuildYearDashboard(*c, options);
    EXPECT_EQ(refreshed, line(code));
  };

  // A payment: the bill of July is paid and the house is paid until the end of September.
  paidBill(a, "202407", QDate(2024, 7, 1), QDate(2024, 9, 30), QDate(2024, 7, 15), 3000);
  c->execute("update baseinfo set zjyxq=#2024-09-30#, yskye=20 where code='A#101' and flag=4");
  refreshEqualsRebuild("A#101", "payment");
  // January and February come from the check-in, March to June from the first bill and July to
  // September from the second.
  EXPECT_EQ(monthCodes("A#101"), "221111111000");
  // 1000 at check-in plus 4000 and 3000 billed makes 8000, less the balance of 20 set above.
  EXPECT_EQ(field("A#101", "hj"), "7980");

  // A check-in on the vacant house.
  testdata::Tenancy t;
  t.houseId = v;
  t.houseCode = "A#102";
  t.paidTo = QDate(2024, 8, 14);
  testdata::addTenancy(*c, t, {{"hth", "HT-new"}, {"yjfy", 1000}, {"zjyxq_zx", QDate(2024, 8, 14)},
                               {"startdate", QDate(2024, 7, 15)}});
  // A check-in changes two tables, the tenancy in client_into and the house in baseinfo. flag=4
  // keeps the update to the house's own row, since rows of other kinds can share its code.
  c->execute("update baseinfo set expand10=true, zjyxq=#2024-08-14#, expand5='1000' where code='A#102' and flag=4");
  refreshEqualsRebuild("A#102", "check-in");
  EXPECT_EQ(monthCodes("A#102"), "333333220000");  // covered also before the contract began
  EXPECT_EQ(field("A#102", "expand10"), "True");

  // A check-out of the first house.
  c->execute("update client_into set istrue=false where fw_code='A#101'");
  c->execute("update baseinfo set expand10=false, expand9=#2024-07-15# where code='A#101' and flag=4");
  refreshEqualsRebuild("A#101", "check-out");
  EXPECT_EQ(field("A#101", "expand10"), "False");
  EXPECT_EQ(field("A#101", "dqqf"), "0");
  EXPECT_EQ(field("A#101", "tfdate"), "2024-07-15");

  // No line of the house: nothing happens.
  EXPECT_FALSE(dash::RefreshHouseRow(*c, "Z#999", options));
  EXPECT_FALSE(dash::RefreshHouseRow(*c, QString(), options));
}

// The receivables are written into lines that exist, so the build comes first. A#101 has a bill
// for July. A#102 has none, but its paid-until date falls in July, so it shows the monthly rent of
// 1000. A#103 is paid until September and gets no type.
TEST_F(YearDashboardDb, ReceivablesOfTheMonthComeFromTheOpenBills) {
  const qlonglong a = letHouse("101", QDate(2024, 7, 31));
  letHouse("102", QDate(2024, 7, 20));
  letHouse("103", QDate(2024, 9, 20));
  testdata::Bill b;
  b.houseId = a;
  b.houseCode = "A#101";
  b.month = "202407";
  b.tenant = u("赵六");
  // The total of 1230 is the rent of 1000 plus the 230 that comes back in ydfy.
  testdata::addBill(*c, b, {{"ysje", 1230}, {"fwzj", 1000}, {"ydfy", 230}});
  // A house's bills under its code in other letters, of two tenants: the first tenant's sums.
  b.houseId = letHouse("104", QDate(2024, 7, 25));
  b.houseCode = "a#104";
  b.tenant = u("甲");
  testdata::addBill(*c, b, {{"ysje", 500}});
  b.tenant = u("乙");
  testdata::addBill(*c, b, {{"ysje", 700}});
  dash::BuildYearDashboard(*c, options);
  dash::AddMonthReceivables(*c, "202407");
  // The two bills are not added up to 1200. Amount and name come from the same tenant, although
  // the other tenant's bill was inserted first.
  EXPECT_EQ(field("A#104", "byws"), "700");
  EXPECT_EQ(field("A#104", "khname"), u("乙"));
  EXPECT_EQ(field("A#101", "byws"), "1230");
  EXPECT_EQ(field("A#101", "ydfy"), "230");
  EXPECT_EQ(field("A#101", "khname"), u("赵六"));
  EXPECT_EQ(field("A#101", "sflx"), u("收租水电"));
  EXPECT_EQ(field("A#102", "byws"), "1000");
  EXPECT_EQ(field("A#102", "sflx"), u("未抄表"));
  EXPECT_EQ(field("A#103", "sflx"), "");
}

}  // namespace
