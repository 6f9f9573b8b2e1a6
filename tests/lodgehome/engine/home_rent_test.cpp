// lodgehome's payment periods and first-period charges, case by case.
#include <gtest/gtest.h>

#include "lodgehome/engine/home_rent.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// One call of PrevPeriodMonth. Months are yyyymm text, and readMetersMonthly overrides the cycle:
// four months back from 202501 is 202409, but with monthly reading it is 202412.
struct MonthCase {
  const char* month;
  const char* cycle;
  bool readMetersMonthly;
  const char* previous;
};

TEST(HomeRentDates, PreviousBillingMonth) {
  const MonthCase cases[] = {
      {"202501", "四月交租", false, "202409"}, {"202501", "四月交租", true, "202412"},
      {"202503", "年交租", false, "202403"},   {"202503", "月交租", false, "202502"},
      {"202502", "半年交租", false, "202408"}, {"202501", "双月交租", false, "202411"},
      {"202503", "按天交租", false, "202502"},
      // A cycle lodgedesk has but lodgehome does not steps one month.
      {"202503", "五月交租", false, "202502"},
  };
  for (const MonthCase& c : cases)
    EXPECT_EQ(homerent::PrevPeriodMonth(c.month, u(c.cycle), c.readMetersMonthly), c.previous)
        << c.month << " " << c.cycle;
}

// One call of NextBillDueDate; settleDay stays text because "0" and "00" must both mean the last
// day of the month.
struct DueCase {
  const char* cycle;
  const char* settleDay;
  QDate base;
  QDate due;  // null: the caller's text comes back
};

// The due month is the base month plus the cycle's months, and the day is then cut to that month's
// length: from 10 March, one month on with day 31 gives 30 April. The day within the base date
// plays no part in these cases.
TEST(HomeRentDates, PaidUpToDateAfterABill) {
  const DueCase cases[] = {
      {"月交租", "0", QDate(2025, 3, 10), QDate(2025, 4, 30)},
      {"月交租", "00", QDate(2025, 1, 10), QDate(2025, 2, 28)},
      {"月交租", "31", QDate(2025, 3, 10), QDate(2025, 4, 30)},
      {"双月交租", "15", QDate(2025, 3, 10), QDate(2025, 5, 15)},
      {"按天交租", "15", QDate(2025, 3, 10), QDate()},
  };
  for (const DueCase& c : cases) {
    // The last argument is the text returned when the cycle has no due month, as with daily rent;
    // passing an empty one makes that case recognisable.
    const QString due = homerent::NextBillDueDate(u(c.cycle), c.settleDay, c.base, QString());
    if (c.due.isNull())
      EXPECT_TRUE(due.isEmpty()) << c.cycle;
    else
      EXPECT_EQ(rent::DueDateFromText(due), c.due) << c.cycle << " " << c.settleDay;
  }
}

// One first-period calculation: the inputs from cycle to roundToYuan, then the expected field
// values.
struct ChargeCase {
  const char* what;
  const char* cycle;
  double rent;
  QDate start, end;
  const char* settleDay;
  bool roundToYuan;
  double firstRent;
  int days;
  double tv;     // rzds from a house TV fee of 100
  double total;  // hj: deposit 500 + first rent + fees
};

// The house charges a TV fee of 100 a month and no other fee; the deposit is 500.
TEST(HomeCheckinCharges, FirstPeriodOfEachCycle) {
  // Part months count both end days and divide by the length of the start month. From 10 to 15
  // March is 6 days: 3000 x 6 / 31 = 580.65, TV 100 x 6 / 31 = 19.35, and with the deposit
  // 1100.00. With settlement day 5 the period runs to 5 April, 22 + 5 = 27 days, still over 31.
  // Daily rent instead takes end minus start, so a one-day stay stores 0 days yet pays for one.
  const ChargeCase cases[] = {
      {"part month up to the settlement day", "月交租", 3000, QDate(2025, 3, 10), QDate(2026, 3, 9), "15", false,
       580.65, 6, 19.35, 1100.00},
      {"whole yuan rounds rent and total, not fees", "月交租", 3000, QDate(2025, 3, 10), QDate(2026, 3, 9), "15",
       true, 581, 6, 19.35, 1100},
      {"start after the settlement day", "月交租", 3000, QDate(2025, 3, 10), QDate(2026, 3, 9), "5", false,
       2612.90, 27, 87.10, 3200.00},
      {"settlement day beyond the start month counts as its last day", "月交租", 2800, QDate(2025, 2, 10),
       QDate(2026, 2, 9), "31", false, 1900.00, 19, 67.86, 2467.86},
      {"month end settlement", "月交租", 3100, QDate(2025, 3, 10), QDate(2026, 3, 9), "0", false, 2200.00, 22,
       70.97, 2770.97},
      {"quarter starting on the settlement day", "季度交租", 3000, QDate(2025, 3, 15), QDate(2026, 3, 14), "15",
       false, 9000, 31, 300, 9800},
      {"daily rent by the days of the stay", "按天交租", 120, QDate(2025, 3, 10), QDate(2025, 3, 15), "15", false,
       600, 5, 100, 1200},
      {"daily rent of a one-day stay", "按天交租", 120, QDate(2025, 3, 10), QDate(2025, 3, 10), "15", false, 120,
       0, 100, 720},
  };
  for (const ChargeCase& c : cases) {
    auto db = testdata::freshDb();
    const qlonglong house = testdata::addHouse(*db, {}, {{"expand13", "100"}, {"expand14", ""}});
    db::Query row(db.get());
    // The condition matches no row, so the query supplies only the table's columns for the new
    // row. The charges are read back from this row while it is still unposted.
    row.open(QStringLiteral("select * from client_into where 1=0"));
    row.insert();
    row.setValue(QStringLiteral("fw_id"), house);
    row.setValue(QStringLiteral("fwzj"), c.rent);
    row.setValue(QStringLiteral("startdate"), c.start);
    row.setValue(QStringLiteral("enddate"), c.end);
    row.setValue(QStringLiteral("jfdate"), QString::fromLatin1(c.settleDay));
    row.setValue(QStringLiteral("sbyj"), 500);
    homerent::ComputeCheckinCharges(*db, u(c.cycle), row, c.roundToYuan);
    SCOPED_TRACE(c.what);
    // The comparison allows only floating-point noise, so the stored amounts must already be
    // rounded to cents: an unrounded 580.645... would fail against 580.65.
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("yjfy")), c.firstRent);
    EXPECT_EQ(row.asInt(QStringLiteral("rzfzts")), c.days);
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("rzds")), c.tv);
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("rzqt")), 0);
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("hj")), c.total);
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("ysje")), c.total);
  }
}

// The same cycle is accepted by PrevPeriodMonth, which steps one month; charges must throw instead
// of falling back. The row has no house, rent or dates, so the cycle has to be refused without
// needing them.
TEST(HomeCheckinCharges, RefusesACycleLodgehomeDoesNotHave) {
  auto db = testdata::freshDb();
  db::Query row(db.get());
  row.open(QStringLiteral("select * from client_into where 1=0"));
  row.insert();
  EXPECT_THROW(homerent::ComputeCheckinCharges(*db, u("五月交租"), row, false), rent::InputError);
}

}  // namespace
