#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QToolBar>

#include "lodgedesk/shell/cs_namechange.h"
#include "lodgedesk/shell/ctr_form.h"
#include "lodgedesk/shell/umain.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

struct DispatchFixture : ::testing::Test {
  int current = 0, previous = 0;
  QString title;
  FunctionState state{current, previous, title};
  TfrmMain main;
  Tclass_ctr_form ctr;
  ui::ScriptedDialogs dialogs;

  void SetUp() override {
    ctr.SetState(&state);
    ctr.SetStatusSink([this](const QString& t) { main.SetStatusText(0, t); });
    ctr.BindActions(&main);
  }
  void trigger(const char* name) { main.Action(QString::fromLatin1(name))->trigger(); }
};

}  // namespace

TEST(FunctionTable, LooksUpNamesExactly) {
  struct Case { const char* name; int code; const char* title; };
  const Case cases[] = {
      {"act_client_fw", 14, "房屋信息"}, {"act_kzt", 109, "基础设置"},
      {"act_sflx", 305, "收费类型"},     {"act_base_maintp", 68, "主页..."},
      {"Act_kzt", 0, "unchanged"},       {"act_zc", 0, "unchanged"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFunctionCode(GetNameChange(), QString::fromLatin1(c.name)), c.code) << c.name;
    QString t = QStringLiteral("unchanged");
    GetFunctionTitle(GetNameChange(), QString::fromLatin1(c.name), t);
    EXPECT_EQ(t, QString::fromUtf8(c.title)) << c.name;
  }
  EXPECT_EQ(TclassNameChange::Table().size() + TclassNameChange::Unlisted().size(), 65u);
}

TEST_F(DispatchFixture, OpensTheRegisteredWindowCaptionedWithTheTitle) {
  QString shownCaption;
  ctr.RegisterForm(109, [] {
    auto* d = new QDialog;
    d->setObjectName(QStringLiteral("frmKzt"));
    d->setWindowTitle(QStringLiteral("控制台"));
    return d;
  });
  dialogs.onModal([&](QObject* form) {
    shownCaption = qobject_cast<QDialog*>(form)->windowTitle();
    return 0;
  });
  trigger("act_kzt");
  EXPECT_EQ(shownCaption, QStringLiteral("基础设置"));
  EXPECT_EQ(current, 109);
  EXPECT_EQ(main.StatusText(0), QStringLiteral("当前窗体：基础设置"));
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(DispatchFixture, KeepsTheOwnCaptionWhereAsked) {
  QString shownCaption;
  ctr.RegisterForm(22, [] {
    auto* d = new QDialog;
    d->setWindowTitle(QStringLiteral("关于..."));
    return d;
  }, true);
  dialogs.onModal([&](QObject* form) {
    shownCaption = qobject_cast<QDialog*>(form)->windowTitle();
    return 0;
  });
  trigger("act_help_about");
  EXPECT_EQ(shownCaption, QStringLiteral("关于..."));
}

TEST_F(DispatchFixture, AnUnlistedActionShowsTheMessageAndKeepsTheStatusBar) {
  trigger("act_sdyc");  // code 7: the title only, nothing opens
  EXPECT_EQ(main.StatusText(0), QStringLiteral("当前窗体：水电异常分析"));
  EXPECT_TRUE(dialogs.shown().empty());
  trigger("act_zdb");
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("没有该功能,请于供应商联系!")});
  EXPECT_EQ(current, 0);
  EXPECT_EQ(previous, 7);
  EXPECT_EQ(title, QStringLiteral("水电异常分析"));
  EXPECT_EQ(main.StatusText(0), QStringLiteral("当前窗体：水电异常分析"));
}

TEST_F(DispatchFixture, AFunctionWithoutItsWindowYetSaysSo) {
  trigger("act_sf");
  EXPECT_EQ(current, 28);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("租户交钱")));
}

TEST_F(DispatchFixture, ToolbarAndShortcutsFollowTheTable) {
  QStringList captions;
  for (QAction* a : main.ToolBar()->actions())
    if (!a->isSeparator() && !a->text().isEmpty()) captions << a->text();
  EXPECT_EQ(captions.first(), QStringLiteral("基础设置"));
  EXPECT_TRUE(captions.contains(QStringLiteral("供 应 商")));
  EXPECT_EQ(captions.last(), QStringLiteral("退出"));
  EXPECT_EQ(main.Action(QStringLiteral("act_sf_cb"))->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(main.Action(QStringLiteral("act_sf"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
}
