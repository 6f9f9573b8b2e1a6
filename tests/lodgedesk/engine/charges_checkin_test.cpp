#include <gtest/gtest.h>

#include "common/engine/charges_checkin.h"
#include "support/short_names.h"
#include "common/engine/rent_periods.h"
#include "support/test_support.h"

using namespace rent;

namespace {

using testsupport::u;
using testsupport::d;
using testsupport::yuan;

CheckinContract contract(const char* type, QDate start, const char* settle, double rent) {
  CheckinContract c;
  c.paymentType = u(type);
  c.start = start;
  c.end = start.addYears(1);
  c.settleDay = u(settle);
  c.rent = yuan(rent);
  c.previousDays = 7;
  return c;
}

HouseFeeBases fees(double tv, double other = 0, double custom1 = 0) {
  HouseFeeBases f;
  f.tv = yuan(tv);
  f.other = yuan(other);
  f.custom[0] = yuan(custom1);
  return f;
}

// Base rent 1000 and one step in force.
IncreaseSchedule oneStep(QDate date, double rent) {
  IncreaseSchedule s;
  s.baseRent = yuan(1000);
  s.steps[0] = {true, date, yuan(rent)};
  return s;
}

const ChargeSettings kFen{false, false, false};
const ChargeSettings kYuan{false, false, true};

}  // namespace

