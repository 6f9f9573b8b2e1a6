/*
 * Checks the arithmetic of a bill on values built in memory, from the payment cycle to the final
 * total. The tests follow the order in which a bill comes together: months and dates of a cycle,
 * the prepared reading, rent and fees, the four meters, the sum, and then ComputeBill doing all of
 * it at once. defaults(), meter() and monthlyBill() hand out fresh values, so a test changes its
 * own copy without touching another test. Most expectations are worked out by hand from those
 * starting values, so changing a number in a helper shifts the totals of the tests that use it.
 */
#include <gtest/gtest.h>

#include "common/billing/bills/bill_compute.h"
#include "support/short_names.h"
#include "billing_support.h"
#include "support/test_support.h"

using namespace bill;

namespace {

using testsupport::u;
using testsupport::yuan;

// Returned by value, so a test can switch on the surcharge, the multiplier or rounding for itself.
// The names stand in the order hot water, cold water, electricity, gas.
BillSettings defaults() {
  BillSettings s;
  s.meterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
  return s;
}

// Years count twelve months each, so 2年交租 is 24 and 50年交租 is 600. The daily cycle counts as one
// month, while the weekly one is no number of months and gives 0.
TEST(BillCycle, MonthsOfEveryKindOfCycle) {
  const std::pair<const char*, int> cases[] = {
      {"月交租", 1},   {"双月交租", 2}, {"季度交租", 3},  {"七月交租", 7}, {"十一月交租", 11},
      {"年交租", 12},  {"2年交租", 24}, {"50年交租", 600}, {"按天交租", 1}, {"周交租", 0},
  };
  for (const auto& [cycle, months] : cases) EXPECT_EQ(CycleMonths(u(cycle)), months) << cycle;
}

// Only some cycles step back by their whole length: four months before 202501 is 202409, but seven
// months before 202401 is not 202306, it is the month before, 202312. The utilitiesMonthly flag
// overrides the cycle, so a half-year stay then also steps back a single month.
TEST(BillCycle, PreviousMonthStepsBackOneMonthOrAWholePeriod) {
  struct Case { const char* month; const char* cycle; bool utilitiesMonthly; const char* expected; };
  const Case cases[] = {
      {"202501", "四月交租", false, "202409"},  // across the year, always six characters
      {"202403", "季度交租", false, "202312"},
      {"202406", "半年交租", false, "202312"},
      {"202403", "年交租", false, "202303"},
      {"202403", "2年交租", false, "202203"},
      {"202401", "月交租", false, "202312"},
      {"202401", "七月交租", false, "202312"},  // seven to eleven months keep the monthly step
      {"202401", "按天交租", false, "202312"},
      {"202401", "半年交租", true, "202312"},   // utilities monthly: always one month
      {"202410", "季度交租", true, "202409"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviousMonth(c.month, u(c.cycle), c.utilitiesMonthly), QString(c.expected))
        << c.month << " " << c.cycle;
}

// The day of the result comes from the settlement day, not from the base date: a year after
// 2023-02-10 with day 29 is 2024-02-29. Day "0" stands for the end of the month, so 2024-03-15
// leads to 2024-04-30, and a day the target month lacks falls back to its last one. The daily and
// weekly cycles give a null date, although CycleMonths counts the daily one as 1.
TEST(BillCycle, NextRentValidity) {
  struct Case { const char* cycle; const char* day; QDate base; QDate expected; };
  const Case cases[] = {
      {"月交租", "31", QDate(2024, 1, 31), QDate(2024, 2, 29)},
      {"月交租", "0", QDate(2024, 3, 15), QDate(2024, 4, 30)},
      {"季度交租", "5", QDate(2024, 11, 5), QDate(2025, 2, 5)},
      {"年交租", "29", QDate(2023, 2, 10), QDate(2024, 2, 29)},
      {"年交租", "29", QDate(2024, 2, 29), QDate(2025, 2, 28)},
      {"月交租", "20", QDate(2024, 5, 20), QDate(2024, 6, 20)},
      {"十一月交租", "10", QDate(2024, 3, 1), QDate(2025, 2, 10)},
      {"按天交租", "5", QDate(2024, 3, 1), QDate()},
      {"周交租", "5", QDate(2024, 3, 1), QDate()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextRentValidityDate(u(c.cycle), c.day, c.base), c.expected) << c.cycle << " " << c.day;
}

// Day "0" and day "31" start on the same 29 February but part ways after it. With "0" the next
// settlement keeps the 29 it began on and comes to 29 March, while "31" returns to 31 March. The
// daily cycle settles a month later, like the monthly one.
TEST(BillPrepare, RentStartAndNextSettlementClampToTheMonth) {
  struct Case { const char* month; const char* cycle; const char* day; QDate start; QDate next; };
  const Case cases[] = {
      {"202405", "月交租", "20", QDate(2024, 5, 20), QDate(2024, 6, 20)},
      {"202402", "月交租", "0", QDate(2024, 2, 29), QDate(2024, 3, 29)},
      // A settlement day beyond the month's length falls on its last day, and the next
      // settlement keeps the day where the month has it.
      {"202402", "月交租", "31", QDate(2024, 2, 29), QDate(2024, 3, 31)},
      {"202404", "月交租", "31", QDate(2024, 4, 30), QDate(2024, 5, 31)},
      {"202411", "季度交租", "15", QDate(2024, 11, 15), QDate(2025, 2, 15)},
      {"202402", "年交租", "29", QDate(2024, 2, 29), QDate(2025, 2, 28)},
      {"202403", "按天交租", "5", QDate(2024, 3, 5), QDate(2024, 4, 5)},
  };
  for (const Case& c : cases) {
    const PreparedReading p = PrepareReading(c.month, u(c.cycle), c.day, {}, Money(), defaults());
    EXPECT_EQ(p.rentStart, c.start) << c.month << " " << c.cycle << " " << c.day;
    EXPECT_EQ(p.nextSettle, c.next) << c.month << " " << c.cycle << " " << c.day;
  }
}

TEST(BillPrepare, CarriesPreviousReadingsAndBalance) {
  PreviousReadings prev;
  prev.readings = {10, 120, 3400, 7};
  prev.usages = {1, 20, 150, 2};
  // The date passes through as it was given. It is not derived from prevMonth, which for a quarter
  // lies three months before 202405, in 202402, while the last reading here was taken in April.
  prev.date = QDate(2024, 4, 20);
  BillSettings s = defaults();
  const PreparedReading p = PrepareReading("202405", u("季度交租"), "20", prev, yuan(50), s);
  EXPECT_EQ(p.prevMonth, QString("202402"));
  EXPECT_EQ(p.previous.readings, prev.readings);
  EXPECT_EQ(p.previous.usages, prev.usages);
  EXPECT_EQ(p.previous.date, prev.date);
  EXPECT_EQ(p.balance, yuan(50));
}

// Bad input throws instead of falling back to some default day or month. "202413" has the right
// length but no such month, and "20240" is one character short. Day "0" is not among the refused
// ones, since it means the end of the month.
TEST(BillPrepare, RefusesAnEmptyOrUnreadableSettlementDayOrMonth) {
  for (const char* day : {"", "  ", "abc"})
    EXPECT_THROW(PrepareReading("202405", u("月交租"), day, {}, Money(), defaults()), Refusal) << day;
  for (const char* month : {"", "2024-5", "202413", "20240"})
    EXPECT_THROW(PrepareReading(month, u("月交租"), "5", {}, Money(), defaults()), Refusal) << month;
}

// A validity that ends inside the bill month makes the rent due, even on its last day, as the
// daily case with 31 May shows. The amount covers the whole cycle: 3 x 1000 for a quarter, 12 x
// 1000 for a year. A null date leaves a monthly rent due but a quarterly one not due, with rent 0.
TEST(BillRent, RentFallsDueByTheCycle) {
  struct Case { const char* cycle; QDate validUntil; const char* month; double rent; bool due; };
  const Case cases[] = {
      {"月交租", QDate(2024, 3, 20), "202405", 1000, true},  // monthly: every month
      {"月交租", QDate(), "202405", 1000, true},
      {"季度交租", QDate(2024, 5, 20), "202405", 3000, true},
      {"季度交租", QDate(2024, 8, 20), "202405", 0, false},  // paid for this month already
      {"年交租", QDate(2024, 5, 1), "202405", 12000, true},
      {"按天交租", QDate(2024, 5, 31), "202405", 1000, true},
      {"季度交租", QDate(), "202405", 0, false},
  };
  for (const Case& c : cases) {
    const RentResult r = RentForMonth(yuan(1000), c.validUntil, c.month, u(c.cycle));
    EXPECT_EQ(r.rent, yuan(c.rent)) << c.cycle << " " << c.month;
    EXPECT_EQ(r.due, c.due) << c.cycle << " " << c.month;
  }
}

// The months a bill moves the paid-up-to date over, 2024-05-20 to 2024-08-20 (settlement day 20),
// each at the rent in force on its first day; the house goes on at the rent in force on the last
// day, also when a step came after the first day of the last month (21 July).
TEST(BillRent, MonthsMovedOverAndTheRentTheHouseGoesOnAt) {
  // The paid-up-to day itself is already covered, so the three months begin on 21 May, 21 June and
  // 21 July. A step on 21 July therefore still raises the third month, giving 2 x 1000 + 1300, and
  // one on 22 July raises none. The renewal rent looks at 20 August instead: a step on that day
  // counts, one on 21 August does not. stepped tells whether a month within the bill was charged
  // at the new rent, so it stays false when only the renewal rent rises.
  struct Case { QDate step; double rent; double renewal; bool stepped; };
  const Case cases[] = {
      {QDate(2024, 6, 21), 1000 + 2 * 1300, 1300, true},
      {QDate(2024, 7, 21), 2 * 1000 + 1300, 1300, true},
      {QDate(2024, 7, 22), 3 * 1000, 1300, false},
      {QDate(2024, 8, 20), 3 * 1000, 1300, false},
      {QDate(2024, 8, 21), 3 * 1000, 1000, false},
  };
  for (const Case& c : cases) {
    rent::IncreaseSchedule steps;
    steps.baseRent = yuan(1000);
    steps.steps[0] = {true, c.step, yuan(1300)};
    const MonthsRent m = RentOfMonthsMoved(&steps, yuan(1000), QDate(2024, 5, 20), QDate(2024, 8, 20), 20);
    EXPECT_EQ(m.months, 3) << c.step.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(m.rent, yuan(c.rent)) << c.step.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(m.renewalRent, yuan(c.renewal)) << c.step.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(m.stepped, c.stepped) << c.step.toString(Qt::ISODate).toStdString();
  }
  // Without the steps every month is at the house's rent, and so is the rent after.
  const MonthsRent plain = RentOfMonthsMoved(nullptr, yuan(1000), QDate(2024, 5, 20), QDate(2024, 8, 20), 20);
  EXPECT_EQ(plain.rent, yuan(3000));
  EXPECT_EQ(plain.renewalRent, yuan(1000));
}

// Zero months give a zero fee. The validity date is compared by month, not by day: 31 May still
// lets the May bill charge the fee, 1 June does not.
TEST(BillRent, PerPeriodFeesAndFlatWater) {
  EXPECT_EQ(FeeOverMonths(yuan(20), 3), yuan(60));
  EXPECT_EQ(FeeOverMonths(yuan(20), 0), Money());
  // A fee whose own validity ends after the bill month is not charged; one ending in it is.
  EXPECT_EQ(FeeOverMonths(yuan(20), 1, QDate(2024, 6, 1), "202405"), Money());
  EXPECT_EQ(FeeOverMonths(yuan(20), 1, QDate(2024, 5, 31), "202405"), yuan(20));
  EXPECT_EQ(FeeOverMonths(yuan(20), 1, QDate(2024, 4, 1), "202405"), yuan(20));

  // The 30 passed in is one month's fee, so a quarter takes 3 x 30 = 90 unless the monthly flag
  // keeps it at 30. The fee needs a house with shared water and a meter that is not switched off;
  // if either condition fails, it is 0.
  struct Case { bool shared; bool off; const char* cycle; bool monthly; double expected; };
  const Case cases[] = {
      {true, false, "季度交租", false, 90}, {true, false, "季度交租", true, 30},
      {true, true, "季度交租", false, 0},   {false, false, "季度交租", false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FlatWaterFee(c.shared, c.off, u(c.cycle), yuan(30), c.monthly), yuan(c.expected))
        << c.shared << c.off << c.monthly;
}

TEST(BillMeters, ElectricitySurchargeSteps) {
  BillSettings s = defaults();
  s.surchargeEvery = "100";
  s.surchargeUnits = "5";
  s.surchargeOn = "True";
  // Up to 100 units nothing is added. Beyond that each hundred begun counts 5 units, the first one
  // included: 101 gives 2 x 5 = 10 and 201 gives 3 x 5 = 15. A fraction of a unit does not begin a
  // new hundred, so 100.4 is treated like 100.
  const std::pair<double, double> steps[] = {{0, 0},     {1, 0},     {100, 0},   {101, 10}, {200, 10},
                                             {201, 15},  {300, 15},  {301, 20},  {100.4, 0}};
  for (const auto& [usage, units] : steps) EXPECT_EQ(ElectricitySurcharge(usage, s), units) << usage;

  // Switched off, or settings that are no whole numbers or no positive step: no surcharge.
  const std::array<const char*, 3> bad[] = {{"100", "5", "False"}, {"0", "5", "True"},
                                            {"100.5", "5", "True"}, {"abc", "5", "True"},
                                            {"100", "2.5", "True"}, {"-100", "5", "True"},
                                            {"", "", "True"}};
  for (const auto& b : bad) {
    s.surchargeEvery = b[0];
    s.surchargeUnits = b[1];
    s.surchargeOn = b[2];
    // With the working settings above, 250 units would give 3 x 5 = 15, so a 0 here comes from the
    // settings and not from the usage.
    EXPECT_EQ(ElectricitySurcharge(250, s), 0) << b[0] << " " << b[1] << " " << b[2];
  }
}

// The rates are written in braces by the tests, in the order price, loss rate, multiplier, extra
// units, minimum usage.
MeterInput meter(double previous, double reading, MeterRates rates = {}) {
  MeterInput m;
  m.previous = previous;
  m.reading = reading;
  m.rates = rates;
  return m;
}

TEST(BillMeters, UsageLossRateMinimumAndPrice) {
  // The minimum is applied before the loss: reading 102 uses 2 units, raised to 5, and costs (5 x
  // 0.1 + 5) x 3 = 16.5. An unchanged reading pays the same minimum. The usage reported leaves the
  // loss out, so it is 20 and not 22 for the first case.
  const MeterRates cold{3, 0.1, 1, 0, 5};
  struct Case { double reading; double usage; double cost; };
  // Read 120 after 100: (20 x 0.1 + 20) x 3; read 102: usage raised to the minimum 5.
  for (const Case& c : {Case{120, 20, 66}, Case{102, 5, 16.5}, Case{100, 5, 16.5}}) {
    std::array<MeterInput, 4> in;
    in[ColdWater] = meter(100, c.reading, cold);
    const MetersResult r = ComputeMeters(in, Money(), defaults());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.meters[ColdWater].usage, c.usage) << c.reading;
    EXPECT_EQ(Money::fromYuan(r.meters[ColdWater].cost), yuan(c.cost)) << c.reading;
    EXPECT_EQ(r.meters[ColdWater].price, 3);
  }
}

TEST(BillMeters, ExtraUnitsMultiplierAndSurchargeCost) {
  BillSettings s = defaults();
  std::array<MeterInput, 4> in;
  in[HotWater] = meter(10, 14, {12.5, 0, 2, 1, 0});  // 4 + 1 extra unit
  in[Electricity] = meter(1000, 1150, {0.6, 0, 2, 0, 0});
  s.surchargeEvery = "100";
  s.surchargeUnits = "5";
  s.surchargeOn = "True";

  MetersResult r = ComputeMeters(in, Money(), s);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.meters[HotWater].usage, 5);
  EXPECT_EQ(Money::fromYuan(r.meters[HotWater].cost), yuan(62.5));
  // The surcharge units are reported in their own field and raise the cost without being part of
  // the usage. The 150 units reach into the second hundred, hence 2 x 5 = 10.
  EXPECT_EQ(r.meters[Electricity].surcharge, 10);
  EXPECT_EQ(Money::fromYuan(r.meters[Electricity].cost), yuan(96));  // (150 + 10) x 0.6

  // The multiplier 2 in both rates had no effect until this switch. It then doubles the whole
  // cost, extra units and surcharge included: 62.5 becomes 125 and 96 becomes 192.
  s.useMeterMultiplier = true;
  r = ComputeMeters(in, Money(), s);
  EXPECT_EQ(Money::fromYuan(r.meters[HotWater].cost), yuan(125));
  EXPECT_EQ(Money::fromYuan(r.meters[Electricity].cost), yuan(192));
}

TEST(BillMeters, ReplacedMetersAndMinimums) {
  // A replaced hot-water or gas meter keeps a typed usage below the minimum; a replaced
  // cold-water or electricity meter is raised to it. Readings do not matter for any of them.
  const MeterRates rates{2, 0, 1, 0, 5};
  std::array<MeterInput, 4> in;
  for (MeterInput& m : in) {
    // A reading of 3 after 500 would be refused on an ordinary meter, so an ok result shows that
    // replaced meters skip the comparison and go by the typed usage of 2.
    m = meter(500, 3, rates);
    m.replaced = true;
    m.typedUsage = 2;
  }
  const MetersResult r = ComputeMeters(in, Money(), defaults());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.meters[HotWater].usage, 2);
  EXPECT_EQ(r.meters[Gas].usage, 2);
  EXPECT_EQ(r.meters[ColdWater].usage, 5);
  EXPECT_EQ(r.meters[Electricity].usage, 5);
  EXPECT_EQ(Money::fromYuan(r.meters[Gas].cost), yuan(4));
}

TEST(BillMeters, FlatWaterIgnoresTheColdReadings) {
  std::array<MeterInput, 4> in;
  in[ColdWater] = meter(100, 40, {3, 0.1, 1, 2, 3});  // reading below the previous one
  // The flat 45 is the cold-water cost as it stands; neither the price 3 nor the loss rate 0.1
  // touches it. The usage is still worked out without the readings: 0 + 2 extra units, raised to
  // the minimum 3.
  const MetersResult r = ComputeMeters(in, yuan(45), defaults());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.meters[ColdWater].usage, 3);  // the extra units, raised to the minimum
  EXPECT_EQ(Money::fromYuan(r.meters[ColdWater].cost), yuan(45));
  EXPECT_FALSE(r.meters[ColdWater].priceUsed);
}

