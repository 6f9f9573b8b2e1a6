#include <gtest/gtest.h>

#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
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

TEST(RentWithIncreases, EachMonthAtTheRentInForceOnItsFirstDay) {
  // Rent 1000, a step to 1100 from the first day of the period's last month; settlement day 20.
  struct Case {
    const char* type;
    QDate end, step;
    double rent;
  };
  const Case cases[] = {
      {"月交租", d(2024, 6, 20), d(2024, 5, 21), 1100},
      {"双月交租", d(2024, 7, 20), d(2024, 6, 21), 2100},
      {"季度交租", d(2024, 8, 20), d(2024, 7, 21), 3100},
      {"半年交租", d(2024, 11, 20), d(2024, 10, 21), 6100},
      {"年交租", d(2025, 5, 20), d(2025, 4, 21), 12100},
  };
  for (const auto& c : cases) {
    const auto one = schedule(1000, {{c.step, 1100}});
    // A second step a year later does not change a period that ends before it.
    const auto two = schedule(1000, {{c.step, 1100}, {c.step.addYears(1), 1200}});
    for (const auto* s : {&one, &two}) {
      const IncreaseRent r = RentWithIncreases(*s, u(c.type), d(2024, 5, 21), c.end, 20);
      EXPECT_EQ(r.kind, Kind::Charged) << c.type;
      EXPECT_EQ(r.amount, yuan(c.rent)) << c.type << (s == &two ? " with a second step" : "");
    }
    // The rent changes at the step inside the period: the months at each rent are recorded.
    const IncreaseRent r = RentWithIncreases(one, u(c.type), d(2024, 5, 21), c.end, 20);
    const int months = PaymentTypeMonths(u(c.type));
    if (months == 1) {
      EXPECT_FALSE(r.split.has_value());
      continue;
    }
    ASSERT_TRUE(r.split.has_value()) << c.type;
    const SplitRecord expected{months - 1, 0, yuan(1000), 1, 0, c.step, yuan(1100)};
    EXPECT_EQ(*r.split, expected) << c.type;
  }
}

TEST(RentWithIncreases, AStepInsideAMonthTakesEffectFromTheNextMonth) {
  // Step on 2024-06-01 at 1200; quarter from 2024-05-21 by settlement day 20: the month from
  // 05-21 is still at 1000, those from 06-21 and 07-21 at 1200.
  const auto s = schedule(1000, {{d(2024, 6, 1), 1200}});
  EXPECT_EQ(RentWithIncreases(s, u("季度交租"), d(2024, 5, 21), d(2024, 8, 20), 20).amount, yuan(3400));
  // Month-end settlement counts calendar months: the step on 1 March governs March and April.
  const auto march = schedule(1000, {{d(2024, 3, 1), 1200}});
  for (int settle : {0, -1})
    EXPECT_EQ(RentWithIncreases(march, u("季度交租"), d(2024, 2, 1), d(2024, 4, 30), settle).amount, yuan(3400))
        << settle;
  // Settlement day 30 ends February on its last day and the next months on the 30th.
  const auto day31 = schedule(1000, {{d(2024, 3, 31), 1200}});
  EXPECT_EQ(RentWithIncreases(day31, u("季度交租"), d(2024, 1, 31), d(2024, 4, 30), 30).amount, yuan(3200));
  EXPECT_EQ(WholeMonthStarts(d(2024, 4, 30), 3, 30), (QList<QDate>{d(2024, 1, 31), d(2024, 3, 1), d(2024, 3, 31)}));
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
  // Steps 1 and 3 on one day, step 2 empty: the later-numbered step governs from that day.
  auto sameDay = schedule(1000, {{d(2024, 3, 1), 1100.37}, {QDate(), 0}, {d(2024, 3, 1), 1100}});
  sameDay.steps[1].inForce = false;
  const Case cases[] = {
      {"whole quarter after the step", one, "季度交租", d(2024, 3, 1), d(2024, 5, 31), Kind::Charged, 3600, false},
      {"ends before the first step", one, "季度交租", d(2023, 11, 1), d(2024, 1, 31), Kind::BeforeFirstStep, 1000, false},
      // The month from 15 January begins before the step: no step governs it.
      {"step inside the only month", one, "月交租", d(2024, 1, 15), d(2024, 2, 14), Kind::BeforeFirstStep, 1000, false},
      {"steps 1 and 2: month before step 1", two, "月交租", d(2024, 1, 15), d(2024, 2, 14), Kind::BeforeFirstStep, 1000, false},
      {"steps 1 and 2: in step 2", two, "月交租", d(2025, 2, 1), d(2025, 2, 28), Kind::Charged, 1300, false},
      {"four steps: in step 1", four, "月交租", d(2024, 2, 15), d(2024, 3, 14), Kind::Charged, 1200, false},
      {"four steps: across step 3", four, "双月交租", d(2026, 1, 20), d(2026, 3, 19), Kind::Charged, 1300 + 1400, true},
      {"four steps: last step", four, "半年交租", d(2027, 3, 1), d(2027, 8, 31), Kind::Charged, 9000, false},
      {"a step not in force is not charged", stepTwoOnly, "月交租", d(2024, 3, 1), d(2024, 3, 31), Kind::BeforeFirstStep, 1000, false},
      {"two years across two steps", four, "2年交租", d(2025, 1, 1), d(2026, 12, 31), Kind::Charged, 1200 + 12 * 1300 + 11 * 1400, true},
      {"no step in force", schedule(1000, {}), "月交租", d(2024, 1, 1), d(2024, 1, 31), Kind::NoStepInForce, 0, false},
      {"two steps on one day", sameDay, "季度交租", d(2024, 3, 11), d(2024, 6, 10), Kind::Charged, 3300, false},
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
  // Of two steps on one day the later-numbered one.
  s.steps[2] = {true, d(2024, 2, 1), yuan(1250)};
  EXPECT_EQ(MonthlyRentOn(s, d(2024, 2, 1)), yuan(1250));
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
  // The steps are monthly rents: a type without months (a daily rent, an unknown text) is
  // never charged by them, across a step or after it.
  const auto s = schedule(1000, {{d(2024, 2, 1), 1200}});
  for (const char* type : {"按天交租", "", "周交租"}) {
    for (const QDate& start : {d(2024, 3, 1), d(2024, 1, 20)}) {
      const IncreaseRent r = RentWithIncreases(s, u(type), start, start.addDays(20));
      EXPECT_EQ(r.kind, Kind::NoPeriodMonths) << type;
      EXPECT_FALSE(r.applies()) << type;
    }
  }
}
