/*
 * Exercises the date helpers reached through GetAllClass().DatetimeBase: month ends, clamped month
 * arithmetic and two conversions that work on plain digit text such as 20001102. Each test runs a
 * local table of inputs and expected results. The two text helpers report bad input in a message
 * and return an empty string, so a ScriptedDialogs object stands by to record what was shown. The
 * short date format is static state shared by the whole process, so the test that changes it sets
 * it back.
 */
#include <gtest/gtest.h>

#include "cs_library/csAllClass.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {
const QString kRangeMessage = QStringLiteral("输入的时间标识超出范围，表示为0，1，2！");
const QString kFormatMessage = QStringLiteral("时间处理出错，请查看传入的时间格式是否20001102这格式！");
const QString kIntFormatMessage = QStringLiteral("时间处理出错，请查看传入的时间格式是否20001112这格式！");
}  // namespace

TEST(Dates, MonthEndAndClampedMonths) {
  TclassDatetimeBase& dates = GetAllClass().DatetimeBase;
  for (int day = 1; day <= 29; ++day)
    EXPECT_EQ(dates.MonthEnd(QDate(2000, 2, day)), QDate(2000, 2, 29)) << day;
  // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 above is one.
  EXPECT_EQ(dates.MonthEnd(QDate(1900, 2, 10)), QDate(1900, 2, 28));
  EXPECT_EQ(dates.MonthEnd(QDate(2001, 12, 5)), QDate(2001, 12, 31));

  struct Case { int months, year, month, day; QDate expected; };
  // The month moves first, then the day is cut to that month's length: 2000-01-31 plus 1 gives
  // 2000-02-29, plus 23 gives 2001-12-31. Negative counts cross years, so -13 from January 2000 is
  // December 1998.
  const Case cases[] = {
      {1, 2000, 1, 31, QDate(2000, 2, 29)},  {1, 2001, 1, 31, QDate(2001, 2, 28)},
      {12, 2000, 2, 29, QDate(2001, 2, 28)}, {-3, 2000, 3, 15, QDate(1999, 12, 15)},
      {12, 2000, 1, 5, QDate(2001, 1, 5)},   {-1, 2000, 1, 5, QDate(1999, 12, 5)},
      {-12, 2000, 1, 5, QDate(1999, 1, 5)},  {-13, 2000, 1, 5, QDate(1998, 12, 5)},
      {23, 2000, 1, 31, QDate(2001, 12, 31)}, {0, 2000, 2, 31, QDate(2000, 2, 29)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dates.AddMonthsClamped(c.months, c.year, c.month, c.day), c.expected)
        << c.months << " months from " << c.year << "-" << c.month << "-" << c.day;
  EXPECT_THROW(dates.AddMonthsClamped(1, 2000, 1, 0), std::invalid_argument);
}

TEST(Dates, IncDateTextAddsYearsMonthsAndDays) {
  ui::ScriptedDialogs dialogs;  // none of these may show a message
  struct Case { const char* text; int amount; int kind; const char* expected; };
  // The third value picks the unit: 0 adds years, 1 months, 2 days. Adding 0 months to the
  // impossible 20000231 cuts it to 20000229, and characters after the eighth are ignored.
  const Case cases[] = {
      {"20000229", 1, 0, "20010228"},  {"20000229", 4, 0, "20040229"},
      {"20000229", -1, 0, "19990228"}, {"20000131", 1, 1, "20000229"},
      {"20000131", -2, 1, "19991130"}, {"20000131", 12, 1, "20010131"},
      {"20000131", 23, 1, "20011231"}, {"20000131", 30, 2, "20000301"},
      {"20000131", -31, 2, "19991231"}, {"20000231", 0, 1, "20000229"},
      {"20001102", 0, 2, "20001102"},  {"20001102extra", 1, 2, "20001103"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetAllClass().DatetimeBase.IncDateText(QString::fromLatin1(c.text), c.amount, c.kind),
              QString::fromLatin1(c.expected))
        << c.text << " " << c.amount << " kind " << c.kind;
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(Dates, IncDateTextReportsBadInput) {
  struct Case { const char* text; int amount; int kind; QString message; };
  // The same 20000231 is refused when days are added, since no cut applies there. 99991231 plus
  // one day would need a five-digit year and is reported as a format error too.
  const Case cases[] = {
      {"20000101", 1, 3, kRangeMessage},      {"20000101", 1, -1, kRangeMessage},
      {"2000-1-1", 1, 0, kFormatMessage},     {"2000-1-1", 1, 1, kFormatMessage},
      {"2000-1-1", 1, 2, kFormatMessage},     {"20000231", 0, 2, kFormatMessage},
      {"20001301", 1, 0, kFormatMessage},     {"2000ab01", 1, 2, kFormatMessage},
      {"", 1, 1, kFormatMessage},             {"99991231", 1, 2, kFormatMessage},
  };
  ui::setProgramTitle(QStringLiteral("青禾舍"));
  for (const Case& c : cases) {
    // A new recorder for each case, so the count below covers this case alone.
    ui::ScriptedDialogs dialogs;
    EXPECT_EQ(GetAllClass().DatetimeBase.IncDateText(QString::fromLatin1(c.text), c.amount, c.kind),
              QString())
        << c.text << " kind " << c.kind;
    ASSERT_EQ(dialogs.shown().size(), 1u) << c.text << " kind " << c.kind;
    EXPECT_EQ(dialogs.shown()[0].text, c.message) << c.text << " kind " << c.kind;
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("青禾舍"));
  }
}

TEST(Dates, IntDateToTextInsertsTheDateSeparator) {
  struct Case { const char* text; const char* expected; };
  // The number is padded to eight digits, so 123 becomes 00000123 and then 0000-01-23; digits past
  // the eighth are dropped. The calendar is not consulted: 0 gives 0000-00-00.
  const Case cases[] = {
      {"20001112", "2000-11-12"}, {"123", "0000-01-23"}, {"-20001112", "-2000-11-12"},
      {"2000111299", "2000-11-12"}, {"0", "0000-00-00"},
  };
  {
    ui::ScriptedDialogs dialogs;
    for (const Case& c : cases)
      EXPECT_EQ(GetAllClass().DatetimeBase.IntDateToText(QString::fromLatin1(c.text)),
                QString::fromLatin1(c.expected))
          << c.text;
    EXPECT_TRUE(dialogs.shown().empty());
  }

  // The separator follows the program's short date format.
  TclassDatetimeBase::SetShortDateFormat(QStringLiteral("yyyy/M/d"));
  EXPECT_EQ(GetAllClass().DatetimeBase.IntDateToText(QStringLiteral("20001112")),
            QStringLiteral("2000/11/12"));
  TclassDatetimeBase::SetShortDateFormat(QStringLiteral("yyyy-MM-dd"));

  // Text that already has dashes is not a whole number and is refused like letters.
  for (const char* bad : {"abc", "", "2000-11-12"}) {
    ui::ScriptedDialogs dialogs;
    EXPECT_EQ(GetAllClass().DatetimeBase.IntDateToText(QString::fromLatin1(bad)), QString()) << bad;
    EXPECT_EQ(dialogs.messages(), QStringList{kIntFormatMessage}) << bad;
  }
}