TEST(BillMeters, AReadingBelowThePreviousStopsAtThatMeter) {
  std::array<MeterInput, 4> in;
  in[ColdWater] = meter(100, 110, {1, 0, 1, 0, 0});
  in[HotWater] = meter(50, 49, {1, 0, 1, 0, 0});
  in[Electricity] = meter(0, 10, {1, 0, 1, 0, 0});
  // Cold water is handled first, then hot water, where 49 after 50 ends the computation. Results
  // already worked out stay filled in, so a caller has to look at ok before using any cost, and
  // computed tells which meters were reached.
  MetersResult r = ComputeMeters(in, Money(), defaults());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, u("(热水刻度)本月刻度不能小于上月或初始刻度,请核对!"));
  EXPECT_TRUE(r.meters[ColdWater].computed);  // handled before hot water
  EXPECT_EQ(Money::fromYuan(r.meters[ColdWater].cost), yuan(10));
  EXPECT_FALSE(r.meters[HotWater].computed);
  EXPECT_FALSE(r.meters[Electricity].computed);

  // The hot-water reading is still wrong as well, but only the first failing meter in the handling
  // order gives the message.
  in[ColdWater] = meter(100, 99);
  r = ComputeMeters(in, Money(), defaults());
  EXPECT_EQ(r.message, u("冷水刻度本月刻度不能小于上月或初始刻度,请核对!"));
  EXPECT_FALSE(r.meters[HotWater].computed);

  // A meter not billed for the tenancy is never checked.
  in[ColdWater].offForTenancy = true;
  in[HotWater].offForTenancy = true;
  r = ComputeMeters(in, Money(), defaults());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.meters[ColdWater].usage, 0);
  EXPECT_EQ(Money::fromYuan(r.meters[HotWater].cost), Money());
}

