// lodgehome starts: the login by each role, the main window it leaves, and the dispatcher.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QFileInfo>

#include "common/engine/settings.h"
#include "cs_library/csAllClass.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/engine/home_functions.h"
#include "lodgehome/windows/ufw1_ui.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/online/online_session.h"
#include "platform/remote/online_server.h"
#include "cs_library/csFileBase.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Saves a picture of the window at 1366x768 into the folder named by LODGE_SCREENSHOTS, when set.
void KeepScreenshot(QWidget* w, const char* name, bool wholeScreen) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  if (wholeScreen) w->resize(1366, 768);
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// A new installation with its data file, and an operator "ann" whose record allows 对帐审核
// (isby7), 错误纠正 (isby21), the data right and review, but not the console (isby2).
struct HomeStart : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<home::HomeShell> shell;
  Tclass_ctr_form ctr;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    testdata::insertRow(*file, "baseinfo",
                        {{"flag", 9}, {"code", "ann"}, {"name", u("安")}, {"expand1", "pw"}, {"isby7", true},
                         {"isby21", true}, {"isby2", false}, {"isby1", true}, {"expand17", true}, {"expand25", true},
                         {"is_sc", true}, {"isby26", true}});
    file.reset();
    dm = std::make_unique<THomeDM>();
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
  }

  // A local service with the account landlord1 (password pw1, city 深圳), written into login.ini.
  void startService(remote::OnlineServer& server) {
    remote::OnlineServer::Account account;
    account.account = "landlord1";
    account.password = "pw1";
    account.city = u("深圳");
    server.addAccount(account);
    ASSERT_TRUE(server.start());
    TclassFileBase files;
    for (const auto& [key, value] : {std::pair<const char*, QString>{"server1", server.address()},
                                     {"dk", QString::number(server.port())},
                                     {"zjc", remote::OnlineServer::serverName()}})
      files.WriteIniString(install.file("login.ini"), "login1", QLatin1String(key), value);
  }

  // Logs in through the dialog's widgets; role -1 chooses none. True when the dialog accepted.
  bool login(const QString& code, const QString& password, int role, QStringList* messages = nullptr,
             const QString& account = QString()) {
    home::TLoadForm form(*dm, shell->loginHooks());
    form.findChild<QLineEdit*>("code9")->setText(code);
    form.findChild<QLineEdit*>("RzEdit1")->setText(account);
    form.findChild<QLineEdit*>("RzEdit2")->setText(account.isEmpty() ? QString() : QStringLiteral("pw1"));
    form.findChild<QLineEdit*>("name9")->setText(password);
    if (role >= 0) form.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1_%1").arg(role))->setChecked(true);
    dialogs.clear();
    form.findChild<QPushButton*>("btnLogin")->click();
    if (messages) *messages = dialogs.messages();
    return form.result() == QDialog::Accepted;
  }
};

