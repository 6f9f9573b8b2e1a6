#include "common/reports/income_expense.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/test_data.h"

using testdata::u;

namespace {

// Documents of March 2024 (and one of April); each day's money summed by hand below.
TEST(IncomeExpense, MoneyInAndOutPerDayLeavesTheBillsAlone) {
  auto c = testdata::freshDb();
  const qlonglong h = testdata::addHouse(*c);
  testdata::insertRow(*c, "client_into", {{"fw_id", h}, {"kdrq", QDate(2024, 3, 1)}, {"hj", 2800}});
  testdata::insertRow(*c, "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 3, 1)}, {"expand12", 300}});
  testdata::insertRow(*c, "baseinfo", {{"flag", 29}, {"expand9", QDate(2024, 3, 5)}, {"expand12", -200}});
  // Check-outs on the 10th: deposit 1000 kept 100 with 50 refunded; deposit 500 with 80 owed.
  testdata::addCheckout(*c, h, "A#101", {{"tfdate", QDate(2024, 3, 10)}, {"yj", 1000}, {"thfz", 100}, {"tfje", 50}});
  testdata::addCheckout(*c, h, "A#101", {{"tfdate", QDate(2024, 3, 10)}, {"yj", 500}, {"thfz", -80}, {"tfje", 0}});
  // Settled bills: one paid on the 31st, one without a payment date read on the 31st; an open bill.
  const qlonglong open = testdata::addBill(*c, {h, "A#101", "202403"}, {{"cbdatetime", QDate(2024, 3, 31)}});
  testdata::addBill(*c, {h, "A#101", "202403", u("张三"), 800, 800, 800, true}, {{"cldate", QDate(2024, 3, 31)}});
  const qlonglong noDate = testdata::addBill(*c, {h, "A#101", "202402", u("张三"), 800, 800, 700, true},
                                             {{"cbdatetime", QDate(2024, 3, 31)}});
  testdata::addExtraFee(*c, h, "A#101", {{"expand9", QDate(2024, 4, 1)}, {"hj", 999}});

  incomeexpense::FillDailyIncomeExpense(*c, 2024, 3);
  const QString sql = incomeexpense::DailyIncomeExpenseSql();
  EXPECT_EQ(testdata::column(*c, sql, "dh").join(','), "1,5,10,31");
  // 10th in: (1000-50) + (500+80-0); out: 1000 + (500+80).
  EXPECT_EQ(testdata::column(*c, sql, "srxm").join(','), "2800,0,1530,1500");
  EXPECT_EQ(testdata::column(*c, sql, "zcxm").join(','), "300,200,1580,0");
  // The report wrote no payment date into any bill.
  EXPECT_EQ(testdata::text(*c, u("select count(*) from cb where cldate is null and id in (%1,%2)").arg(open).arg(noDate)),
            "2");
}

}  // namespace
