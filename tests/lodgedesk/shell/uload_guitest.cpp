/*
 * Drives the login window through its own edits and buttons against a data file in a temporary
 * installation, with the question and message boxes answered from a script. A login shows in four
 * places: the form's modal result, the shared TDM state, the counters that stand in for the main
 * window's hooks, and the list of dialogs shown. The simple cases cover a wrong and a right
 * password, the second interface, an empty code and a cancelled login. The later ones first
 * damage, remove or age the data file, then check whether the restore is offered, refused or not
 * mentioned at all. Answers must be queued before the click that raises the question, because the
 * click returns only after the dialog is over.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cs_library/csAllClass.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "lodgedesk/shell/uload.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// Holds one operator, "li" with the password "secret", and counts what the login asks of its
// surroundings. Members are destroyed in reverse order, so dm goes before the dialogs and the
// installation it works in.
struct LoginFixture : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  int homePages = 0, dashboards = 0, terminated = 0;
  bool toolbarVisible = true;
  // The status hook writes by index, so the list must already hold an entry for each panel used;
  // here 0 to 3 exist.
  QStringList status{QString(), QString(), QString(), QString()};

  // The connection is local and goes at the end of SetUp, so the form has to open the file itself.
  // The damage and missing-file tests depend on that.
  void SetUp() override {
    auto c = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(c);
    c->execute(QStringLiteral(
        "insert into baseinfo(id,flag,code,name,expand1) values(7,9,'li','李会计','secret')"));
  }
  // The lambdas capture the fixture, and restoreBackup stays unset; tests about the restore add it
  // to their own copy before building the form.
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
    // RadioButton2 picks the business interface, which the login stores as InterfaceMode "2".
    form.findChild<QRadioButton*>(business ? QStringLiteral("RadioButton2")
                                           : QStringLiteral("RadioButton1"))
        ->setChecked(true);
    // click() runs the connected handler before it returns, so the result can be read without ever
    // calling exec() on the form.
    form.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
    return form.result();
  }
};

}  // namespace

TEST_F(LoginFixture, AWrongPasswordKeepsTheWindowOpenAndRunsNoModeStep) {
  TLoadForm form(dm, hooks());
  // -1 is neither Rejected (0) nor Accepted (1), so finding it unchanged afterwards proves that
  // the login did not close the window.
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
    // The blanks around the code are part of the case: " li " must still find the operator "li".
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
  // The second form is shown, not only built, before the remembered code is read from its edit.
  again.show();
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("code9"))->text(), QStringLiteral("li"));
}

TEST_F(LoginFixture, TheBusinessInterfaceHidesTheToolbarAndSkipsMaintenance) {
  TLoadForm form(dm, hooks());
  EXPECT_EQ(login(form, QStringLiteral("system"), QString(), true), QDialog::Accepted);
  EXPECT_EQ(dm.state.InterfaceMode, QStringLiteral("2"));
  // The dashboard takes the place of the home page: exactly one of the two hooks runs for a login.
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
  // The same form goes on to the cancel case. Closing it sets the flag, calls the terminate hook
  // once and turns the untouched -1 into Rejected.
  form.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  EXPECT_TRUE(dm.state.LoginCancelled);
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

namespace {

// Overwrites the first page of a table's tree in the data file with junk.
void damageTable(const QString& file, const QString& table) {
  int page = 0, pageSize = 0;
  {
    auto c = db::Connection::open(file);
    ASSERT_TRUE(c);
    // The table gets rows A0 to A299 first, so that the page overwritten below belongs to a table
    // with content.
    for (int i = 0; i < 300; ++i)
      c->execute(QStringLiteral("insert into client_into(fw_code, zkhname, istrue) values('A%1', '某某', true)").arg(i));
    // The root page and page size have to be asked for while the file is still readable.
    page = c->scalarNative("select rootpage from sqlite_master where name=?1", {table}).toInt();
    pageSize = c->scalarNative("pragma page_size").toInt();
    // Moves everything from the write-ahead log into the main file and empties the log. Otherwise
    // an intact copy of the page could be read from the log and hide the damage.
    c->executeNative("pragma wal_checkpoint(TRUNCATE)");
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // SQLite numbers its pages from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384. The
  // connection is closed by now, as its block has ended.
  ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
  f.write(QByteArray(pageSize, char(0x5A)));
}

}  // namespace

TEST_F(LoginFixture, ADamagedDataFileIsNamedAndLeadsToTheRestore) {
  const QString file = AppDir() + QStringLiteral("fw.mdb");
  damageTable(file, QStringLiteral("client_into"));
  int restores = 0;
  TLoadForm::Hooks h = hooks();
  bool restoreSucceeds = false;
  // Both locals are captured by reference, so changing restoreSucceeds later changes what the same
  // form gets from its hook.
  h.restoreBackup = [&] {
    ++restores;
    return restoreSucceeds;
  };
  TLoadForm form(dm, h);
  form.setResult(-1);
  // Refused the first time: the window stays for another attempt.
  dialogs.answerNo();
  login(form, QStringLiteral("li"), QStringLiteral("secret"));
  EXPECT_EQ(form.result(), -1);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Question);
  EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("数据文件已损坏")));
  EXPECT_TRUE(dialogs.shown()[0].text.contains(file));
  EXPECT_EQ(restores, 0);
  EXPECT_EQ(homePages, 0);
  // The refused attempt leaves no connection behind, so the next click starts again by opening the
  // file.
  EXPECT_EQ(dm.connection(), nullptr);

  // A restore that was given up keeps the window; one that succeeded ends the program.
  dialogs.answerYes();
  login(form, QStringLiteral("li"), QStringLiteral("secret"));
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(form.result(), -1);
  restoreSucceeds = true;
  dialogs.answerYes();
  login(form, QStringLiteral("li"), QStringLiteral("secret"));
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(dm.state.LoginCancelled);
  EXPECT_EQ(terminated, 1);
  // One No and two Yes were queued for three logins; a question that was not asked would leave an
  // answer over.
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(LoginFixture, AMissingDataFileOffersTheRestoreAndAnotherFailureDoesNot) {
  const QString file = AppDir() + QStringLiteral("fw.mdb");
  int restores = 0;
  TLoadForm::Hooks h = hooks();
  // The comma expression counts the call and then reports a restore that did not succeed.
  h.restoreBackup = [&] { return ++restores, false; };
  TLoadForm form(dm, h);
  // SetUp created the file, so it has to be deleted after that and before the click.
  QFile::remove(file);
  dialogs.answerNo();
  login(form, QStringLiteral("li"), QStringLiteral("secret"));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Question);
  EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("不存在")) && dialogs.shown()[0].text.contains(file));

  // A file of a newer program is no case for a restore: the reason alone is shown.
  dialogs.clear();
  {
    auto c = db::Connection::openOrCreate(file);
    // A schema number one above the program's own marks the file as newer. The file was removed
    // above, which is why openOrCreate is used to make it again.
    c->executeNative(QStringLiteral("pragma user_version=%1").arg(db::schemaVersion() + 1));
  }
  login(form, QStringLiteral("li"), QStringLiteral("secret"));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Message);
  EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("连接不上数据库!")));
  EXPECT_EQ(restores, 0);
}

TEST_F(LoginFixture, RenumberedDocumentsOfAnOlderFileAreToldOnce) {
  const QString file = AppDir() + QStringLiteral("fw.mdb");
  {
    // A file of the first version: no unique numbers, summary tables with a key only.
    auto c = db::Connection::open(file);
    // The unique indexes must go before the rows are written, or the second insert of Bfd0000001
    // would be rejected.
    for (const QString& table : db::numberedTables())
      c->executeNative(QStringLiteral("drop index %1_dj_h_unique").arg(table));
    for (const char* t : {"mon", "yb", "gz"}) {
      c->executeNative(QStringLiteral("drop table %1").arg(t));
      c->executeNative(QStringLiteral("create table %1 (id INTEGER PRIMARY KEY)").arg(t));
    }
    c->execute("insert into bfy(id, dj_h) values(1, 'Bfd0000001')");
    c->execute("insert into bfy(id, dj_h) values(2, 'Bfd0000001')");
    // Setting the version back to 1 makes the next login treat the file as old and upgrade it.
    c->executeNative("pragma user_version=1");
  }
  {
    TLoadForm form(dm, hooks());
    EXPECT_EQ(login(form, QStringLiteral("li"), QStringLiteral("secret")), QDialog::Accepted);
  }
  // One message names both the number that occurred twice and the new one, Bfd0000002.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("Bfd0000001")) &&
              dialogs.messages()[0].contains(QStringLiteral("Bfd0000002")));
  dialogs.clear();
  TLoadForm again(dm, hooks());
  // The first login has left the file upgraded, so this one finds nothing to renumber and shows no
  // message.
  EXPECT_EQ(login(again, QStringLiteral("li"), QStringLiteral("secret")), QDialog::Accepted);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}
