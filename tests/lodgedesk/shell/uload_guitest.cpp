#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cs_library/csAllClass.h"
#include "lodgedesk/engine/dm.h"
#include "lodgedesk/engine/settings.h"
#include "lodgedesk/shell/uload.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

struct LoginFixture : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  int homePages = 0, dashboards = 0, terminated = 0;
  bool toolbarVisible = true;
  QStringList status{QString(), QString(), QString(), QString()};

  void SetUp() override {
    auto c = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(c);
    c->execute(QStringLiteral(
        "insert into baseinfo(id,flag,code,name,expand1) values(7,9,'li','李会计','secret')"));
  }
  TLoadForm::Hooks hooks() {
    TLoadForm::Hooks h;
    h.createHomePage = [this] { ++homePages; };
    h.createDashboard = [this] { ++dashboards; };
    h.setToolbarVisible = [this](bool v) { toolbarVisible = v; };
    h.setStatus = [this](int p, const QString& t) { status[p] = t; };
    h.terminate = [this] { ++terminated; };
    return h;
  }
  // Fills the window and presses 确定; the result of the modal loop.
  int login(TLoadForm& form, const QString& code, const QString& password, bool business = false) {
    form.findChild<QLineEdit*>(QStringLiteral("code9"))->setText(code);
    form.findChild<QLineEdit*>(QStringLiteral("name9"))->setText(password);
    form.findChild<QRadioButton*>(business ? QStringLiteral("RadioButton2")
                                           : QStringLiteral("RadioButton1"))
        ->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
    return form.result();
  }
};

}  // namespace

TEST_F(LoginFixture, AWrongPasswordKeepsTheWindowOpenAndRunsNoModeStep) {
  TLoadForm form(dm, hooks());
  form.setResult(-1);
  login(form, QStringLiteral("li"), QStringLiteral("wrong"));
  EXPECT_EQ(form.result(), -1);  // still open
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("密码错误!")});
  EXPECT_EQ(homePages, 0);
  EXPECT_FALSE(dm.state.StartupMaintenanceDone);
  EXPECT_TRUE(dm.state.OperatorName.isEmpty());
}

TEST_F(LoginFixture, TheRightPasswordLogsInWithNameAndStatus) {
  {
    TLoadForm form(dm, hooks());
    EXPECT_EQ(login(form, QStringLiteral(" li "), QStringLiteral("secret")), QDialog::Accepted);
  }
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(dm.state.OperatorName, QStringLiteral("李会计"));
  EXPECT_EQ(status[1], QStringLiteral("操作员：李会计"));
  EXPECT_TRUE(status[2].startsWith(QStringLiteral("登录日期：")));
  EXPECT_EQ(homePages, 1);
  EXPECT_TRUE(dm.state.StartupMaintenanceDone);
  // The code typed last is offered at the next start (ini values are read trimmed).
  TLoadForm again(dm, hooks());
  again.show();
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("code9"))->text(), QStringLiteral("li"));
}

TEST_F(LoginFixture, TheBusinessInterfaceHidesTheToolbarAndSkipsMaintenance) {
  TLoadForm form(dm, hooks());
  EXPECT_EQ(login(form, QStringLiteral("system"), QString(), true), QDialog::Accepted);
  EXPECT_EQ(dm.state.InterfaceMode, QStringLiteral("2"));
  EXPECT_EQ(dashboards, 1);
  EXPECT_EQ(homePages, 0);
  EXPECT_FALSE(toolbarVisible);
  EXPECT_FALSE(dm.state.StartupMaintenanceDone);
}

TEST_F(LoginFixture, AnEmptyCodeAndACancelledLogin) {
  TLoadForm form(dm, hooks());
  form.setResult(-1);
  login(form, QString(), QString());
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("请选择登录用户!"));
  EXPECT_EQ(form.result(), -1);
  form.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  EXPECT_TRUE(dm.state.LoginCancelled);
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}
