/*
 * Checks the help window twice: built directly, for the order, titles and content of its pages,
 * and opened through ShowHelp, for the page it starts on.
 */
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTextBrowser>

#include "common/shell/uhelp.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

TEST(HelpWindow, HoldsTheEighteenTopicsInTheirOrder) {
  const char* const topics[] = {"操作步骤", "楼栋",     "房屋信息", "入住登记", "每月抄表", "租户交钱",
                                "退房处理", "登陆",     "房屋顺序", "强行变更", "选择客户", "对帐审核",
                                "批量抄表", "收费统计", "中途补交", "分摊水表", "分摊电表", "错误识别"};
  TfrmHelp help;
  EXPECT_EQ(help.windowTitle(), QStringLiteral("软件帮助索引"));
  ASSERT_EQ(help.Pages()->count(), int(std::size(topics)));
  for (int i = 0; i < help.Pages()->count(); ++i) {
    const QString topic = QString::fromUtf8(topics[i]);
    EXPECT_EQ(help.Pages()->tabText(i), topic) << i;
    // A page that is not a text browser gives null here, which stops the test before it is used.
    auto* text = qobject_cast<QTextBrowser*>(help.Pages()->widget(i));
    ASSERT_NE(text, nullptr) << i;
    const QString plain = text->toPlainText();
    EXPECT_TRUE(plain.startsWith(topic)) << i;
    EXPECT_GT(plain.size(), 80) << "page " << i << " has more than a title";
  }
}

TEST(HelpWindow, OpensModallyOnTheAskedPage) {
  ui::ScriptedDialogs dialogs;
  struct Case { int asked; int shown; };
  // Valid pages run from 0 to 17, so 7 and 17 open as asked, while 18 and -1 lie just outside and
  // fall back to page 0.
  for (const Case& k : {Case{7, 7}, Case{17, 17}, Case{18, 0}, Case{-1, 0}}) {
    // No case expects -2, so a dialog that never opens cannot pass.
    int page = -2;
    dialogs.onModal([&page](QObject* form) {
      page = static_cast<TfrmHelp*>(form)->CurrentPage();
      return 0;
    });
    ShowHelp(k.asked);
    EXPECT_EQ(page, k.shown) << k.asked;
  }
  EXPECT_TRUE(dialogs.allAnswersUsed());
}
