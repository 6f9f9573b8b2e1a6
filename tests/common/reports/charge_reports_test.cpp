/*
 * Checks the monthly and daily money reports against a small set of documents whose sums can be
 * done by hand. SetUp() writes the documents, a build or ledger fill gathers them into a work
 * table, and the report's SQL is then read back as short text for comparison. The build or fill
 * has to come before the query, since the queries read only what it stored. Two tests also compare
 * or vary the sources: one sets the monthly sums against the ledger's, another removes a source
 * table.
 */
#include "common/reports/charge_reports.h"

#include <gtest/gtest.h>

#include "common/engine/ledger_fill.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"
#include "tests/support/test_support.h"

using testdata::u;

namespace {

// Money documents of 2024 (and one of 2023 and an unpaid bill, which no report counts).
class ChargeReportsDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is shared by the whole process, so TearDown() has to reset it or later tests would
    // run in June 2024.
    Clock::setFixed(QDate(2024, 6, 1));
    c = testdata::freshDb();
    testdata::Tenancy t;
    t.houseCode = "A#101";
    testdata::addTenancy(*c, t, {{"kdrq", QDate(2024, 3, 5)}, {"hj", 1500}});
    testdata::addTenancy(*c, t, {{"kdrq", QDate(2023, 3, 5)}, {"hj", 9999}, {"istrue", false}});
    bill("A#101", QDate(2024, 3, 20), 800, true);
    bill("A#101", QDate(2024, 5, 2), 900, true);
    // Amount and payment date are filled in as for a paid bill; only the closed flag keeps the 777
    // out of the sums.
    bill("A#101", QDate(2024, 3, 21), 777, false);
    testdata::insertRow(*c, "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 3, 7)}, {"expand12", 200}});
    testdata::insertRow(*c, "baseinfo",
                        {{"flag", 8}, {"code", "X"}, {"expand30", u("总公司")}, {"expand9", QDate(2024, 5, 3)}, {"expand12", 100}});
    testdata::insertRow(*c, "baseinfo",
                        {{"flag", 29}, {"code", "A#102"}, {"expand30", u("总公司")}, {"expand9", QDate(2024, 3, 9)}, {"expand12", 300}});
    testdata::addCheckout(*c, 0, "A#102", {{"tfdate", QDate(2024, 3, 15)}, {"tfje", 400}, {"thfz", 0}, {"glc", u("总公司")}});
    testdata::addExtraFee(*c, 0, "A#101", {{"expand9", QDate(2024, 5, 10)}, {"hj", 50}, {"glc", u("总公司")}});
  }
  void TearDown() override { Clock::reset(); }

  void bill(const char* house, const QDate& paidOn, double amount, bool paid) {
    testdata::Bill b;
    b.houseCode = house;
    b.paid = amount;
    b.closed = paid;
    testdata::addBill(*c, b, {{"cldate", paidOn}});
  }

  // "month3=..,month5=..,hj=.." of one line of the monthly list.
  QString monthly(const QString& filter, const QString& house) {
    db::Query q(c.get());
    q.open(reports::MonthlyReportSql(filter));
    // Tells a house that is missing from the list apart from one whose months are all zero, which
    // would still give "hj=0".
    if (!q.locate("fw_code", house)) return "(none)";
    QStringList out;
    // Zero months are left out, so an amount that lands in a wrong month shows up as an extra
    // entry.
    for (int n = 1; n <= 12; ++n)
      if (q.asFloat(QStringLiteral("month%1").arg(n)) != 0)
        out << QStringLiteral("month%1=%2").arg(n).arg(q.asString(QStringLiteral("month%1").arg(n)));
    out << "hj=" + q.asString("hj") << "glc=" + q.asString("glc");
    return out.join(',');
  }

  // Queries borrow this connection through c.get(), so they must not outlive it.
  std::unique_ptr<db::Connection> c;
};