TEST(BillTotal, EveryChargeSharesAndBalanceRounded) {
  Charges c;
  c.rent = yuan(1000);
  c.tv = yuan(20);
  c.other = yuan(10);
  c.custom = {yuan(1), yuan(2), yuan(3), yuan(4), yuan(5), yuan(6)};
  c.meterCosts = {12.5, 66, 96.3, 8};
  c.sharedWaterShare = yuan(7.25);
  c.sharedElecShare = yuan(3.1);
  c.balance = yuan(-50);
  // 1000 + 20 + 10, custom fees 21, meters 182.8 and shares 10.35 make 1244.15; the negative
  // balance is a prepayment and takes off 50.
  EXPECT_EQ(BillTotal(c, false), yuan(1194.15));
  EXPECT_EQ(BillTotal(c, true), yuan(1194));

  // The added fen decides cases near a half: 12.50 becomes 12.51 and goes to 13, while 12.49
  // becomes exactly 12.50 and goes to the even 12, and 13.49 becomes 13.50 and goes to 14.
  struct Case { double amount; double yuanRounded; };
  // Whole yuan of amount + 0.01, an exact half going to the even yuan.
  for (const Case& k : {Case{12.48, 12}, Case{12.50, 13}, Case{12.49, 12}, Case{13.49, 14},
                        Case{13.48, 13}, Case{-3.6, -4}, Case{0, 0}}) {
    Charges one;
    one.rent = yuan(k.amount);
    EXPECT_EQ(BillTotal(one, true), yuan(k.yuanRounded)) << k.amount;
    EXPECT_EQ(BillTotal(one, false), yuan(k.amount)) << k.amount;
  }
}

