/*
 * Drives the path from a named action to what it sets off: the function table turns the name into
 * a code and a title, the controller then opens the window or runs the command registered for that
 * code, and the status bar shows the title. The fixture ties a real main window to a controller
 * and shares the current code, previous code and title with it through FunctionState. Scripted
 * dialogs stand in for modal windows and messages, so no test waits for a user. The later tests
 * cover the tool bar, the menu of the business interface and the commands an operator's rights
 * leave enabled.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "platform/db/db.h"

#include "common/shell/cs_namechange.h"
#include "common/shell/ctr_form.h"
#include "lodgedesk/shell/umain.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// The state is built from the three variables above it, and a trigger changes those variables, so
// they must be declared before it and outlive the controller that gets its address.
struct DispatchFixture : ::testing::Test {
  int current = 0, previous = 0;
  QString title;
  FunctionState state{current, previous, title};
  TfrmMain main;
  Tclass_ctr_form ctr;
  ui::ScriptedDialogs dialogs;

  void SetUp() override {
    ctr.SetState(&state);
    // Status texts reach the window through this callback; slot 0 is the one the tests read back.
    ctr.SetStatusSink([this](const QString& t) { main.SetStatusText(0, t); });
    ctr.BindActions(&main);
  }
  void trigger(const char* name) { main.Action(QString::fromLatin1(name))->trigger(); }
};

}  // namespace

// A known name gives its code and title. An unknown one gives code 0 and leaves the caller's title
// alone. Case counts: act_kzt gives 109, while Act_kzt gives 0.
TEST(FunctionTable, LooksUpNamesExactly) {
  struct Case { const char* name; int code; const char* title; };
  const Case cases[] = {
      {"act_client_fw", 14, "房屋信息"}, {"act_kzt", 109, "基础设置"},
      {"act_sflx", 305, "收费类型"},     {"act_base_maintp", 68, "主页..."},
      {"Act_kzt", 0, "unchanged"},       {"act_zc", 0, "unchanged"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFunctionCode(GetNameChange(), QString::fromLatin1(c.name)), c.code) << c.name;
    // The preset text shows whether the lookup wrote anything; an empty start could not tell an
    // untouched title from a cleared one.
    QString t = QStringLiteral("unchanged");
    GetFunctionTitle(GetNameChange(), QString::fromLatin1(c.name), t);
    EXPECT_EQ(t, QString::fromUtf8(c.title)) << c.name;
  }
  // Guards the sum of both lists, so a name added or dropped on one side has to be matched here.
  EXPECT_EQ(TclassNameChange::Table().size() + TclassNameChange::Unlisted().size(), 65u);
}

TEST_F(DispatchFixture, OpensTheRegisteredWindowCaptionedWithTheTitle) {
  QString shownCaption;
  // The factory runs when the action fires, not at registration. Its own title differs from the
  // table's on purpose, so the check below shows that the controller replaced it.
  ctr.RegisterForm(109, [] {
    auto* d = new QDialog;
    d->setObjectName(QStringLiteral("frmKzt"));
    d->setWindowTitle(QStringLiteral("控制台"));
    return d;
  });
  // The handler runs when the window is shown modally and has to be queued before the trigger. The
  // number it returns serves as the dialog's result.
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
  // Passing true as the last argument keeps the title set by the factory; without it the table's
  // title would replace it, as in the test above.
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
  // After code 7 an unlisted name moves 7 to previous and sets current to 0, but title and status
  // text stay those of the last listed function.
  EXPECT_EQ(current, 0);
  EXPECT_EQ(previous, 7);
  EXPECT_EQ(title, QStringLiteral("水电异常分析"));
  EXPECT_EQ(main.StatusText(0), QStringLiteral("当前窗体：水电异常分析"));
}

TEST_F(DispatchFixture, AFunctionWithoutItsWindowYetSaysSo) {
  trigger("act_sf");
  // No factory is registered for 28 here. The code is still recorded as current, and the message
  // names the function by its title.
  EXPECT_EQ(current, 28);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("租户交钱")));
}

TEST_F(DispatchFixture, ToolbarAndShortcutsFollowTheTable) {
  QStringList captions;
  // Separators and actions without text are left out, so first and last mean the outermost
  // captioned buttons.
  for (QAction* a : main.ToolBar()->actions())
    if (!a->isSeparator() && !a->text().isEmpty()) captions << a->text();
  EXPECT_EQ(captions.first(), QStringLiteral("基础设置"));
  EXPECT_TRUE(captions.contains(QStringLiteral("供 应 商")));
  EXPECT_EQ(captions.last(), QStringLiteral("退出"));
  EXPECT_EQ(main.Action(QStringLiteral("act_sf_cb"))->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(main.Action(QStringLiteral("act_sf"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
}

// The business interface keeps no tool bar; its menu holds the tool bar's commands, and "主页"
// brings back the dashboard, made again when it was closed.
TEST_F(DispatchFixture, TheBusinessInterfacesMenuReopensTheClosedDashboard) {
  int made = 0;
  main.SetHomeMaker([&]() -> QWidget* {
    ++made;
    auto* dashboard = new QWidget;
    // With this attribute the subwindow is deleted when it closes, and the dashboard inside it
    // goes too, so the main window must not go on using the old pointer.
    main.MdiArea()->addSubWindow(dashboard)->setAttribute(Qt::WA_DeleteOnClose);
    return dashboard;
  });
  // Code 68 belongs to act_base_maintp, so the menu entry comes back to ShowHome through the
  // dispatcher, which also sets the status text checked below.
  ctr.RegisterCommand(68, [this] { main.ShowHome(); });
  // A child counts as visible in Qt only when its window is shown, so the visibility checks need
  // this first.
  main.show();
  EXPECT_FALSE(main.menuBar()->isVisible()) << "the finance interface shows no menu";
  main.SetBusinessInterface(true);
  EXPECT_FALSE(main.ToolBar()->isVisible());
  EXPECT_TRUE(main.menuBar()->isVisible());
  main.ShowHome();
  EXPECT_EQ(made, 1);

  const QList<QAction*> top = main.menuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), QStringLiteral("主页"));
  EXPECT_EQ(top[1]->text(), QStringLiteral("功能"));
  QStringList functions;
  for (QAction* a : top[1]->menu()->actions())
    if (!a->isSeparator()) functions << a->text();
  EXPECT_EQ(functions, (QStringList{"基础设置", "更改密码", "经营分析图", "应收已收表", "月收费报表", "日收费报表", "对帐审核",
                                    "数据浏览", "收费纠正", "供 应 商", "疑难解答", "退出"}));

  // The dashboard closed, the window is empty; "主页" makes it again, once.
  main.MdiArea()->closeAllSubWindows();
  // Deletion on close is deferred to the event loop, which does not run here, so the pending
  // deletions are carried out by hand before the list is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
  top[0]->trigger();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(main.StatusText(0), QStringLiteral("当前窗体：主页..."));
  top[0]->trigger();
  EXPECT_EQ(made, 2) << "an open dashboard is brought to the front";
}

// The toolbar as an operator with few rights finds it: at the head office and at a branch.
TEST_F(DispatchFixture, TheToolbarFollowsTheOperatorsRights) {
  TDM dm;
  dm.AttachConnection(db::Connection::createInMemory());
  // The clerk holds isby3 and isby9; the other rights listed are 0. The expectations in the loop
  // follow from this row.
  dm.connection()->execute(QStringLiteral(
      "insert into baseinfo(id, flag, code, name, expand1, isby1, isby2, isby3, isby4, isby5, isby7, isby9, isby21) "
      "values(601, 9, 'clerk', 'clerk', '', 0, 0, 1, 0, 0, 0, 1, 0)"));
  dm.state.InterfaceMode = QStringLiteral("1");
  auto visible = [this](const char* name) { return main.Action(QString::fromLatin1(name))->isVisible(); };
  auto enabled = [this](const char* name) { return main.Action(QString::fromLatin1(name))->isEnabled(); };
  // This button is looked up as a widget because its enabled state is checked on the button
  // itself, not on an action.
  auto* charts = main.findChild<QToolButton*>(QStringLiteral("ToolButton15"));
  ASSERT_NE(charts, nullptr);

  // The same operator logs in twice on the same window, so the second round also shows that
  // applying the commands overrides what the first login left behind.
  for (const QString& branch : {QString(kHeadOffice), QStringLiteral("东区分店")}) {
    dm.settings.BranchName = branch;
    int id = 0;
    QString name, date;
    dm.CheckLogin(QStringLiteral("clerk"), QString(), id, name, date);
    // Stops the test when the login did not go through, since the command list would then say
    // nothing about the clerk's rights.
    ASSERT_FALSE(date.isEmpty());
    // CheckLogin has to come first: it works out loginCommands from the operator and the branch,
    // and the window merely applies them.
    main.ApplyLoginCommands(dm.loginCommands);
    const bool head = branch == kHeadOffice;
    EXPECT_EQ(visible("act_kzt"), head) << "the console only at the head office";
    // At the branch the console is hidden, so its enabled state is checked just for the head
    // office.
    if (head) {
      EXPECT_FALSE(enabled("act_kzt"));
      EXPECT_FALSE(charts->isEnabled());
    }
    EXPECT_TRUE(enabled("act_yb"));
    EXPECT_FALSE(enabled("act_qry_day"));
    EXPECT_FALSE(enabled("ToolButton3"));
    EXPECT_FALSE(enabled("act_stat_mx"));
    EXPECT_TRUE(enabled("act_qry1"));
    EXPECT_FALSE(enabled("act_cwjz"));
    EXPECT_TRUE(enabled("act_change_pwd")) << "no right governs the password change";
  }
  // A refused command does not run from its shortcut or the toolbar either.
  int ran = 0;
  ctr.RegisterCommand(119, [&ran] { ++ran; });
  // QAction ignores trigger() while it is disabled, so the state left by the last login is enough
  // to stop the command.
  trigger("act_qry_day");
  EXPECT_EQ(ran, 0);
}
