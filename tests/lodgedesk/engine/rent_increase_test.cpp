#include <gtest/gtest.h>

#include "common/engine/rent_increase.h"
#include "support/short_names.h"
#include "support/test_support.h"

using namespace rent;
using Kind = IncreaseRent::Kind;

namespace {

using testsupport::u;
using testsupport::d;
using testsupport::yuan;

// Base rent and the steps in force, in order from step 1.
IncreaseSchedule schedule(double base, std::initializer_list<std::pair<QDate, double>> steps) {
  IncreaseSchedule s;
  s.baseRent = yuan(base);
  int i = 0;
  for (const auto& [date, rent] : steps) s.steps[i++] = {true, date, yuan(rent)};
  return s;
}

}  // namespace

TEST(MonthsAndDaysBetween, CountsWholeMonthsAndTheRemainingDays) {
  struct Case {
    QDate start, end;
    int months, days;
  };
  const Case cases[] = {
      {d(2024, 1, 15), d(2024, 2, 1), 0, 17},   {d(2024, 2, 1), d(2024, 2, 15), 0, 14},
      {d(2024, 1, 15), d(2024, 3, 15), 2, 1},   {d(2023, 11, 20), d(2024, 2, 10), 2, 21},
      {d(2023, 3, 20), d(2024, 3, 10), 11, 19}, {d(2024, 5, 6), d(2024, 5, 6), 0, 1},
      {d(2024, 3, 31), d(2024, 3, 1), 0, 0},    // start after end
  };
  for (const auto& c : cases) {
    int months = -9, days = -9;
    MonthsAndDaysBetween(c.start, c.end, months, days);
    EXPECT_EQ(months, c.months) << c.start.toString().toStdString();
    EXPECT_EQ(days, c.days) << c.start.toString().toStdString();
  }
}

TEST(RentWithIncreases, ProratesAPeriodThatTheStepCutsInTwo) {
  const auto s = schedule(1000, {{d(2024, 2, 1), 1200}});
  const IncreaseRent r = RentWithIncreases(s, u("月交租"), d(2024, 1, 15), d(2024, 2, 14));
  EXPECT_EQ(r.kind, Kind::Charged);
  EXPECT_EQ(r.amount, Money::fromFen(112667));  // 1000 x 17/30 + 1200 x 14/30
  ASSERT_TRUE(r.split.has_value());
  const SplitRecord expected{0, 17, yuan(1000), 0, 14, d(2024, 2, 1), yuan(1200)};
  EXPECT_EQ(*r.split, expected);
}

TEST(RentWithIncreases, PicksTheGoverningStep) {
  struct Case {
    const char* name;
    IncreaseSchedule schedule;
    const char* type;
    QDate start, end;
    Kind kind;
    double amount;
    bool split;
  };
  const auto one = schedule(1000, {{d(2024, 2, 1), 1200}});
  const auto two = schedule(1000, {{d(2024, 2, 1), 1200}, {d(2025, 2, 1), 1300}});
  const auto four = schedule(1000, {{d(2024, 2, 1), 1200}, {d(2025, 2, 1), 1300},
                                    {d(2026, 2, 1), 1400}, {d(2027, 2, 1), 1500}});
  auto stepTwoOnly = two;
  stepTwoOnly.steps[0].inForce = false;
  const Case cases[] = {
      {"whole quarter after the step", one, "季度交租", d(2024, 3, 1), d(2024, 5, 31), Kind::Charged, 3600, false},
      {"ends before the first step", one, "季度交租", d(2023, 11, 1), d(2024, 1, 31), Kind::BeforeFirstStep, 1000, false},
      {"steps 1 and 2 only: step 1 whole", two, "月交租", d(2024, 1, 15), d(2024, 2, 14), Kind::Charged, 1200, false},
      {"steps 1 and 2 only: in step 2", two, "月交租", d(2025, 2, 1), d(2025, 2, 28), Kind::Charged, 1300, false},
      {"four steps: end between steps 1 and 2, split at step 1", four, "月交租", d(2024, 1, 15), d(2024, 2, 14), Kind::Charged, 1126.67, true},
      {"four steps: split at step 3", four, "月交租", d(2026, 1, 20), d(2026, 2, 19), Kind::Charged, 1300 * 12 / 30.0 + 1400 * 19 / 30.0, true},
      {"four steps: last step", four, "半年交租", d(2027, 3, 1), d(2027, 8, 31), Kind::Charged, 9000, false},
      {"lower step flags are not consulted", stepTwoOnly, "月交租", d(2024, 3, 1), d(2024, 3, 31), Kind::Charged, 1200, false},
      {"no step in force", schedule(1000, {}), "月交租", d(2024, 1, 1), d(2024, 1, 31), Kind::NoStepInForce, 0, false},
  };
  for (const auto& c : cases) {
    const IncreaseRent r = RentWithIncreases(c.schedule, u(c.type), c.start, c.end);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.amount, yuan(c.amount)) << c.name;
    EXPECT_EQ(r.split.has_value(), c.split) << c.name;
  }
}