// Each meter cost counts to the fen, as the bill shows it; the total is rounded once more by the
// settings rule.
TEST(BillTotal, MeterCostsCountedToTheFen) {
  // The cases separate rounding each cost from rounding only their sum. Two costs of 4.005 would
  // add up to 8.01 but are counted as 4.01 each, 8.02. With 0.245 twice the difference reaches the
  // whole yuan: 0.25 + 0.25 + 12 + 0.01 is 12.51 and gives 13, where the unrounded sum would land
  // on 12.50 and give 12.
  struct Case { std::array<double, 4> costs; Money rent; bool wholeYuan; double total; };
  const Case cases[] = {
      {{4.005, 4.005, 0, 0}, Money(), false, 8.02},      // 4.01 + 4.01, as the items show
      {{0.1, 0.2, 0, 0}, Money(), false, 0.3},           // REAL sums land exactly
      {{6.1215, 0, 0, 0}, yuan(1146.5), false, 1152.62},
      {{0.24, 0.25, 0, 0}, yuan(12), true, 12},          // 12.49 + 0.01 = 12.50, ties to even
      {{0.245, 0.245, 0, 0}, yuan(12), true, 13},        // 12.50 + 0.01
      {{-0.005, 0, 0, 0}, Money(), false, -0.01},        // halves away from zero
  };
  for (const Case& t : cases) {
    Charges c;
    c.rent = t.rent;
    c.meterCosts = t.costs;
    EXPECT_EQ(BillTotal(c, t.wholeYuan), yuan(t.total)) << t.costs[0] << " " << t.wholeYuan;
  }
}

