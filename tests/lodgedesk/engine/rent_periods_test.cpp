#include <gtest/gtest.h>

#include "common/engine/rent_periods.h"
#include "support/short_names.h"
#include "support/test_support.h"

using namespace rent;

namespace {

using testsupport::u;
using testsupport::d;

struct DueCase {
  const char* type;
  const char* settle;
  QDate base;
  const char* expected;
};

void checkAll(QString (*fn)(const QString&, const QString&, const QDate&),
              std::initializer_list<DueCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(fn(u(c.type), u(c.settle), c.base), u(c.expected))
        << c.type << " / " << c.settle << " / " << c.base.toString(Qt::ISODate).toStdString();
}

}  // namespace

TEST(PaymentTypes, EveryTypeHasItsMonthCountAndDailyIsNoPeriod) {
  const QStringList texts = PaymentTypeTexts();
  ASSERT_EQ(texts.size(), 21);
  EXPECT_EQ(texts.first(), u("月交租"));
  EXPECT_EQ(texts.last(), u("按天交租"));
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 36, 60, 120, 240, 360, 480, 600};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PaymentTypeMonths(texts[i]), expected[i]) << i;
  EXPECT_EQ(PaymentTypeMonths(DailyPaymentType()), 0);
  EXPECT_EQ(PaymentTypeMonths(u("月交租 ")), 0);  // exact text comparison
  EXPECT_EQ(PaymentTypeMonths(QString()), 0);
}

TEST(NextRentDueDate, MonthlyTypeReachesTheSettlementDayOfTheSameOrNextMonth) {
  checkAll(NextRentDueDate, {
      {"月交租", "15", d(2024, 1, 10), "2024-01-15"},
      {"月交租", "15", d(2024, 1, 20), "2024-02-15"},
      {"月交租", "15", d(2024, 1, 15), "2024-02-15"},
      {"月交租", "5", d(2024, 3, 1), "2024-03-5"},  // the day as the settlement text reads
      // clamped to February; from February's last day the next month's own day 30
      {"月交租", "30", d(2024, 2, 10), "2024-02-29"},
      {"月交租", "30", d(2024, 2, 29), "2024-03-30"},
      // settlement day 0: month end, and from a month's last day the end of the next month
      {"月交租", "0", d(2024, 1, 10), "2024-01-31"},
      {"月交租", "0", d(2024, 1, 31), "2024-02-29"},
      {"月交租", "0", d(2023, 12, 31), "2024-01-31"},
      // "00" always reaches the next month, then its last day
      {"月交租", "00", d(2024, 1, 10), "2024-02-29"},
  });
}

TEST(NextRentDueDate, PeriodTypesReachNMonthsOn) {
  checkAll(NextRentDueDate, {
      {"季度交租", "0", d(2024, 1, 10), "2024-03-31"},
      {"季度交租", "5", d(2024, 1, 10), "2024-04-5"},
      {"双月交租", "0", d(2024, 1, 31), "2024-03-31"},  // January is paid: two months more
      {"七月交租", "31", d(2024, 7, 31), "2025-02-28"},
      {"十一月交租", "10", d(2024, 3, 1), "2025-02-10"},
      {"年交租", "10", d(2024, 2, 29), "2025-02-10"},
      {"年交租", "0", d(2024, 3, 15), "2025-02-28"},
      {"2年交租", "0", d(2024, 1, 10), "2025-12-31"},
      {"50年交租", "12", d(2024, 6, 1), "2074-06-12"},
      {"按天交租", "5", d(2024, 6, 1), ""},
      {"周交租", "5", d(2024, 6, 1), ""},
  });
  EXPECT_EQ(DueDateFromText(NextRentDueDate(u("季度交租"), u("5"), d(2024, 1, 10))), d(2024, 4, 5));
}

// A base on a month's last day with settlement day "0" has that month paid: n months of rent
// reach the end of the n-th month on, in both programs' rules. "月交租" from the last day of a
// short month with a settlement day beyond it reaches that day of the next month.
TEST(NextRentDueDate, EveryMonthItStepsIsAMonthPaid) {
  for (auto fn : {NextRentDueDate, HomeNextRentDueDate}) {
    checkAll(fn, {
        {"月交租", "0", d(2023, 1, 31), "2023-02-28"},
        {"双月交租", "0", d(2023, 1, 31), "2023-03-31"},
        {"季度交租", "0", d(2023, 1, 31), "2023-04-30"},
        {"四月交租", "0", d(2024, 5, 31), "2024-09-30"},
        {"半年交租", "0", d(2023, 1, 31), "2023-07-31"},
        {"年交租", "0", d(2023, 1, 31), "2024-01-31"},
        {"年交租", "0", d(2024, 2, 29), "2025-02-28"},
        // not a month's last day: the base month is the first of the n
        {"双月交租", "0", d(2023, 1, 30), "2023-02-28"},
    });
  }
  checkAll(NextRentDueDate, {
      {"月交租", "29", d(2023, 2, 28), "2023-03-29"},
      {"月交租", "30", d(2023, 2, 28), "2023-03-30"},
      {"月交租", "31", d(2023, 2, 28), "2023-03-31"},
      {"月交租", "31", d(2024, 4, 30), "2024-05-31"},
      {"月交租", "31", d(2024, 3, 31), "2024-04-30"},
  });
}

