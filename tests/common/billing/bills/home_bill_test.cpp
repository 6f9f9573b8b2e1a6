// lodgehome's bills: the rules that differ from lodgedesk's (cycles, rent, period fees) on plain
// values, and the controller on a let house.
#include <gtest/gtest.h>

#include "bill_rows.h"
#include "support/short_names.h"
#include "billing_support.h"
#include "common/billing/bills/bill_compute.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/ctr_cb_loaded.h"
#include "support/test_support.h"

using namespace billrows;
using namespace bill;

namespace {

using testsupport::yuan;
// A meter cost, kept unrounded in yuan by the computation, as an amount.
Money amountOf(double yuanAmount) { return Money::fromYuan(yuanAmount); }

BillSettings homeSettings() {
  Settings s;
  s.MeterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
  // lodgedesk's switches that lodgehome has no use for stay off whatever the ini says.
  s.FeesMonthly = "1";
  s.UseMeterMultiplier = "1";
  s.UseRentIncrease = "1";
  return BillSettings::from(s, ProductKind::Home);
}

TEST(HomeBillRules, SettingsOfTheHomeProduct) {
  const BillSettings s = homeSettings();
  EXPECT_TRUE(s.home);
  EXPECT_FALSE(s.feesMonthly);
  EXPECT_FALSE(s.useMeterMultiplier);
  EXPECT_FALSE(s.useRentIncrease);
  EXPECT_FALSE(s.rentOnEveryBill);
  Settings noRent;
  noRent.BillIncludesRent = "0";
  EXPECT_TRUE(BillSettings::from(noRent, ProductKind::Home).rentOnEveryBill);
  EXPECT_FALSE(BillSettings::from(noRent, ProductKind::Desk).rentOnEveryBill);
}

TEST(HomeBillRules, SevenCyclesAndNothingElse) {
  const std::pair<const char*, int> cases[] = {{"按天交租", 1}, {"月交租", 1}, {"双月交租", 2}, {"季度交租", 3},
                                               {"四月交租", 4}, {"半年交租", 6}, {"年交租", 12}, {"五月交租", 0},
                                               {"2年交租", 0},  {"", 0}};
  for (const auto& [cycle, months] : cases) EXPECT_EQ(HomeCycleMonths(u(cycle)), months) << cycle;
}

// One house month computed from plain values: rent 1000 paid up to `paidTo`, TV 20, other 10,
// custom fee 1 of 5, no meters charged but hot water 2 units at 10 (12 -> 14).
struct RentCase {
  const char* cycle;
  QDate paidTo;
  bool rentOnEveryBill;
  bool otherOff;
  bool readMonthly;
  double rent, tv, other, custom;
};

TEST(HomeBillRules, RentFollowsThePaidUpToMonthAndFeesGoWithIt) {
  const RentCase cases[] = {
      // Rent in the month of the paid-up-to date only, for every cycle (月交租 too).
      {"月交租", QDate(2025, 3, 5), false, false, false, 1000, 20, 10, 5},
      {"月交租", QDate(2025, 4, 5), false, false, false, 0, 0, 0, 0},
      {"季度交租", QDate(2025, 3, 5), false, false, false, 3000, 60, 30, 15},
      // A quarterly stay read every month: the fees come with the quarter's rent only, not on
      // the bills of the months before and after it.
      {"季度交租", QDate(2025, 5, 5), false, false, false, 0, 0, 0, 0},
      {"季度交租", QDate(2025, 2, 5), false, false, false, 0, 0, 0, 0},
      {"年交租", QDate(2025, 3, 1), false, false, false, 12000, 240, 120, 60},
      {"四月交租", QDate(2025, 3, 31), false, false, false, 4000, 80, 40, 20},
      {"按天交租", QDate(2025, 3, 9), false, false, false, 1000, 20, 10, 5},
      // BillIncludesRent "0": rent on every bill.
      {"半年交租", QDate(2025, 9, 5), true, false, false, 6000, 120, 60, 30},
      // isswf: no other fee; readings monthly: the other fee once per bill.
      {"双月交租", QDate(2025, 3, 5), false, true, false, 2000, 40, 0, 10},
      {"双月交租", QDate(2025, 3, 5), false, false, true, 2000, 40, 10, 10},
      {"双月交租", QDate(2025, 4, 5), false, false, true, 0, 0, 10, 0},
      // A cycle lodgehome does not know charges nothing by the period.
      {"五月交租", QDate(2025, 3, 5), false, false, false, 0, 0, 0, 0},
      // No paid-up-to date: no rent, no fees.
      {"月交租", QDate(), false, false, false, 0, 0, 0, 0},
  };
  for (const RentCase& c : cases) {
    BillSettings s = homeSettings();
    s.rentOnEveryBill = c.rentOnEveryBill;
    s.readMetersMonthly = c.readMonthly;
    BillInput in;
    in.month = "202503";
    in.tenancy.cycle = u(c.cycle);
    in.tenancy.otherFeeOff = c.otherOff;
    in.house.monthlyRent = yuan(1000);
    in.house.rentValidUntil = c.paidTo;
    in.house.tvFee = yuan(20);
    in.house.otherFee = yuan(10);
    in.house.customFees[0] = yuan(5);
    in.house.rates[HotWater].price = 10;
    in.previous[HotWater] = 12;
    in.readings[HotWater] = 14;
    in.house.balance = yuan(-1.5);
    const BillValues v = ComputeBill(in, s);
    const std::string what = std::string(c.cycle) + " " + c.paidTo.toString().toStdString();
    ASSERT_TRUE(v.meters.ok) << what;
    EXPECT_EQ(v.rent.rent, yuan(c.rent)) << what;
    EXPECT_EQ(v.tv, yuan(c.tv)) << what;
    EXPECT_EQ(v.other, yuan(c.other)) << what;
    EXPECT_EQ(v.custom[0], yuan(c.custom)) << what;
    EXPECT_EQ(v.total, yuan(c.rent + c.tv + c.other + c.custom + 20 - 1.5)) << what;
  }
}

// The meters of both programs are one computation: lodgehome has no loss rates or multipliers.
struct MeterCase {
  const char* what;
  int meter;
  bool replaced;
  double previous, reading, typed;
  int extra, minimum;
  bool ok;
  double usage;
  double surcharge;
};

TEST(HomeBillRules, Meters) {
  const MeterCase cases[] = {
      {"hot read", HotWater, false, 10, 15, 0, 1, 0, true, 6, 0},
      {"hot below minimum", HotWater, false, 10, 11, 0, 0, 5, true, 5, 0},
      {"hot typed below minimum stays", HotWater, true, 0, 0, 2, 0, 5, true, 2, 0},
      {"cold typed below minimum is raised", ColdWater, true, 0, 0, 2, 0, 5, true, 5, 0},
      {"hot typed negative refused", HotWater, true, 0, 0, -3, 0, 0, false, 0, 0},
      {"gas typed negative refused", Gas, true, 0, 0, -1, 0, 0, false, 0, 0},
      {"electricity typed negative refused", Electricity, true, 0, 0, -250, 0, 0, false, 0, 0},
      {"cold typed negative refused", ColdWater, true, 0, 0, -2, 0, 0, false, 0, 0},
      {"electricity read back refused", Electricity, false, 100, 90, 0, 0, 0, false, 0, 0},
      // Surcharge with md1 100, md2 10: 100 units add nothing, 101 add 20, 250 add 30.
      {"electricity 100", Electricity, false, 0, 100, 0, 0, 0, true, 100, 0},
      {"electricity 101", Electricity, false, 0, 101, 0, 0, 0, true, 101, 20},
      {"electricity 250", Electricity, false, 0, 250, 0, 0, 0, true, 250, 30},
      {"electricity surcharge before the minimum", Electricity, false, 0, 90, 0, 0, 150, true, 150, 0},
  };
  for (const MeterCase& c : cases) {
    BillSettings s = homeSettings();
    s.surchargeEvery = "100";
    s.surchargeUnits = "10";
    s.surchargeOn = "True";
    std::array<MeterInput, 4> in{};
    for (auto& m : in) m.offForTenancy = true;
    MeterInput& m = in[c.meter];
    m.offForTenancy = false;
    m.replaced = c.replaced;
    m.previous = c.previous;
    m.reading = c.reading;
    m.typedUsage = c.typed;
    m.rates.price = 2;
    m.rates.extraUnits = c.extra;
    m.rates.minimum = c.minimum;
    const MetersResult r = ComputeMeters(in, Money(), s);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    if (!c.ok) {
      EXPECT_TRUE(r.message.contains(s.meterNames[c.meter])) << c.what;
      EXPECT_TRUE(r.message.contains(u("本月刻度不能小于上月或初始刻度"))) << c.what;
      continue;
    }
    EXPECT_DOUBLE_EQ(r.meters[c.meter].usage, c.usage) << c.what;
    EXPECT_DOUBLE_EQ(r.meters[c.meter].surcharge, c.surcharge) << c.what;
    EXPECT_EQ(amountOf(r.meters[c.meter].cost), yuan((c.usage + c.surcharge) * 2)) << c.what;
  }
}

TEST(HomeBillRules, FlatWaterAndRounding) {
  BillSettings s = homeSettings();
  BillInput in;
  in.month = "202503";
  in.tenancy.cycle = u("季度交租");
  in.tenancy.persons = 3;
  in.house.sharedWater = true;
  in.house.perPersonWater = yuan(5);
  in.house.rates[ColdWater].extraUnits = 2;
  in.previous[ColdWater] = 100;
  in.readings[ColdWater] = 90;  // the readings play no part with a flat fee
  in.house.balance = yuan(10.5);
  BillValues v = ComputeBill(in, s);
  ASSERT_TRUE(v.meters.ok);
  EXPECT_EQ(v.flatWater, yuan(45));  // 3 persons x 5 x 3 months
  EXPECT_DOUBLE_EQ(v.meters.meters[ColdWater].usage, 2);
  EXPECT_EQ(v.total, yuan(55.5));
  s.readMetersMonthly = true;
  EXPECT_EQ(ComputeBill(in, s).flatWater, yuan(15));

  // Whole yuan: 10.5 -> 11 and 10.48 -> 10; else to the fen: 10.456 -> 10.46.
  Charges c;
  c.balance = yuan(10.5);
  EXPECT_EQ(BillTotal(c, true), yuan(11));
  c.balance = yuan(10.48);
  EXPECT_EQ(BillTotal(c, true), yuan(10));
  BillInput gas;
  gas.month = "202503";
  gas.tenancy.cycle = u("月交租");
  gas.house.rates[Gas].price = 1.0456;
  gas.readings[Gas] = 10;
  EXPECT_EQ(ComputeBill(gas, homeSettings()).total, yuan(10.46));
}

// ---- The controller on a let house ----

class HomeBillRow : public ::testing::Test {
 protected:
  HomeBillRow() : conn(houseWithTenant()), row(conn.get()), ctr(*conn, homeSettings()) {
    update(*conn, "client_into", 31, "jzlx", u("季度交租"));
    update(*conn, "baseinfo", 7, "zjyxq", "2024-05-20");
    row.open("select * from cb where id=-1");
    row.insert();
    row.setValue("fw_id", 7);
    row.setValue("fw_code", "1#101");
  }
  void postedBill(int id, const char* month, std::array<double, 4> readings) {
    testdata::Bill b;
    b.houseId = 7;
    b.houseCode = "1#101";
    b.month = month;
    const qlonglong bid = testdata::addBill(*conn, b, {{"id", id}, {"istrue", true}, {"cbdatetime", "2024-02-20"}});
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) update(*conn, "cb", bid, cols[m], readings[m]);
  }