// The common starting bill, which comes to 1176.5. The fixed items, rent 1000, fees 36.5 and an
// unpaid balance of 50, make 1086.5; cold water adds 10 x 3 and electricity 100 x 0.6. Hot water
// and gas are left unset and cost nothing. The rent validity ends inside the bill month, so
// switching to a longer cycle makes that cycle's rent due at once.
BillInput monthlyBill() {
  BillInput in;
  in.month = "202405";
  in.tenancy.cycle = u("月交租");
  in.tenancy.persons = 2;
  in.house.monthlyRent = yuan(1000);
  in.house.rentValidUntil = QDate(2024, 5, 20);
  in.house.tvFee = yuan(20);
  in.house.otherFee = yuan(10);
  in.house.customFees = {yuan(5), Money(), Money(), Money(), Money(), yuan(1.5)};
  in.house.balance = yuan(50);
  in.house.rates[ColdWater] = {3, 0, 1, 0, 0};
  in.house.rates[Electricity] = {0.6, 0, 1, 0, 0};
  in.previous[ColdWater] = 100;
  in.readings[ColdWater] = 110;
  in.previous[Electricity] = 1000;
  in.readings[Electricity] = 1100;
  return in;
}

TEST(BillWhole, MonthlyBillWithFeesMetersAndBalance) {
  const BillValues v = ComputeBill(monthlyBill(), defaults());
  ASSERT_TRUE(v.meters.ok);
  EXPECT_TRUE(v.rent.due);
  EXPECT_EQ(v.rent.rent, yuan(1000));
  EXPECT_EQ(v.tv, yuan(20));
  EXPECT_EQ(v.custom[5], yuan(1.5));
  // 1000 + 20 + 10 + 5 + 1.5 + cold 30 + electricity 60 + balance 50.
  EXPECT_EQ(v.total, yuan(1176.5));
}

