/*
 * Runs tables of inputs and expected texts through two helpers: one turns a decimal string into
 * Chinese capital money wording, the other pads or cuts a text to a width counted in GBK bytes.
 * The checks do not stop at a failure, so a wrong row is reported by its input and the rest still
 * run.
 */
#include <gtest/gtest.h>

#include "cs_library/csAllClass.h"
#include "support/test_support.h"

TEST(MoneyText, WritesAmountsInChineseCapitals) {
  struct Case { const char* amount; const char* expected; };
  // The ending 整 follows the written fraction, not its value: "12", "12." and "12.00" get it,
  // "12.0" does not. A third fraction digit is cut without rounding, so 12.349 ends in 肆分.
  const Case cases[] = {
      {"1234567890.12", "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元壹角贰分"},
      {"100010000", "壹亿零壹万元整"},
      {"100000", "壹拾万元整"},
      {"1010", "壹仟零壹拾元整"},
      {"10", "壹拾元整"},
      {"12.5", "壹拾贰元伍角"},
      {"12.50", "壹拾贰元伍角"},
      {"12.05", "壹拾贰元伍分"},
      {"12.0", "壹拾贰元"},
      {"12.00", "壹拾贰元整"},
      {"12.349", "壹拾贰元叁角肆分"},
      {"-35.8", "负叁拾伍元捌角"},
      {"0", "零元整"},
      {"0.5", "零元伍角"},
      {"", "元整"},
      {"0.00", "零元整"},
      {"1000000000000", "壹万亿元整"},
      {" 1200 ", "壹仟贰佰元整"},
      {"10000001", "壹仟万零壹元整"},
      {"1200000", "壹佰贰拾万元整"},
      {"300000000", "叁亿元整"},
      {"12.", "壹拾贰元整"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetAllClass().FormBase.MoneyToChinese(QString::fromUtf8(c.amount)),
              QString::fromUtf8(c.expected))
        << c.amount;
}

TEST(MoneyText, NonDigitsRaiseAConversionError) {
  TclassFormBase& forms = GetAllClass().FormBase;
  for (const char* bad : {"12a", "1,000", "12.x", "12.3x", "--5"})
    EXPECT_THROW(forms.MoneyToChinese(QString::fromLatin1(bad)), std::invalid_argument) << bad;
  // Fraction digits beyond the second are dropped unread.
  EXPECT_EQ(forms.MoneyToChinese(QStringLiteral("1.23x")), QStringLiteral("壹元贰角叁分"));
}

TEST(PadLeft, FillsOrCutsByGbkBytes) {
  struct Case { const char* text; const char* fill; int width; const char* expected; };
  // The fill is added whole until the width is reached, so it can overshoot: "7" with "ab" at
  // width 4 grows from 1 to 3 to 5 bytes.
  const Case cases[] = {
      {"12345", "0", 3, "123"},
      {"7", "", 3, "  7"},
      {"20001102", "0", 8, "20001102"},
      {"7", "ab", 4, "abab7"},
      {"7", "0", 0, ""},
      {"7", "0", -2, ""},
      {"中", "0", 4, "00中"},        // one Chinese character counts two bytes
      {"7", "零", 4, "零零7"},       // as does a Chinese fill
      {"中文", "0", 4, "中文"},
      {"中文字", "0", 3, "0中"},     // a cut keeps whole characters only
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetRestrictBase().PadLeft(QString::fromUtf8(c.text), QString::fromUtf8(c.fill), c.width),
              QString::fromUtf8(c.expected))
        << c.text << " / " << c.fill << " / " << c.width;
}
