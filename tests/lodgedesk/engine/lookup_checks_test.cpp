#include <gtest/gtest.h>

#include "common/engine/lookup_checks.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

TEST(InputChecks, NumericAcceptsEmptyAndNumbersAndRejectsLetters) {
  ui::ScriptedDialogs dialogs;
  EXPECT_TRUE(CheckNumeric(""));
  EXPECT_TRUE(CheckNumeric("12.5"));
  EXPECT_TRUE(CheckNumeric("-3"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_FALSE(CheckNumeric("12a"));
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("输入不正确,请输入数值型!")});
}

// A typed number is read once: the locale's thousands separator is part of a number, full-width
// digits and what no amount holds are not; a count refuses a fraction; the value read is stored
// in one plain form that reads back the same.
TEST(InputChecks, NumbersAreReadOnceAndStoredPlain) {
  const struct {
    const char* typed;
    bool number;
    const char* stored;   // NumberText of the value read
    const char* refusal;  // CountRefusal with the caption "天数："
  } cases[] = {
      {"1,000", true, "1000", ""},
      {" -1,020.5 ", true, "-1020.5", "天数输入不正确,请输入整数!"},
      {"", true, "0", ""},
      {"0.1", true, "0.1", "天数输入不正确,请输入整数!"},
      {"999999999999", true, "999999999999", ""},
      {"1e20", false, "0", "天数输入不正确,请输入数值型!"},
      {"inf", false, "0", "天数输入不正确,请输入数值型!"},
      {"nan", false, "0", "天数输入不正确,请输入数值型!"},
      {"１０００", false, "0", "天数输入不正确,请输入数值型!"},
      {"12a", false, "0", "天数输入不正确,请输入数值型!"},
      // A thousands group follows a leading group of 1-3 digits that does not start with 0: after
      // a leading 0 the comma was typed for the point, and the text is refused, not read as 588.
      {"0,588", false, "0", "天数输入不正确,请输入数值型!"},
      {"0,500", false, "0", "天数输入不正确,请输入数值型!"},
      {"00,500", false, "0", "天数输入不正确,请输入数值型!"},
      {"-0,250", false, "0", "天数输入不正确,请输入数值型!"},
      {"0,000", false, "0", "天数输入不正确,请输入数值型!"},
      {"1,5", false, "0", "天数输入不正确,请输入数值型!"},
      {",500", false, "0", "天数输入不正确,请输入数值型!"},
      {"1234,567", false, "0", "天数输入不正确,请输入数值型!"},
      {"12,345.67", true, "12345.67", "天数输入不正确,请输入整数!"},
      {"1,000,000", true, "1000000", ""},
      {"-1,000", true, "-1000", ""},
      {"999,999", true, "999999", ""},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    bool ok = !c.number;
    const double value = NumberOfText(typed, &ok);
    EXPECT_EQ(ok, c.number) << c.typed;
    EXPECT_EQ(NumberText(value), QLatin1String(c.stored)) << c.typed;
    EXPECT_EQ(NumberOfText(NumberText(value)), value) << c.typed;
    EXPECT_EQ(CountRefusal(typed, QStringLiteral("天数：")), QString::fromUtf8(c.refusal)) << c.typed;
  }
  EXPECT_EQ(NotNumberMessage(QStringLiteral("押金合计：")), QStringLiteral("押金合计输入不正确,请输入数值型!"));
}

TEST(InputChecks, BlankValueNamesItsLabelAndAllNotEmptyStopsAtTheFirst) {
  ui::ScriptedDialogs dialogs;
  EXPECT_TRUE(CheckNotEmpty(" x ", "房号"));
  EXPECT_FALSE(CheckNotEmpty("   ", "房号"));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("房号不能为空!"));
  dialogs.clear();
  EXPECT_FALSE(CheckAllNotEmpty({"a", "", ""}, {"一", "二", "三"}));
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("二不能为空!")});
  dialogs.clear();
  EXPECT_TRUE(CheckAllNotEmpty({"a", "b"}, {"一", "二"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(NormalizeDateText, Cases) {
  struct Case { int kind; const char* text; bool split; const char* expected; };
  const Case cases[] = {
      {0, "09-3-7", true, "20090307"},
      {0, "2009-03-17", true, "20090317"},
      {5, "2009-3-17", true, "20090317"},
      {0, "7", true, "07"},          // no "-": the whole text is the day
      {0, "17", true, "17"},
      {0, "09", false, "2009"},
      {0, "2009", false, "2009"},
      {1, "7", false, "07"},
      {1, "12", false, "12"},
  };
  for (const Case& c : cases) {
    QString result = "old";
    NormalizeDateText(c.kind, c.text, c.split, result);
    EXPECT_EQ(result, QString(c.expected)) << c.text;
  }
  QString untouched = "keep";
  NormalizeDateText(2, "7", false, untouched);
  EXPECT_EQ(untouched, QString("keep"));
}

struct FakeControl : ToggleableControl {
  FakeControl(int t, bool e) : tag_(t), enabled_(e) {}
  int tag() const override { return tag_; }
  bool isEnabled() const override { return enabled_; }
  void setEnabled(bool e) override { enabled_ = e; }
  int tag_;
  bool enabled_;
};

TEST(ToggleEditControls, MatchingOnlyLeavesOtherTagsAndTwiceRestores) {
  FakeControl a(27, true), b(28, true), c(27, false);
  const std::vector<ToggleableControl*> all{&a, &b, &c};
  ToggleEditControls(all, true, 27);
  EXPECT_FALSE(a.enabled_);
  EXPECT_TRUE(b.enabled_);
  EXPECT_TRUE(c.enabled_);
  ToggleEditControls(all, false, 27);
  EXPECT_TRUE(a.enabled_);
  EXPECT_FALSE(b.enabled_);
  EXPECT_FALSE(c.enabled_);
}

TEST(EnablePopupItems, SetsEveryTopLevelItem) {
  struct Menu : PopupItems {
    std::vector<bool> items{true, false, true};
    int itemCount() const override { return int(items.size()); }
    void setItemEnabled(int i, bool e) override { items[size_t(i)] = e; }
  } menu;
  EnablePopupItems(menu, false);
  EXPECT_EQ(menu.items, (std::vector<bool>{false, false, false}));
  EnablePopupItems(menu, true);
  EXPECT_EQ(menu.items, (std::vector<bool>{true, true, true}));
}

}  // namespace