TEST(BillWhole, CyclesFeeSettingsAndBalances) {
  // Fees normally follow the rent: a quarter that is due charges three months of them, one that is
  // not due charges none. With feesMonthly they are cut loose from the cycle, so a single month's
  // 36.5 is charged whether or not the rent falls due, also on a yearly bill of 12000. The meters
  // are billed in each case.
  struct Case {
    const char* name;
    const char* cycle;
    QDate validUntil;
    bool feesMonthly;
    double balance;
    double rent;
    double tv;
    double total;
  };
  // Meters 90 in every case; fees tv 20, other 10, custom 6.5 a month.
  const Case cases[] = {
      {"quarter due", "季度交租", QDate(2024, 5, 20), false, 0, 3000, 60, 3000 + 60 + 30 + 19.5 + 90},
      {"quarter not due", "季度交租", QDate(2024, 7, 20), false, 0, 0, 0, 90},
      {"quarter not due, fees monthly", "季度交租", QDate(2024, 7, 20), true, 0, 0, 20, 20 + 10 + 6.5 + 90},
      {"year due, fees monthly", "年交租", QDate(2024, 5, 1), true, 0, 12000, 20, 12000 + 36.5 + 90},
      {"unpaid 50 carried", "季度交租", QDate(2024, 7, 20), false, 50, 0, 0, 140},
      {"prepaid 100 carried", "季度交租", QDate(2024, 7, 20), false, -100, 0, 0, -10},
  };
  for (const Case& c : cases) {
    BillInput in = monthlyBill();
    in.tenancy.cycle = u(c.cycle);
    in.house.rentValidUntil = c.validUntil;
    // Replaces the 50 of monthlyBill. A positive balance is owed and a negative one prepaid, and
    // the total is not held at zero: 90 - 100 gives -10.
    in.house.balance = yuan(c.balance);
    BillSettings s = defaults();
    s.feesMonthly = c.feesMonthly;
    const BillValues v = ComputeBill(in, s);
    EXPECT_EQ(v.rent.rent, yuan(c.rent)) << c.name;
    EXPECT_EQ(v.tv, yuan(c.tv)) << c.name;
    EXPECT_EQ(v.total, yuan(c.total)) << c.name;
  }
}

