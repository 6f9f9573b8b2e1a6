#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/core/paths.h"
#include "support/test_support.h"

TEST(Money, ReadsAndWritesAmounts) {
  struct Case { const char* text; std::int64_t fen; const char* fixed; const char* plain; };
  const Case cases[] = {
      {"1234.5", 123450, "1234.50", "1234.5"}, {"-35.8", -3580, "-35.80", "-35.8"},
      {"0", 0, "0.00", "0"},                   {" 12 ", 1200, "12.00", "12"},
      {"0.29999999", 30, "0.30", "0.3"},       {"-0.004", 0, "0.00", "0"},
  };
  for (const auto& c : cases) {
    const Money m = Money::fromText(QString::fromUtf8(c.text));
    EXPECT_EQ(m.fen(), c.fen) << c.text;
    EXPECT_EQ(m.toText(), QString::fromUtf8(c.fixed)) << c.text;
    EXPECT_EQ(m.toPlainText(), QString::fromUtf8(c.plain)) << c.text;
  }
  bool ok = true;
  EXPECT_TRUE(Money::fromText(QStringLiteral("abc"), &ok).isZero());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Money::fromVariant(QVariant()).isZero());
  EXPECT_EQ(Money::fromYuan(0.1 + 0.2).fen(), 30);
  // Whole amounts on both sides of the largest one taken without rounding.
  for (const double yuan : {0.0, -0.0, 1200.0, -350.0, 999999999.0, -999999999.0, 1e9, 1e9 + 1, -1e9 - 3})
    EXPECT_EQ(Money::fromYuan(yuan).fen(), static_cast<std::int64_t>(yuan) * 100) << yuan;
}

TEST(Money, RefusesAmountsItCannotHold) {
  // Never a silent INT64_MIN: an infinite or absurd amount is refused where it is made.
  for (const double yuan : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 1e16, -9.3e16}) {
    SCOPED_TRACE(yuan);
    EXPECT_FALSE(Money::holds(yuan));
    EXPECT_THROW(Money::fromYuan(yuan), Money::RangeError);
    EXPECT_THROW(Money::fromVariant(yuan), Money::RangeError);
  }
  EXPECT_TRUE(Money::holds(Money::kMaxYuan));
  EXPECT_EQ(Money::fromYuan(-Money::kMaxYuan).fen(), -100 * std::int64_t(Money::kMaxYuan));
  for (const char* text : {"1e999", "-1e999", "1e16", "nan", "inf"}) {
    bool ok = true;
    EXPECT_TRUE(Money::fromText(QString::fromLatin1(text), &ok).isZero()) << text;
    EXPECT_FALSE(ok) << text;
  }
  try {
    Money::fromYuan(std::numeric_limits<double>::infinity());
  } catch (const Money::RangeError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("金额超出范围"))) << e.message().toStdString();
  }
  // An operation whose result Money cannot hold is refused too.
  EXPECT_THROW(Money::fromYuan(1e9).times(1e9), Money::RangeError);
}

TEST(Money, RoundsToWholeYuanByTheSettingsRule) {
  // amount + 0.01, then the nearest yuan with exact halves to the even yuan
  struct Case { std::int64_t fen; std::int64_t yuanFen; };
  const Case cases[] = {
      {1249, 1200}, {1250, 1300}, {1349, 1400}, {1449, 1400}, {1450, 1500}, {1548, 1500},
      {1549, 1600}, {-1251, -1200}, {-1252, -1300}, {-1250, -1200}, {0, 0}, {-1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Money::fromFen(c.fen).round(true).fen(), c.yuanFen) << c.fen;
  EXPECT_EQ(Money::fromFen(1249).round(false).fen(), 1249);
}

TEST(Money, RoundsAnExactFractionOnce) {
  // fen numerator / denominator: 49.45 fen is 0.4945 yuan, which whole-yuan rounding takes to 1
  // (0.5045), while rounding to the fen first would give 0.49 -> 0.50 -> 0 (half to even).
  struct Case { std::int64_t num, den; bool wholeYuan; std::int64_t fen; };
  const Case cases[] = {
      {4945, 100, true, 100},   {4945, 100, false, 49},  {4950, 100, false, 50},
      {-4950, 100, false, -50}, {4900, 100, true, 0},    {14900, 100, true, 200},
      {460000, 3, true, 153300}, {460000, 3, false, 153333}, {-14951, 100, true, -100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Money::rounded(c.num, c.den, c.wholeYuan).fen(), c.fen) << c.num << "/" << c.den;
}

TEST(Money, MultipliesAndDividesExactly) {
  EXPECT_EQ(Money::fromFen(100000).mulDiv(1, 3).fen(), 33333);
  EXPECT_EQ(Money::fromFen(100000).mulDiv(2, 3).fen(), 66667);
  EXPECT_EQ(Money::fromFen(-100000).mulDiv(2, 3).fen(), -66667);
  EXPECT_EQ(Money::fromFen(150).mulDiv(1, 0).fen(), 0);
  EXPECT_EQ(Money::fromFen(1000).times(1.5).fen(), 1500);
}

TEST(Paths, MapsWindowsPathsIntoTheInstallation) {
  testsupport::TempInstall install;
  EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("c:\\2024-01-05Log.Txt")),
            install.file(QStringLiteral("2024-01-05Log.Txt")));
  EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("d:\\book1.xls")),
            install.file(QStringLiteral("book1.xls")));
  EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("report\\bill.frf")),
            install.file(QStringLiteral("report/bill.frf")));
  EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("/tmp/x.ini")), QStringLiteral("/tmp/x.ini"));
}

TEST(Clock, CanBeFixedAndReleased) {
  Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(8, 30)));
  EXPECT_EQ(Clock::today(), QDate(2024, 2, 29));
  EXPECT_EQ(Clock::now().time(), QTime(8, 30));
  Clock::reset();
  EXPECT_EQ(Clock::today(), QDate::currentDate());
}

// The system clock read through the cached zone offset gives the local time the system gives,
// held or not; a fixed clock stays fixed inside a hold.
TEST(Clock, LocalTimeAsTheSystemGivesIt) {
  const auto agrees = [](const std::function<QString()>& read) {
    // Read between two system readings: a second boundary in between is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
      const QString ours = read();
      const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
      if (before == after) return ours == before;
    }
    return false;
  };
  EXPECT_TRUE(agrees([] { return Clock::nowText(); }));
  EXPECT_TRUE(agrees([] { return Clock::nowText(); }));  // the offset as cached
  EXPECT_TRUE(agrees([] {
    const Clock::Held held;
    EXPECT_EQ(Clock::today(), QDate::currentDate());
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }));
  Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(8, 30, 5)));
  {
    const Clock::Held held;
    EXPECT_EQ(Clock::nowText(), QStringLiteral("2024-02-29 08:30:05"));
  }
  Clock::reset();
}
