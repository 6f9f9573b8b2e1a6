/*
 * Checks the yearly rent forecast in two steps: first the pure calculation of the months in which
 * a payment falls due, then the table built from houses and tenancies in a fresh database. The
 * second test reads that table back through the list and chart queries, so BuildRentFallingDue has
 * to run before either of them.
 */
#include "common/reports/rent_falling_due.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/test_data.h"

using testdata::u;

namespace {

// Counting starts from the month paid up to: March plus six gives 9, and the next step leaves the
// year. If that date lies in an earlier year, counting starts in January instead, hence 1, 4, 7,
// 10 for the quarterly case. The month in which the contract ends is not due, so the first case
// stops at 11.
TEST(RentFallingDue, PaymentMonthsPerCycle) {
  const struct {
    const char* name;
    const char* cycle;
    QDate paidTo, end;
    QList<int> expected;
  } cases[] = {
      {"monthly, contract ends in the year", "月交租", QDate(2024, 3, 31), QDate(2024, 12, 31), {4, 5, 6, 7, 8, 9, 10, 11}},
      {"quarterly from an earlier year", "季度交租", QDate(2023, 11, 30), QDate(2025, 6, 30), {1, 4, 7, 10}},
      {"half-yearly, paid to March", "半年交租", QDate(2024, 3, 31), QDate(2026, 1, 1), {9}},
      {"yearly, paid up to a day of the year", "年交租", QDate(2024, 2, 1), QDate(2027, 1, 1), {}},
      {"yearly, paid up to an earlier year", "年交租", QDate(2023, 8, 1), QDate(2027, 1, 1), {1}},
      {"paid beyond the year", "月交租", QDate(2025, 1, 31), QDate(2026, 1, 1), {}},
      {"contract ended before the year", "月交租", QDate(2023, 1, 31), QDate(2023, 12, 31), {}},
      {"contract without an end", "双月交租", QDate(2024, 8, 31), QDate(), {10, 12}},
      {"a cycle not forecast", "日租", QDate(2023, 1, 31), QDate(2026, 1, 1), {}},
      {"two-year cycle not forecast", "两年交租", QDate(2023, 1, 31), QDate(2026, 1, 1), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rentdue_year::DueMonths(rentdue_year::CycleMonths(u(c.cycle)), c.paidTo, c.end, 2024), c.expected);
  }
  // This name contains the whole text of the monthly cycle, so a bare search for that text would
  // wrongly give 1.
  EXPECT_EQ(rentdue_year::CycleMonths(u("十一月交租")), 11);
  EXPECT_EQ(rentdue_year::CycleMonths(u("月交租")), 1);
}

TEST(RentFallingDue, TheYearsAmountsPerHouseAndMonth) {
  auto c = testdata::freshDb();
  // The rent is a QVariant so that a house can also be given text in place of a number.
  auto let = [&](const char* room, const QVariant& rent, const char* cycle, QDate paidTo, QDate end, int order) {
    testdata::House h;
    h.room = u(room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = paidTo;
    h.order = order;
    const qlonglong id = testdata::addHouse(*c, h, {{"expand5", rent}});
    c->execute(u("update client_into set jzlx=%1,enddate=%2 where fw_id=%3")
                   .arg(db::quote(u(cycle)), db::quote(end.toString("yyyy-MM-dd")))
                   .arg(id));
  };
  let("101", 1000, "月交租", QDate(2024, 3, 31), QDate(2024, 12, 31), 2);
  let("102", 1000, "季度交租", QDate(2023, 11, 30), QDate(2025, 6, 30), 1);
  // A rent that is no number cannot be forecast: the house is named in skipped, yet keeps its row
  // with zero amounts.
  let("103", u("面议"), "月交租", QDate(2024, 10, 31), QDate(2025, 12, 31), 3);
  testdata::House vacant;
  vacant.room = "104";
  testdata::addHouse(*c, vacant);

  QStringList skipped;
  rentdue_year::BuildRentFallingDue(*c, 2024, &skipped);
  EXPECT_EQ(skipped, QStringList{u("A#103")});
  const QString list = rentdue_year::RentFallingDueListSql();
  // Rows follow the order value of the house, 1, 2, 3, and not the room number; the vacant 104 is
  // absent.
  EXPECT_EQ(testdata::column(*c, list, "fw_code").join(','), u("A#102,A#101,A#103"));
  // A#102 pays three months at a time, 4 x 3000 = 12000; A#101 pays 8 x 1000 = 8000.
  EXPECT_EQ(testdata::column(*c, list, "htze").join(','), u("12000,8000,0"));
  EXPECT_EQ(testdata::column(*c, list, "month4").join(','), u("3000,1000,0"));
  EXPECT_EQ(testdata::column(*c, list, "month12").join(','), u("0,0,0"));
  // Month totals by hand: the quarterly 3000 in 1, 4, 7, 10; the monthly 1000 in 4..11.
  EXPECT_EQ(testdata::column(*c, rentdue_year::RentFallingDueChartSql(), "je1").join(','),
            u("3000,0,0,4000,1000,1000,4000,1000,1000,4000,1000,0"));
}

}  // namespace