TEST(BillWhole, FeeValidityPerItemAndSharedMeters) {
  BillInput in = monthlyBill();
  in.tenancy.tvValidUntil = QDate(2024, 6, 15);    // TV paid beyond May
  // Ends inside the bill month, so this fee is charged for May, unlike the TV fee.
  in.tenancy.otherValidUntil = QDate(2024, 5, 15);
  in.sharedWaterShare = yuan(12.3);
  in.sharedElecShare = yuan(4.2);
  BillSettings s = defaults();
  s.feeValidityPerItem = true;
  const BillValues v = ComputeBill(in, s);
  EXPECT_EQ(v.tv, Money());
  EXPECT_EQ(v.other, yuan(10));
  // Only the TV fee of 20 drops out, and both shares are added in full, which makes 1173.
  EXPECT_EQ(v.total, yuan(1176.5 - 20 + 12.3 + 4.2));

  s.feeValidityPerItem = false;  // the validity dates count only with the switch
  EXPECT_EQ(ComputeBill(in, s).tv, yuan(20));
}

TEST(BillWhole, FlatWaterPerPersonReplacesTheColdMeter) {
  BillInput in = monthlyBill();
  in.tenancy.cycle = u("季度交租");
  in.house.sharedWater = true;
  in.house.perPersonWater = yuan(15);
  BillSettings s = defaults();
  BillValues v = ComputeBill(in, s);
  EXPECT_EQ(v.flatWater, yuan(90));  // 2 persons x 15 x 3 months
  EXPECT_EQ(Money::fromYuan(v.meters.meters[ColdWater].cost), yuan(90));

  // Monthly meter reading cuts the flat fee to one month, 2 persons x 15, even though the stay
  // still pays its rent by the quarter.
  s.readMetersMonthly = true;
  v = ComputeBill(in, s);
  EXPECT_EQ(Money::fromYuan(v.meters.meters[ColdWater].cost), yuan(30));

  // Switching the cold meter off for the tenancy wins over the house's shared water: there is
  // neither a flat fee nor a metered cost.
  in.tenancy.meterOff[ColdWater] = true;
  v = ComputeBill(in, s);
  EXPECT_EQ(v.flatWater, Money());
  EXPECT_EQ(Money::fromYuan(v.meters.meters[ColdWater].cost), Money());
}