TEST(ComputeCheckinCharges, FirstPeriodRentDaysAndFees) {
  struct Case {
    const char* name;
    CheckinContract contract;
    HouseFeeBases fees;
    double firstRent;
    int days;
    double tv;
    double other;
  };
  auto daily = contract("按天交租", d(2024, 3, 1), "0", 80);
  daily.end = d(2024, 3, 11);
  auto dailySameDay = daily;
  dailySameDay.end = daily.start;
  const Case cases[] = {
      {"two months from day 20, settlement day 5", contract("双月交租", d(2024, 4, 20), "5", 900), fees(30), 1380, 16, 46, 0},
      {"monthly, start before the settlement day", contract("月交租", d(2024, 3, 5), "20", 1550), fees(0), 800, 16, 0, 0},
      {"quarterly, start before the settlement day", contract("季度交租", d(2024, 3, 5), "20", 1550), fees(0), 3900, 16, 0, 0},
      {"settlement day 0 in February", contract("月交租", d(2023, 2, 10), "0", 1400), fees(0), 950, 19, 0, 0},
      {"start on the settlement day: whole periods", contract("年交租", d(2024, 3, 20), "20", 1000), fees(30, 20), 12000, 31, 360, 240},
      {"eleven months", contract("十一月交租", d(2024, 3, 20), "20", 1000), fees(10), 11000, 31, 110, 0},
      {"daily rent: day count, one month of fees", daily, fees(30, 20), 800, 10, 30, 20},
      {"daily rent, end on the start day", dailySameDay, fees(30), 80, 7, 30, 0},
      {"no payment type: day count, no fees", contract("", d(2024, 3, 5), "20", 10), fees(30), 3650, 16, 0, 0},
      {"unknown payment type", contract("周交租", d(2024, 3, 5), "20", 10), fees(30), 3650, 16, 0, 0},
      // a settlement day beyond the start month's length is its last day: one month, not 30/28
      {"settlement day 30 from 1 February", contract("月交租", d(2023, 2, 1), "30", 1400), fees(28), 1400, 28, 28, 0},
      // "00": paid until the end of the month n months on, so the rest of the start month and n
      // whole months are charged
      {"00 from a month's first day", contract("月交租", d(2023, 1, 1), "00", 3000), fees(31), 6000, 31, 62, 0},
      {"00 from a month's last day", contract("月交租", d(2023, 1, 31), "00", 3000), fees(31), 3096.77, 1, 32, 0},
      {"00 quarterly", contract("季度交租", d(2023, 1, 1), "00", 3000), fees(10), 12000, 31, 40, 0},
      {"00 yearly", contract("年交租", d(2023, 1, 31), "00", 3000), fees(0), 36096.77, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const CheckinCharges r = ComputeCheckinCharges(c.contract, c.fees, nullptr, kFen);
    EXPECT_EQ(r.firstRent, yuan(c.firstRent)) << c.name;
    EXPECT_EQ(r.days, c.days) << c.name;
    EXPECT_EQ(r.tv, yuan(c.tv)) << c.name;
    EXPECT_EQ(r.other, yuan(c.other)) << c.name;
    EXPECT_FALSE(r.split.has_value()) << c.name;
  }
}

TEST(ComputeCheckinCharges, AmountDueIncludesDepositsAndIsRounded) {
  auto c = contract("月交租", d(2024, 4, 20), "5", 900);  // 16 of 30 days
  c.deposits = yuan(2000);
  const CheckinCharges r = ComputeCheckinCharges(c, fees(30, 0, 18.75), nullptr, kFen);
  EXPECT_EQ(r.firstRent, yuan(480));
  EXPECT_EQ(r.tv, yuan(16));
  EXPECT_EQ(r.custom[0], yuan(10));
  EXPECT_EQ(r.due, yuan(2506));
  EXPECT_EQ(r.received, r.due);

  // Whole yuan: every fee and the first rent first, then the total.
  auto odd = contract("双月交租", d(2024, 4, 20), "5", 1000);  // 1533.33
  odd.deposits = yuan(0.4);
  const CheckinCharges whole = ComputeCheckinCharges(odd, fees(10), nullptr, kYuan);
  EXPECT_EQ(whole.firstRent, yuan(1533));
  EXPECT_EQ(whole.tv, yuan(15));  // 15.33
  EXPECT_EQ(whole.due, yuan(1548));  // 1548.4
  const CheckinCharges fen = ComputeCheckinCharges(odd, fees(10), nullptr, kFen);
  EXPECT_EQ(fen.firstRent, yuan(1533.33));
  EXPECT_EQ(fen.due, yuan(1549.06));
}

TEST(ComputeCheckinCharges, FeesMonthlyChargesNoFeesAndLeavesTheFirstRentUnrounded) {
  const ChargeSettings monthly{true, true, true};
  const IncreaseSchedule s = oneStep(d(2024, 1, 1), 1500);
  auto c = contract("双月交租", d(2024, 4, 20), "5", 1000);
  c.rentValidUntil = d(2024, 6, 5);
  const CheckinCharges r = ComputeCheckinCharges(c, fees(30, 20, 10), &s, monthly);
  EXPECT_EQ(r.firstRent, yuan(1533.33));  // no increase, no rounding
  EXPECT_TRUE(r.tv.isZero());
  EXPECT_TRUE(r.other.isZero());
  EXPECT_TRUE(r.custom[0].isZero());
  EXPECT_EQ(r.due, yuan(1533));
  EXPECT_EQ(r.received, yuan(1533));
}

TEST(ComputeCheckinCharges, RentIncreaseReplacesTheFirstRentOnlyWhenAStepGoverns) {
  const ChargeSettings on{false, true, false};
  const IncreaseSchedule s = oneStep(d(2024, 2, 1), 1200);
  // A month from 15 January to 14 February begins before the step: the tenancy's rent.
  auto c = contract("月交租", d(2024, 1, 15), "14", 1000);
  c.rentValidUntil = d(2024, 2, 14);
  const CheckinCharges before = ComputeCheckinCharges(c, fees(0), &s, on);
  EXPECT_EQ(before.firstRent, yuan(1000));
  EXPECT_FALSE(before.split.has_value());

  // The period ends before the first step: the house's base rent is not the tenant's rent.
  auto early = contract("月交租", d(2023, 12, 1), "0", 900);
  early.rentValidUntil = d(2023, 12, 31);
  EXPECT_EQ(ComputeCheckinCharges(early, fees(0), &s, on).firstRent, yuan(900));

  // A step rent equal to the tenancy's rent, or a schedule without steps: the first rent stays.
  auto same = contract("月交租", d(2024, 3, 10), "20", 1200);  // 11 of 31 days
  same.rentValidUntil = d(2024, 3, 20);
  EXPECT_EQ(ComputeCheckinCharges(same, fees(0), &s, on).firstRent, yuan(425.81));
  IncreaseSchedule none;
  none.baseRent = yuan(1000);
  EXPECT_EQ(ComputeCheckinCharges(same, fees(0), &none, on).firstRent, yuan(425.81));

  // A daily rent is not replaced by the steps' monthly rents.
  auto daily = contract("按天交租", d(2024, 1, 20), "0", 80);
  daily.end = daily.rentValidUntil = d(2024, 2, 9);
  EXPECT_EQ(ComputeCheckinCharges(daily, fees(0), &s, on).firstRent, yuan(80 * 20));
}

TEST(ComputeCheckinCharges, APartFirstMonthIsChargedItsDaysAtTheRentInForce) {
  // Check-in on 2024-03-10, settlement day 20, the tenancy's rent 1000: 11 of March's 31 days,
  // then the whole months to the rent-valid-until date, each at the rent in force on its first day.
  const ChargeSettings on{false, true, false};
  struct Case {
    const char* type;
    QDate validUntil;
    QDate step;
    double firstRent;
  };
  const Case cases[] = {
      // A step to 1200 in force since 2024-02-01.
      {"月交租", d(2024, 3, 20), d(2024, 2, 1), 425.81},
      {"季度交租", d(2024, 5, 20), d(2024, 2, 1), 2825.81},
      {"半年交租", d(2024, 8, 20), d(2024, 2, 1), 6425.81},
      // A step on 2024-04-01 governs the months from 04-21 on.
      {"季度交租", d(2024, 5, 20), d(2024, 4, 1), 354.84 + 1000 + 1200},
      {"半年交租", d(2024, 8, 20), d(2024, 4, 1), 354.84 + 1000 + 4 * 1200},
  };
  for (const auto& c : cases) {
    const IncreaseSchedule s = oneStep(c.step, 1200);
    auto k = contract(c.type, d(2024, 3, 10), "20", 1000);
    k.rentValidUntil = c.validUntil;
    const CheckinCharges r = ComputeCheckinCharges(k, fees(0), &s, on);
    EXPECT_EQ(r.firstRent, yuan(c.firstRent)) << c.type << " step " << c.step.toString().toStdString();
    EXPECT_EQ(r.days, 11);
  }
  // The step inside the period splits it: 11 days and a month at 1000, the rest at 1200.
  const IncreaseSchedule s = oneStep(d(2024, 4, 1), 1200);
  auto k = contract("季度交租", d(2024, 3, 10), "20", 1000);
  k.rentValidUntil = d(2024, 5, 20);
  const CheckinCharges r = ComputeCheckinCharges(k, fees(0), &s, on);
  ASSERT_TRUE(r.split.has_value());
  const SplitRecord expected{1, 11, yuan(1000), 1, 0, d(2024, 4, 1), yuan(1200)};
  EXPECT_EQ(*r.split, expected);
  // With "00" the rest of March is followed by three whole months, each at the step's rent.
  auto monthEnd = contract("季度交租", d(2024, 3, 10), "00", 1000);
  monthEnd.rentValidUntil = d(2024, 6, 30);
  const IncreaseSchedule since = oneStep(d(2024, 2, 1), 1200);
  EXPECT_EQ(ComputeCheckinCharges(monthEnd, fees(0), &since, on).firstRent, yuan(851.61 + 3 * 1200));
}

TEST(ComputeCheckinCharges, WholeYuanRoundsEachAmountOnceFromItsExactValue) {
  // 10 of 30 days (from 21 April, settlement at month end). A TV fee of 1.48 gives 0.4933...,
  // which the rule takes to 1 (0.5033); rounding to the fen first would give 0.49 -> 0.50 -> 0.
  auto c = contract("月交租", d(2024, 4, 21), "0", 1501.48);  // 500.4933...
  const CheckinCharges r = ComputeCheckinCharges(c, fees(1.48, 0, 1.48), nullptr, kYuan);
  EXPECT_EQ(r.tv, yuan(1));
  EXPECT_EQ(r.custom[0], yuan(1));
  EXPECT_EQ(r.firstRent, yuan(501));
  EXPECT_EQ(r.due, yuan(503));
  EXPECT_EQ(ComputeCheckinCharges(c, fees(1.48), nullptr, kFen).tv, yuan(0.49));

  // With fees charged monthly only the total is rounded, also from the exact first rent.
  const CheckinCharges monthly = ComputeCheckinCharges(c, fees(1.48), nullptr, {true, false, true});
  EXPECT_EQ(monthly.firstRent, yuan(500.49));
  EXPECT_EQ(monthly.due, yuan(501));
}

TEST(ComputeCheckinCharges, RefusesWhatCannotBeCharged) {
  auto backwards = contract("按天交租", d(2024, 3, 11), "0", 80);
  backwards.end = d(2024, 3, 1);
  EXPECT_THROW(ComputeCheckinCharges(backwards, fees(0), nullptr, kFen), InputError);
  // Another text keeps the day-count rent, negative as it is, and the days of the first period.
  backwards.paymentType = u("周交租");
  const CheckinCharges other = ComputeCheckinCharges(backwards, fees(30), nullptr, kFen);
  EXPECT_EQ(other.firstRent, yuan(-800));
  EXPECT_EQ(other.days, 21);
  EXPECT_TRUE(other.tv.isZero());
  // A month type does not charge by the day count, so its end date does not matter here.
  backwards.paymentType = u("月交租");
  EXPECT_NO_THROW(ComputeCheckinCharges(backwards, fees(0), nullptr, kFen));
  // A day-count rent needs an end date.
  auto open = contract("", d(2024, 3, 1), "0", 80);
  open.end = QDate();
  EXPECT_THROW(ComputeCheckinCharges(open, fees(0), nullptr, kFen), InputError);

  for (const char* bad : {"", "x", "-1"})
    EXPECT_THROW(ComputeCheckinCharges(contract("月交租", d(2024, 3, 1), bad, 100), fees(0), nullptr, kFen),
                 InputError) << bad;
}

// Whole months a typed paid-until date adds to the first period are charged with it: their rent
// (each month at the rent in force on its first day) and their fees. Monthly from 2024-03-10,
// settlement day 20, rent 1000, TV fee 30: 11 of March's 31 days, then two whole months to 05-20.
TEST(ComputeCheckinCharges, MonthsAddedToTheFirstPeriodAreChargedWithIt) {
  struct Case {
    const char* name;
    bool withStep;  // a step to 1200 on 2024-04-01, rent increases on
    double firstRent;
  };
  const Case cases[] = {
      {"without steps", false, 354.84 + 2 * 1000},
      {"a step governs the last month", true, 354.84 + 1000 + 1200},
  };
  for (const Case& c : cases) {
    const IncreaseSchedule s = oneStep(d(2024, 4, 1), 1200);
    auto k = contract("月交租", d(2024, 3, 10), "20", 1000);
    k.rentValidUntil = d(2024, 5, 20);
    k.extraMonths = 2;
    const CheckinCharges r =
        ComputeCheckinCharges(k, fees(30), c.withStep ? &s : nullptr, ChargeSettings{false, c.withStep, false});
    EXPECT_EQ(r.firstRent, yuan(c.firstRent)) << c.name;
    EXPECT_EQ(r.tv, yuan(70.65)) << c.name;  // 30 x (2 + 11/31)
    EXPECT_EQ(r.days, 11) << c.name;
  }
}
