#include "common/reports/gross_profit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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
  testdata::addExtraFee(*c, h, "A#101", {{"expand9", QDate(2024, 2, 4)}, {"hj", 60}, {"dsf", 60}, {"swf", QVariant()}});
  testdata::addExtraFee(*c, h, "A#101", {{"expand9", QDate(2024, 2, 5)}, {"hj", -40}, {"fwzj", -40}});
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

// A balance carried from one document into the next is income of the document that charged it,
// not again of the bill or extra fee that brings it in; an extra fee's deposit is no income.
TEST(GrossProfit, ACarriedBalanceIsIncomeOnceWhereItWasCharged) {
  struct Fee {
    double items, broughtIn, received, deposit;
  };
  struct Case {
    const char* name;
    double juneBrings;         // up_yskye of June's bill (charges 1061)
    std::optional<Fee> mayFee; // an extra fee of 31 May
    const char* perMonth;      // thismonth:mll
  };
  const std::vector<Case> cases = {
      // May billed 1106 and took 906: June asks 1261 with 200 brought in.
      {"owed into the next bill", 200, std::nullopt, "5:1106,6:1061"},
      // May paid 1500: June asks 667 with 394 paid in advance.
      {"prepaid into the next bill", -394, std::nullopt, "5:1106,6:1061"},
      // The 200 taken by an extra fee of 150 (350 received), June brings nothing in.
      {"owed taken by an extra fee", 0, Fee{150, 200, 350, 0}, "5:1256,6:1061"},
      // The fee also takes a deposit of 500, which is no income.
      {"extra fee with a deposit", 0, Fee{150, 200, 850, 500}, "5:1256,6:1061"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = testdata::freshDb();
    const qlonglong h = testdata::addHouse(*c);
    testdata::addBill(*c, {h, "A#101", "202405", u("张三"), 1000, 1106, 906},
                      {{"cbdatetime", QDate(2024, 5, 31)}, {"up_yskye", 0}, {"ydfy", 106}});
    testdata::addBill(*c, {h, "A#101", "202406", u("张三"), 1000, 1061 + k.juneBrings, 1061 + k.juneBrings},
                      {{"cbdatetime", QDate(2024, 6, 30)}, {"up_yskye", k.juneBrings}, {"ydfy", 61}});
    if (k.mayFee)
      testdata::addExtraFee(*c, h, "A#101",
                            {{"expand9", QDate(2024, 5, 31)}, {"fwzj", k.mayFee->items},
                             {"up_yskye", k.mayFee->broughtIn}, {"hj", k.mayFee->received},
                             {"yj", k.mayFee->deposit}, {"yskye", 0}});
    grossprofit::BuildGrossProfit(*c, 2024);
    QStringList got;
    db::Query q(c.get());
    q.open(grossprofit::GrossProfitSql());
    for (q.first(); !q.eof(); q.next()) got << q.asString("thismonth") + ':' + q.asString("mll");
    EXPECT_EQ(got.join(','), QString::fromLatin1(k.perMonth));
  }
}

}  // namespace