TEST(BillWhole, RoundingToYuanAndToFen) {
  BillInput in = monthlyBill();
  in.house.rates[ColdWater] = {0.583, 0.05, 1, 0, 0};  // (10 x 0.05 + 10) x 0.583 = 6.1215
  BillSettings s = defaults();
  BillValues v = ComputeBill(in, s);
  EXPECT_EQ(v.meters.meters[ColdWater].cost, 6.12);  // stored to the fen
  EXPECT_EQ(v.total, yuan(1152.62));
  s.roundToYuan = true;
  v = ComputeBill(in, s);
  // 1152.62 plus the added fen is 1152.63, which goes up to 1153.
  EXPECT_EQ(v.total, yuan(1153));
}

// A house that charges its meters' losses: every meter cost is stored to the fen and the total is
// the sum of the items as stored, never a fen off from the unrounded costs' sum.
TEST(BillWhole, LossRatesGiveCostsToTheFenThatAddUpToTheTotal) {
  // The totals are 1086.5 plus the four rounded costs: the first case adds 6.12 + 5.01 + 6.6 +
  // 10.48 = 28.21 and gives 1114.71.
  struct Case { std::array<double, 4> usage; std::array<double, 4> price; std::array<double, 4> cost; double total; };
  // Loss rates: cold 0.05, hot 0.1, electricity 0.08, gas 0.03; the fixed items come to 1086.5.
  const Case cases[] = {
      // 6.1215 + 5.005 + 6.5988 + 10.4751 = 28.2015 unrounded, 28.21 as shown
      {{10, 7, 13, 9}, {0.583, 0.65, 0.47, 1.13}, {6.12, 5.01, 6.6, 10.48}, 1114.71},
      // 4.07925 + 4.356 + 56.538 + 2.6883 = 67.66155 unrounded, 67.67 as shown
      {{5, 12, 100, 3}, {0.777, 0.33, 0.5235, 0.87}, {4.08, 4.36, 56.54, 2.69}, 1154.17},
      {{20, 3, 21, 30}, {0.4, 1.37, 0.5, 2.15}, {8.4, 4.52, 11.34, 66.44}, 1177.2},
  };
  // Maps a position in the case rows to its meter. usage, price, cost and loss all list cold, hot,
  // electricity, gas, so reordering one of them means reordering the others.
  const int meters[] = {ColdWater, HotWater, Electricity, Gas};
  const double loss[] = {0.05, 0.1, 0.08, 0.03};
  for (const Case& c : cases) {
    BillInput in = monthlyBill();
    for (int i = 0; i < 4; ++i) {
      // Overwrites the cold-water and electricity rates of monthlyBill too, so its 90 for meters
      // drops out and only the fixed items remain beside these four costs.
      in.house.rates[meters[i]] = {c.price[i], loss[i], 1, 0, 0};
      in.previous[meters[i]] = 100;
      in.readings[meters[i]] = 100 + c.usage[i];
    }
    const BillValues v = ComputeBill(in, defaults());
    ASSERT_TRUE(v.meters.ok);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(v.meters.meters[meters[i]].cost, c.cost[i]) << c.usage[0] << " meter " << i;
    EXPECT_EQ(v.total, yuan(c.total)) << c.usage[0];
  }
}

}  // namespace
