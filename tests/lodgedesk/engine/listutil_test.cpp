#include <gtest/gtest.h>

#include <QStringEncoder>

#include "common/engine/listutil.h"
#include "support/short_names.h"
#include "support/test_support.h"

using namespace listutil;

namespace {
using testsupport::u;
QStringList lines(std::initializer_list<const char*> l) {
  QStringList out;
  for (const char* s : l) out << u(s);
  return out;
}
}  // namespace

TEST(AmountToCapitals, EveryDigitWithItsUnit) {
  struct Case {
    double amount;
    const char* text;
  };
  const Case cases[] = {
      {1005.3, "壹仟零佰零拾伍元叁角零分"},
      {0, "零分"},
      {-2, "负贰元零角零分"},
      {-0.001, "负零分"},
      {0.005, "壹分"},
      {12.34, "壹拾贰元叁角肆分"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountToCapitals(c.amount), u(c.text)) << c.amount;
  // Past the last unit the digits stand alone; such an amount is reached in fen only, since an
  // amount in yuan beyond what Money holds is refused.
  EXPECT_EQ(AmountToCapitals(Money::fromFen(1'000'000'000'000'000)),
            u("壹零万零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分"));
  EXPECT_THROW(AmountToCapitals(1e13), Money::RangeError);
}

TEST(UserShortDateFormat, IsAtMostElevenCharacters) {
  const QString f = UserShortDateFormat();
  EXPECT_FALSE(f.isEmpty());
  EXPECT_LE(f.size(), 11);
}

TEST(FilterListByText, AppendsMatchingLinesSeparatedByCarriageReturns) {
  const QStringList list = lines({"1#101", "1#102", "2#201"});
  QString result;
  EXPECT_EQ(FilterListByText(list, u("#10"), result), u("1#101\r1#102"));
  QString all;
  EXPECT_EQ(FilterListByText(list, QString(), all), u("1#101\r1#102\r2#201"));
  QString kept = u("x");  // the result is extended, not cleared
  EXPECT_EQ(FilterListByText(list, u("2#"), kept), u("x\r2#201"));
  QString none;
  EXPECT_EQ(FilterListByText(list, u("a"), none), QString());
  // Case-sensitive, and whole characters: an ASCII letter never matches inside a hanzi.
  QString hanzi;
  EXPECT_EQ(FilterListByText(lines({"张三", "Zhang"}), u("z"), hanzi), QString());
}

TEST(PinyinInitial, RangesOfTheFirstLevelHanzi) {
  ASSERT_TRUE(QStringEncoder("GBK").isValid());
  struct Case {
    const char* text;
    char letter;  // 0 = no initial
  };
  const Case cases[] = {
      {"啊", 'A'}, {"八", 'B'}, {"寻", 'X'}, {"迅", 'X'}, {"压", 'Y'}, {"座", 'Z'},
      {"张", 'Z'}, {"李", 'L'}, {"王", 'W'}, {"亍", 0},   // 亍 is D8A1, level 2
      {"a", 0},    {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PinyinInitial(u(c.text)), QChar(QLatin1Char(c.letter))) << c.text;
  EXPECT_EQ(PinyinInitial(QByteArray("\xD1\xB0")), QChar(QLatin1Char('X')));
  EXPECT_EQ(PinyinInitial(QByteArray("\xD1\xB9")), QChar(QLatin1Char('Y')));
  EXPECT_EQ(PinyinInitial(QByteArray("\xD7\xFA")), QChar(0));
}

TEST(PinyinInitials, MatchesPositionByPosition) {
  const QStringList list = lines({"张三", "张", "赵四", "王五", "z1", "李"});
  struct Case {
    const char* search;
    const char* result;
  };
  const Case cases[] = {
      {"z?", "张三\r张\r赵四"},  // the one-character line matches a trailing "?"
      {"ZS", "张三\r赵四"},
      {"zss", ""},
      {"W", "王五"},
      {"?", "张三\r张\r赵四\r王五\rz1\r李"},
      {"", "张三\r张\r赵四\r王五\rz1\r李"},
      {"Z", "张三\r张\r赵四"},  // ASCII text has no initial
  };
  for (const auto& c : cases) {
    QString result;
    EXPECT_EQ(PinyinInitials(list, u(c.search), result), u(c.result)) << c.search;
  }
}
