#include "common/reports/gross_profit.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/test_data.h"

using testdata::u;

namespace {

// Documents of 2024 and one of 2023; the profit of each month is summed by hand below.
TEST(GrossProfit, IncomeLessCostPerMonthWithEmptyAmountsAsZeroAndRefundsLoweringTheCost) {
  auto c = testdata::freshDb();
  const qlonglong h = testdata::addHouse(*c);
  // January: check-in charges 50+30 (deposits left out), a bill of 800, an expense of 120.
  testdata::insertRow(*c, "client_into", {{"fw_id", h}, {"startdate", QDate(2024, 1, 5)}, {"field1", 50}, {"yjfy", 30},
                                          {"sbyj", 2000}});
  testdata::addBill(*c, {h, "A#101", "202401", u("张三"), 800, 800}, {{"cbdatetime", QDate(2024, 1, 20)}});
  testdata::insertRow(*c, "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 1, 8)}, {"expand12", 120}});
  // February: other income 200, a booking 300 and a booking refunded (-100), an extra fee 60
  // with an empty fee beside it, a refunded extra fee (-40).
  testdata::insertRow(*c, "baseinfo", {{"flag", 8}, {"expand9", QDate(2024, 2, 1)}, {"expand12", 200}});
  testdata::insertRow(*c, "baseinfo", {{"flag", 29}, {"expand9", QDate(2024, 2, 2)}, {"expand12", 300}});
  testdata::insertRow(*c, "baseinfo", {{"flag", 29}, {"expand9", QDate(2024, 2, 3)}, {"expand12", -100}});
  testdata::addExtraFee(*c, h, "A#101", {{"expand9", QDate(2024, 2, 4)}, {"hj", 60}});
  testdata::addExtraFee(*c, h, "A#101", {{"expand9", QDate(2024, 2, 5)}, {"hj", -40}});
  // March: a check-out keeping 100 of the deposit with fees 20+15 and an empty one, and a
  // check-out refunding 50 beyond the deposit with a fee of 10.
  testdata::addCheckout(*c, h, "A#101", {{"tfdate", QDate(2024, 3, 1)}, {"thfz", 100}, {"dsf", 20}, {"swf", 15},
                                         {"rsfy", QVariant()}});
  testdata::addCheckout(*c, h, "A#101", {{"tfdate", QDate(2024, 3, 9)}, {"thfz", -50}, {"dsf", 10}});
  // Another year: left out.
  testdata::insertRow(*c, "baseinfo", {{"flag", 8}, {"expand9", QDate(2023, 2, 1)}, {"expand12", 999}});

  int steps = 0;
  grossprofit::BuildGrossProfit(*c, 2024, [&](int done, int total) {
    EXPECT_EQ(total, 10);
    steps = done;
  });
  EXPECT_EQ(steps, 10);
  const QString sql = grossprofit::GrossProfitSql();
  EXPECT_EQ(testdata::column(*c, sql, "thismonth").join(','), "1,2,3");
  const double jan = 50 + 30 + 800 - 120;
  // A negative amount counted as cost lowers the cost: the refunds add to the month's profit.
  const double feb = 200 + 300 - (-100) + 60 - (-40);
  const double mar = (100 + 20 + 15) + 10 - (-50);
  EXPECT_EQ(testdata::column(*c, sql, "mll").join(','),
            QStringLiteral("%1,%2,%3").arg(jan).arg(feb).arg(mar));
}

}  // namespace