TEST(MonthlyRentOn, TheLatestStepInForceOnTheDay) {
  auto s = schedule(1000, {{d(2024, 2, 1), 1200}, {d(2025, 2, 1), 1300}});
  EXPECT_EQ(MonthlyRentOn(s, d(2024, 1, 31)), yuan(1000));
  EXPECT_EQ(MonthlyRentOn(s, d(2024, 2, 1)), yuan(1200));
  EXPECT_EQ(MonthlyRentOn(s, d(2025, 1, 31)), yuan(1200));
  EXPECT_EQ(MonthlyRentOn(s, d(2026, 6, 30)), yuan(1300));
  s.steps[1].inForce = false;  // a step switched off is not in force
  EXPECT_EQ(MonthlyRentOn(s, d(2026, 6, 30)), yuan(1200));
}

TEST(RentWithIncreases, SevenToElevenMonthTypesChargeTheirWholePeriod) {
  const auto s = schedule(1000, {{d(2024, 2, 1), 1200}});
  const char* types[] = {"七月交租", "八月交租", "九月交租", "十月交租", "十一月交租"};
  for (int i = 0; i < 5; ++i) {
    const IncreaseRent r = RentWithIncreases(s, u(types[i]), d(2024, 3, 1), d(2025, 1, 31));
    EXPECT_TRUE(r.applies()) << types[i];
    EXPECT_EQ(r.amount, yuan(1200.0 * (7 + i))) << types[i];
  }
}

TEST(RentWithIncreases, ATypeWithoutMonthsNeverChargesZero) {
  // A whole period at a step's rent needs the type's months; without them no step applies.
  const auto s = schedule(1000, {{d(2024, 2, 1), 1200}});
  for (const char* type : {"按天交租", "", "周交租"}) {
    const IncreaseRent r = RentWithIncreases(s, u(type), d(2024, 3, 1), d(2024, 3, 31));
    EXPECT_EQ(r.kind, Kind::NoPeriodMonths) << type;
    EXPECT_FALSE(r.applies()) << type;
  }
  // Prorating needs no months: a daily tenancy across the step is still split.
  const IncreaseRent split = RentWithIncreases(s, u("按天交租"), d(2024, 1, 20), d(2024, 2, 9));
  EXPECT_TRUE(split.applies());
  EXPECT_EQ(split.amount, yuan(1000 * 12 / 30.0 + 1200 * 9 / 30.0));
}

TEST(SplitRentAtIncrease, OldRentOfALaterStepIsThePreviousStepsRent) {
  const auto s = schedule(1000, {{d(2024, 2, 1), 1200}, {d(2025, 2, 1), 1300}});
  const IncreaseRent r = SplitRentAtIncrease(2, s, u("月交租"), d(2025, 1, 1), d(2025, 3, 10));
  ASSERT_TRUE(r.split.has_value());
  EXPECT_EQ(r.split->oldRent, yuan(1200));
  EXPECT_EQ(r.split->months1, 1);
  EXPECT_EQ(r.split->days1, 1);   // 1 Jan to 1 Feb: equal days count 1
  EXPECT_EQ(r.split->months2, 1);
  EXPECT_EQ(r.split->days2, 10);  // 9 days plus one
  EXPECT_EQ(r.amount, yuan(1200 * 31 / 30.0 + 1300 * 40 / 30.0));
}