  std::unique_ptr<db::Connection> conn;
  db::Query row;
  Tclass_ctr_CB ctr;
};

TEST_F(HomeBillRow, PreparingReadsOnFromTheStaysLatestBillWhenAPeriodWasSkipped) {
  // The quarter before May is February; the stay's latest bill is of January: its readings,
  // not the check-in's, are where May goes on from.
  postedBill(3, "202401", {7, 130, 1200, 2});
  testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("季度交租"), "20");
  EXPECT_EQ(ctr.PrevMonth, QString("202402"));
  EXPECT_EQ(row.asString("upthismonth"), QString("202402"));
  EXPECT_DOUBLE_EQ(row.asFloat("upls"), 130);
  EXPECT_DOUBLE_EQ(row.asFloat("ls"), 130);
  EXPECT_DOUBLE_EQ(row.asFloat("upydl"), 1200);
  EXPECT_EQ(row.asDate("up_cbdatetime"), QDate(2024, 2, 20));
}

TEST_F(HomeBillRow, PreparingDates) {
  // No earlier bill: the check-in's readings and reading date.
  testbill::PrepareReading(ctr, row, "202501", "7", u("张三"), u("四月交租"), "5");
  EXPECT_EQ(row.asString("upthismonth"), QString("202409"));
  EXPECT_DOUBLE_EQ(row.asFloat("uprs"), 5);
  EXPECT_DOUBLE_EQ(row.asFloat("up_rs1"), 0);
  EXPECT_EQ(row.asDate("up_cbdatetime"), QDate(2024, 3, 20));
  EXPECT_EQ(row.asDate("cb_update"), QDate(2025, 1, 5));
  EXPECT_EQ(row.asDate("cb_thisdate"), QDate(2025, 5, 5));
  // Settlement day 0 in February of a leap year ends on the 29th; day 31 is cut to the month.
  testbill::PrepareReading(ctr, row, "202402", "7", u("张三"), u("月交租"), "0");
  EXPECT_EQ(row.asDate("cb_update"), QDate(2024, 2, 29));
  testbill::PrepareReading(ctr, row, "202502", "7", u("张三"), u("月交租"), "31");
  EXPECT_EQ(row.asDate("cb_update"), QDate(2025, 2, 28));
  EXPECT_EQ(row.asDate("cb_thisdate"), QDate(2025, 3, 31));
}