// A tenancy's first period is paid until where its first rent was charged to.
TEST(FirstPeriodDueDate, EndsWhereTheFirstRentEnds) {
  checkAll(FirstPeriodDueDate, {
      // the part month up to the settlement day and n-1 whole months
      {"季度交租", "15", d(2025, 3, 10), "2025-05-15"},
      {"年交租", "31", d(2024, 2, 10), "2025-01-31"},
      {"月交租", "15", d(2025, 3, 10), "2025-03-15"},
      {"月交租", "31", d(2025, 1, 10), "2025-01-31"},
      {"月交租", "5", d(2025, 3, 10), "2025-04-5"},
      {"季度交租", "0", d(2025, 3, 10), "2025-05-31"},
      // "00": the rest of the start month and n whole months
      {"月交租", "00", d(2023, 1, 1), "2023-02-28"},
      {"月交租", "00", d(2023, 1, 31), "2023-02-28"},
      {"季度交租", "00", d(2023, 1, 1), "2023-04-30"},
      {"半年交租", "00", d(2023, 1, 1), "2023-07-31"},
      {"年交租", "00", d(2023, 1, 31), "2024-01-31"},
      // a whole first month from a short month's last day
      {"月交租", "31", d(2023, 2, 28), "2023-03-31"},
      {"月交租", "29", d(2023, 2, 28), "2023-03-29"},
      {"季度交租", "0", d(2024, 1, 31), "2024-04-30"},
      {"按天交租", "15", d(2025, 3, 10), ""},
  });
}

// lodgehome's own rule: the type's months on at the settlement day for every day but "0", no
// same-month rule; "0" as NextRentDueDate.
TEST(HomeNextRentDueDate, StepsTheTypesMonthsForEveryDayButZero) {
  checkAll(HomeNextRentDueDate, {
      {"月交租", "20", d(2024, 5, 10), "2024-06-20"},
      {"月交租", "31", d(2025, 1, 10), "2025-02-28"},
      {"月交租", "15", d(2024, 12, 14), "2025-01-15"},
      {"月交租", "5", d(2024, 5, 10), "2024-06-5"},
      {"季度交租", "00", d(2024, 5, 10), "2024-08-31"},
      {"月交租", "0", d(2024, 5, 10), "2024-05-31"},
      {"月交租", "0", d(2024, 1, 31), "2024-02-29"},
      {"季度交租", "0", d(2024, 5, 10), "2024-07-31"},
      {"按天交租", "5", d(2024, 6, 1), ""},
  });
}

TEST(NextBillDueDate, StepsAWholePeriodWithoutTheMonthlyExceptions) {
  checkAll(NextBillDueDate, {
      {"月交租", "15", d(2024, 1, 10), "2024-02-15"},
      {"月交租", "0", d(2024, 1, 31), "2024-02-29"},
      {"季度交租", "0", d(2024, 1, 10), "2024-04-30"},
      {"月交租", "31", d(2024, 3, 31), "2024-04-30"},
      {"按天交租", "5", d(2024, 6, 1), ""},
  });
}

TEST(NextSettleDate, MonthlyRuleForEveryTypeWithTheMonthEndRule) {
  checkAll(NextSettleDate, {
      {"年交租", "15", d(2024, 4, 10), "2024-04-15"},
      {"季度交租", "15", d(2024, 4, 30), "2024-06-30"},  // base on a month's last day
      {"月交租", "15", d(2024, 4, 15), "2024-05-15"},
      {"月交租", "0", d(2024, 4, 10), "2024-04-30"},
      {"", "0", d(2024, 4, 30), "2024-05-31"},
  });
}

TEST(DueDates, ASettlementDayThatIsNoNumberIsRefused) {
  for (const char* bad : {"", "abc", "-1"}) {
    EXPECT_THROW(NextRentDueDate(u("月交租"), u(bad), d(2024, 1, 1)), InputError) << bad;
    EXPECT_THROW(NextSettleDate(u("月交租"), u(bad), d(2024, 1, 1)), InputError) << bad;
  }
  EXPECT_THROW(NextBillDueDate(u("月交租"), u("5"), QDate()), InputError);
}

TEST(PrevPeriodMonth, StepsBackOnePeriodOrOneMonth) {
  struct Case {
    const char* month;
    const char* type;
    bool monthly;
    const char* expected;
  };
  const Case cases[] = {
      {"202401", "四月交租", false, "202309"}, {"202405", "季度交租", false, "202402"},
      {"202403", "年交租", false, "202303"},   {"202401", "半年交租", false, "202307"},
      {"202401", "半年交租", true, "202312"},  {"202401", "按天交租", false, "202312"},
      {"202403", "月交租", false, "202402"},   {"202410", "十一月交租", false, "202311"},
      {"20240315", "3年交租", false, "202103"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrevPeriodMonth(u(c.month), u(c.type), c.monthly), u(c.expected)) << c.month << c.type;
  EXPECT_THROW(PrevPeriodMonth(u("2024"), u("月交租"), false), InputError);
}