TEST_F(HomeStart, TheLoginOpensWithNoRoleAndAsksForOneWithoutEndingTheProgram) {
  home::TLoadForm form(*dm, shell->loginHooks());
  EXPECT_EQ(form.windowTitle(), u("系统登陆"));
  EXPECT_EQ(form.findChild<QLineEdit*>("code9")->text(), "system");
  EXPECT_EQ(form.findChild<QLineEdit*>("name9")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.findChild<QLineEdit*>("RzEdit2")->echoMode(), QLineEdit::Password);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(form.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1_%1").arg(i))->isChecked());
  KeepScreenshot(&form, "lodgehome_login", false);

  QStringList messages;
  EXPECT_FALSE(login("ann", "pw", -1, &messages));
  EXPECT_EQ(messages, QStringList{u("请选择员工、管理员或领导界面！")});
  EXPECT_FALSE(dm->state.LoginCancelled);
  EXPECT_EQ(shell->window().windowTitle(), u("云栖宝(锦程版)"));
}

TEST_F(HomeStart, CancellingEndsTheStartBeforeTheRunBegins) {
  bool terminated = false;
  home::TLoadForm::Hooks hooks = shell->loginHooks();
  hooks.terminate = [&] { terminated = true; };
  home::TLoadForm form(*dm, hooks);
  form.findChild<QPushButton*>("btnClose")->click();
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(dm->state.LoginCancelled);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(dm->connection(), nullptr);
  EXPECT_FALSE(shell->window().Timer1()->isActive());
}

TEST_F(HomeStart, EachRoleLogsInWithItsRightsToolBarAndStatusBar) {
  struct Case {
    int role;
    bool toolbar;
    bool dataRight;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, false}}) {
    SCOPED_TRACE(c.role);
    shell.reset();
    dm = std::make_unique<THomeDM>();
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
    ASSERT_TRUE(login("ann", "pw", c.role));
    shell->StartRun();
    home::TfrmMain& w = shell->window();
    EXPECT_EQ(dm->state.LoginRole, c.role);
    EXPECT_EQ(w.windowTitle(), u("禾川云栖宝(安居版)"));
    EXPECT_EQ(w.StatusText(1), u("操作员：安"));
    EXPECT_TRUE(w.StatusText(2).startsWith(u("登录日期：")));
    EXPECT_TRUE(w.StatusText(3).startsWith(u("服务器：")));
    EXPECT_EQ(w.ToolBar()->isVisibleTo(&w), c.toolbar);
    EXPECT_TRUE(dm->state.RightViewHouseDetail);
    EXPECT_TRUE(dm->state.RightEditContract);
    EXPECT_EQ(dm->state.RightDataOperation, c.dataRight);
    EXPECT_EQ(dm->state.RightReview, c.dataRight);
    EXPECT_EQ(dm->state.RightSettleCharges, c.dataRight);
    EXPECT_TRUE(w.Action("act_stat_mx")->isEnabled());
    EXPECT_FALSE(w.Action("act_kzt")->isEnabled());
    EXPECT_TRUE(w.Timer1()->isActive());
    // Code 68 ran from the hidden home button; the role's home window comes with its own work.
    EXPECT_EQ(dm->state.CurrentFunctionCode, 68);
    if (c.role == 1) {
      EXPECT_TRUE(shell->alarms().vacant.startsWith(u("空房数：")));
      KeepScreenshot(&w, "lodgehome_main", true);
    }
  }
}

// The employee's login leaves the house window without listing fields as the home window, under
// its code 68, which the home command shows again.
TEST_F(HomeStart, TheEmployeeWorksInTheHouseWindowWithoutListingFields) {
  shell->SetHomeWindowFactory([&](int role) -> QWidget* {
    return role == 0 ? MakeEmployeeHomeWindow(ctr, *dm) : nullptr;
  });
  ASSERT_TRUE(login("ann", "pw", 0));
  shell->StartRun();
  ASSERT_NE(shell->homeWindow(), nullptr);
  EXPECT_NE(dynamic_cast<TfrmFw1*>(shell->homeWindow()), nullptr);
  EXPECT_EQ(dm->state.CurrentFunctionCode, 68);
  dm->state.CurrentFunctionCode = 2;
  shell->window().Action("act_base_maintp")->trigger();
  EXPECT_EQ(dm->state.CurrentFunctionCode, 68);
  EXPECT_EQ(shell->window().MdiArea()->subWindowList().size(), 1);
  KeepScreenshot(&shell->window(), "lodgehome_employee_main", true);
}

TEST_F(HomeStart, AWrongOrQuotedPasswordIsRefusedAndTheRightOneThenLogsIn) {
  int created = 0;
  shell->SetHomeWindowFactory([&](int role) {
    ++created;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("home%1").arg(role));
    return w;
  });
  QStringList messages;
  for (const char* wrong : {"wrong", "' or '1'='1", "PW"}) {
    EXPECT_FALSE(login("ann", QString::fromUtf8(wrong), 1, &messages)) << wrong;
    EXPECT_EQ(messages, QStringList{u("密码错误!")});
  }
  EXPECT_TRUE(dm->state.OperatorName.isEmpty());
  EXPECT_TRUE(login("ann", "pw", 1));
  EXPECT_EQ(dm->state.OperatorName, u("安"));
  // Every try connects again; the role's home window is made once.
  EXPECT_EQ(created, 1);
  ASSERT_NE(shell->homeWindow(), nullptr);
  EXPECT_EQ(shell->homeWindow()->objectName(), "home1");
  shell->window().Action("act_base_maintp")->trigger();
  EXPECT_EQ(shell->window().MdiArea()->subWindowList().size(), 1);
}