TEST_F(ChargeReportsDb, MonthlyReportSumsTheMoneyReceivedPerHouseAndMonth) {
  int steps = 0;
  // The callback must receive 1, 2, 3 up to 12 in order, one call per month.
  const QStringList failures = reports::BuildMonthlyReport(*c, "2024", [&](int n) { EXPECT_EQ(n, ++steps); });
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
  EXPECT_EQ(steps, 12);
  // A#101 has 1500 + 800 = 2300 in March and 900 + 50 = 950 in May, together 3250; A#102 has 300 -
  // 400 = -100. The filter matches part of a name: "101" keeps A#101 and drops A#102.
  const struct {
    const char* filter;
    const char* house;
    const char* expected;
  } cases[] = {
      {"", "A#101", "month3=2300,month5=950,hj=3250,glc=总公司"},  // check-in + bill; bill + extra fee
      {"", "A#102", "month3=-100,hj=-100,glc=总公司"},             // booking deposit less the refund
      {"", "其他支出", "month3=-200,hj=-200,glc="},
      {"", "X", "month5=100,hj=100,glc=总公司"},
      {"101", "A#101", "month3=2300,month5=950,hj=3250,glc=总公司"},
      {"101", "A#102", "(none)"},
      {"其他", "其他支出", "month3=-200,hj=-200,glc="},
      {"A#1", "其他支出", "(none)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.filter) + " " + k.house);
    EXPECT_EQ(monthly(u(k.filter), u(k.house)), u(k.expected));
  }
  // A quote typed into the filter narrows the list and breaks nothing.
  db::Query q(c.get());
  EXPECT_NO_THROW(q.open(reports::MonthlyReportSql("O'Neil")));
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(ChargeReportsDb, AFailingFillIsNamedAndTheOthersStillCount) {
  // Takes away the source of the extra fees. That fill then fails once per month, giving 12
  // failures, and May of A#101 loses just its 50: 950 becomes 900 and the total 3200.
  c->executeNative("DROP TABLE bfy");
  const QStringList failures = reports::BuildMonthlyReport(*c, "2024");
  ASSERT_EQ(failures.size(), 12);
  EXPECT_TRUE(failures.first().startsWith(u("中途补费 202401"))) << failures.first().toStdString();
  EXPECT_EQ(monthly("", "A#101"), u("month3=2300,month5=900,hj=3200,glc=总公司"));
  EXPECT_TRUE(reports::FailureWarning(failures).contains(u("中途补费 202405")));
  EXPECT_TRUE(reports::FailureWarning({}).isEmpty());
}

TEST_F(ChargeReportsDb, DailyReportSumsTheLedgerPerDay) {
  // The range covers March only, so the documents of May must not appear among the days.
  ledger::FillLedgerByDocDate(*c, "20240301", "20240331", QString());
  db::Query q(c.get());
  q.open(reports::DailyReportSql());
  QStringList days;
  for (q.first(); !q.eof(); q.next()) days << q.asString("thismonth") + '=' + q.asString("ssje");
  // The check-in, the expense, the booking deposit, the refund (negative), the paid bill.
  EXPECT_EQ(days.join(' '), "20240305=1500 20240307=-200 20240309=300 20240315=-400 20240320=800");
}

// A paid bill without payment date counts on its reading date in the monthly report as in the
// charge ledger, for both programs' reports (lodgehome's adds parking fees); the bill keeps its
// empty date, and an unpaid one still counts nowhere.
TEST_F(ChargeReportsDb, APaidBillWithoutPaymentDateCountsInTheMonthTheLedgerPutsIt) {
  // Only the first of these two bills is closed, so March of A#101 grows by 600, from 2300 to
  // 2900, and the 500 stays out.
  testdata::Bill undated;
  undated.houseCode = "A#101";
  undated.paid = 600;
  undated.closed = true;
  testdata::addBill(*c, undated, {{"cbdatetime", QDate(2024, 3, 22)}});
  undated.paid = 500;
  undated.closed = false;
  testdata::addBill(*c, undated, {{"cbdatetime", QDate(2024, 3, 23)}});

  ledger::FillLedgerByDocDate(*c, "20240301", "20240331", QString());
  const QString ledgerMarch = testdata::text(*c, "select sum(ssje) from dzday");
  // 1500 - 200 + 300 - 400 + 800 from SetUp() gives 2000, and the undated 600 makes 2600.
  EXPECT_EQ(ledgerMarch, "2600");
  // Both rounds fill the same table, so equal totals also show that a build replaces the earlier
  // lines instead of adding to them.
  for (const bool parking : {false, true}) {
    SCOPED_TRACE(parking ? "lodgehome" : "lodgedesk");
    EXPECT_TRUE(reports::BuildMonthlyReport(*c, "2024", {}, parking).isEmpty());
    EXPECT_EQ(monthly("", "A#101"), u("month3=2900,month5=950,hj=3850,glc=总公司"));
    // Across all lines March is 2900 - 100 - 200 = 2600, the ledger's figure.
    EXPECT_EQ(testdata::text(*c, "select sum(month3) from start_month"), ledgerMarch);
  }
  // Both undated bills must still lack a date: the reports may fall back on the reading date but
  // not write it into the bill.
  EXPECT_EQ(testdata::text(*c, "select count(*) from cb where cldate is null"), "2");
}

TEST_F(ChargeReportsDb, AYearThatIsNoYearGivesAnEmptyReport) {
  // The result lists failures, so empty here means no error was reported; the count below shows
  // that no line was written either.
  EXPECT_TRUE(reports::BuildMonthlyReport(*c, "24").isEmpty());
  EXPECT_EQ(testdata::text(*c, "select count(*) from start_month"), "0");
}

}  // namespace