TEST_F(HomeBillRow, ComputeWritesPersonsNoContractAndTheWholeBill) {
  update(*conn, "baseinfo", 7, "expand13", "20");
  update(*conn, "baseinfo", 7, "field1", "5");
  update(*conn, "baseinfo", 7, "yskye", 50);
  testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("季度交租"), "20");
  for (auto [col, v] : {std::pair{"rs", 6.0}, {"ls", 110.0}, {"df", 1100.0}, {"mq", 1.0}}) row.setValue(col, v);
  QString message;
  ASSERT_TRUE(testbill::ComputeBill(ctr, row, "7", "202405", &message)) << message.toStdString();
  EXPECT_EQ(row.asInt("mans"), 2);
  EXPECT_TRUE(row.asString("hth").isEmpty());
  EXPECT_EQ(row.asMoney("fwzj"), yuan(3000));
  EXPECT_EQ(row.asMoney("fwzj_new"), yuan(1000));
  EXPECT_EQ(row.asMoney("dsf"), yuan(60));
  EXPECT_EQ(row.asMoney("field1"), yuan(15));
  EXPECT_EQ(row.asMoney("up_yskye"), yuan(50));
  // 3000 + 60 + 15 + hot 1 x 12 + cold 10 x 3 + electricity 100 x 0.6 + gas 1 x 4 + 50.
  EXPECT_EQ(row.asMoney("zj"), yuan(3231));
  EXPECT_EQ(row.asMoney("ysje"), yuan(3231));
  EXPECT_EQ(row.asString("lxr"), u("张三"));

  // Paid up to another month: no rent and none of the period's fees, which come with its rent.
  update(*conn, "baseinfo", 7, "zjyxq", "2024-08-20");
  ASSERT_TRUE(testbill::ComputeBill(ctr, row, "7", "202405", &message));
  EXPECT_EQ(row.asMoney("fwzj"), Money());
  EXPECT_EQ(row.asMoney("dsf"), Money());
  EXPECT_EQ(row.asMoney("field1"), Money());
  EXPECT_EQ(row.asMoney("zj"), yuan(156));
}

TEST_F(HomeBillRow, ANegativeTypedElectricityUsageIsRefused) {
  testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("季度交租"), "20");
  row.setValue("isdb", true);
  row.setValue("ydl", -250.0);
  QString message;
  EXPECT_FALSE(testbill::ComputeBill(ctr, row, "7", "202405", &message));
  EXPECT_EQ(message, u("(电表刻度)本月刻度不能小于上月或初始刻度,请核对!"));
}

}  // namespace