TEST_F(HomeStart, ALoginDatasetThatCannotBeReadRefusesTheLoginWithItsName) {
  {
    auto file = db::Connection::open(AppDir() + QStringLiteral("fw.mdb"));
    file->executeNative(QStringLiteral("DROP TABLE cs"));
  }
  QStringList messages;
  EXPECT_FALSE(login("ann", "pw", 1, &messages));
  EXPECT_EQ(messages, QStringList{u("cdsCsData Error!")});
  EXPECT_TRUE(dm->state.OperatorName.isEmpty());
}

TEST_F(HomeStart, TheLoginKeepsTheOperatorAccountAndRoleForTheNextStart) {
  ASSERT_TRUE(login("ann", "pw", 2));
  home::TLoadForm next(*dm, shell->loginHooks());
  EXPECT_EQ(next.findChild<QLineEdit*>("code9")->text(), "ann");
  EXPECT_TRUE(next.findChild<QRadioButton*>("RzRadioGroup1_2")->isChecked());
  EXPECT_TRUE(QFileInfo::exists(install.file("lodgx_mf_1.ini")));
}

TEST_F(HomeStart, TheLoginFetchesTheAccountsServiceSettingsOnlyForATypedAccount) {
  remote::OnlineServer server;
  ASSERT_NO_FATAL_FAILURE(startService(server));

  OnlineSession skipped(AppDir());
  shell->SetOnlineSession(&skipped);
  ASSERT_TRUE(login("ann", "pw", 1));
  EXPECT_TRUE(skipped.state().ServiceCity.isEmpty());

  OnlineSession session(AppDir());
  shell->SetOnlineSession(&session);
  ASSERT_TRUE(login("ann", "pw", 1, nullptr, "landlord1"));
  EXPECT_EQ(session.state().OnlineAccount, "landlord1");
  EXPECT_EQ(session.state().ServiceCity, u("深圳"));

  // 闲置房推广 opens the web promotion over the session's service.
  QString opened;
  dialogs.onModal([&](QObject* form) {
    opened = form->objectName();
    return 0;
  });
  shell->StartRun();
  shell->window().Button("ToolButton15")->setEnabled(true);
  shell->window().Button("ToolButton15")->click();
  EXPECT_EQ(opened, "frmFw_web");
  shell->window().Timer1()->stop();
  shell->SetOnlineSession(nullptr);  // the sessions end before the shell
}

// A service that cannot be reached, or answers too slowly, costs the login its limit at most;
// the run goes on without it and the status bar says so once, until a login reaches it.
TEST_F(HomeStart, AnUnreachableOrSlowServiceIsNotedOnceInTheStatusBar) {
  remote::OnlineServer server;
  ASSERT_NO_FATAL_FAILURE(startService(server));
  OnlineSession session(AppDir());
  session.state().endpoint.loginTimeoutMs = 800;
  shell->SetOnlineSession(&session);

  server.setReplyDelay(300);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(login("ann", "pw", 1, nullptr, "landlord1"));
  EXPECT_LT(clock.elapsed(), 2500);
  auto* note = shell->window().findChild<QLabel*>("StatusOnline");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(shell->window().ServiceNote(), kServiceUnreachableNote);
  EXPECT_FALSE(note->isHidden());
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_TRUE(session.state().ServiceCity.isEmpty());

  server.setReplyDelay(0);
  ASSERT_TRUE(login("ann", "pw", 1, nullptr, "landlord1"));
  EXPECT_EQ(session.state().ServiceCity, u("深圳"));
  EXPECT_TRUE(note->isHidden());
  shell->SetOnlineSession(nullptr);
}

TEST_F(HomeStart, TheToolBarHasItsButtonsInOrder) {
  QStringList names;
  home::TfrmMain& w = shell->window();
  for (QAction* a : w.ToolBar()->actions())
    if (!a->isSeparator()) names << w.ToolBar()->widgetForAction(a)->objectName();
  EXPECT_EQ(names, (QStringList{"ToolButton17", "ToolButton16", "ToolButton6", "ToolButton4", "ToolButton5",
                                "ToolButton3", "ToolButton2", "toolbtn_hmd", "ToolButton1", "ToolButton8",
                                "ToolButton18", "ToolButton15", "ToolButton14"}));
  EXPECT_EQ(w.Button("ToolButton6")->text(), u("控制台"));
  EXPECT_EQ(w.Button("ToolButton3")->text(), u("收费统计表"));
  EXPECT_EQ(w.Button("ToolButton17")->text(), u("操作员管理"));
  EXPECT_EQ(w.Action("act_client_fw")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(w.Action("act_sf_cb")->shortcut(), QKeySequence(Qt::Key_F2));
}

// Every function of lodgehome dispatches: its window opens captioned with the title (codes 5 and
// 22 keep their own), or the dispatcher says the window is not there yet; nothing else happens.
TEST_F(HomeStart, EveryFunctionDispatches) {
  ASSERT_TRUE(login("ann", "pw", 1));
  home::TfrmMain& w = shell->window();
  int opened = 0;
  for (const FunctionEntry& e : home::Functions()) {
    if (e.code == 41) continue;  // closes the program
    SCOPED_TRACE(e.action);
    dm->state.CurrentFunctionCode = 7;
    ui::ScriptedDialogs scoped;
    QString caption;
    scoped.onModal([&](QObject* form) {
      caption = qobject_cast<QWidget*>(form)->windowTitle();
      return 0;
    });
    QAction* action = w.Action(QLatin1String(e.action));
    ASSERT_NE(action, nullptr);
    action->trigger();
    QString title = QString::fromUtf8(e.title);
    if (const auto own = home::TitleOverrides().find(QLatin1String(e.action)); own != home::TitleOverrides().end())
      title = own->second;
    EXPECT_EQ(dm->state.CurrentFunctionTitle, title);
    EXPECT_EQ(w.StatusText(0), u("当前窗体：") + title);
    if (!caption.isNull()) {
      ++opened;
      if (e.code != 22 && e.code != 5) EXPECT_EQ(caption, title);
      EXPECT_TRUE(scoped.messages().isEmpty()) << scoped.messages().join(QLatin1Char('|')).toStdString();
    } else {
      EXPECT_EQ(dm->state.PreviousFunctionCode, 7);
      EXPECT_EQ(dm->state.CurrentFunctionCode, e.code);
      // The home action shows the role's home window, which comes with its own work.
      EXPECT_EQ(scoped.messages().size(), e.code == 68 ? 0 : 1);
      if (!scoped.messages().isEmpty()) EXPECT_TRUE(scoped.messages().first().contains(title));
    }
  }
  EXPECT_GE(opened, 20);
}

// Every function code of lodgehome opens its window through the dispatcher, not the "not available"
// message. 41 closes the program and 68 shows the role's home window; neither opens a window of
// its own.
TEST_F(HomeStart, EveryFunctionCodeOpensItsWindow) {
  ASSERT_TRUE(login("ann", "pw", 1));
  home::TfrmMain& w = shell->window();
  QStringList missing;
  for (const FunctionEntry& e : home::Functions()) {
    if (e.code == 41 || e.code == 68) continue;
    ui::ScriptedDialogs scoped;
    QString opened;
    scoped.onModal([&](QObject* form) {
      opened = form->objectName().isEmpty() ? QStringLiteral("?") : form->objectName();
      return 0;
    });
    w.Action(QLatin1String(e.action))->trigger();
    const bool refused = !scoped.messages().isEmpty() && scoped.messages().first().contains(u("暂不可用"));
    if (opened.isEmpty() || refused)
      missing << QStringLiteral("%1 %2 %3").arg(e.code).arg(QLatin1String(e.action), scoped.messages().join('|'));
  }
  // The tool bar's own buttons: 实收未收 and 公安局专用.
  for (const char* button : {"toolbtn_hmd", "ToolButton18"}) {
    ui::ScriptedDialogs scoped;
    QString opened;
    scoped.onModal([&](QObject* form) {
      opened = form->objectName();
      return 0;
    });
    w.Button(QLatin1String(button))->click();
    if (opened.isEmpty()) missing << QLatin1String(button) + QLatin1Char(' ') + scoped.messages().join('|');
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

}  // namespace
