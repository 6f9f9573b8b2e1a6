/*
 * Tests one small window that serves as password, backup or restore page, depending on the
 * function code: 40, 42 or 43. Most tests build a context with callbacks that record what the
 * window asks for, show it through the modal seam and act on its widgets from inside the handler.
 * Backups and restores run on real files in temporary folders, and a marker row tells which state
 * of the data is present. The last tests open the window through the dispatcher, over the data
 * module, and from the login when the data file is unusable.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "common/engine/backup.h"
#include "lodgedesk/engine/dm.h"
#include "common/shell/ctr_form.h"
#include "common/shell/small_form.h"
#include "lodgedesk/shell/small_form_dm.h"
#include "lodgedesk/shell/umain.h"
#include "platform/core/clock.h"
#include "platform/db/schema.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// All three are plain strings in the order the callback receives them, new password before old, so
// a swap would compile unnoticed; the test compares each field.
struct PasswordCall {
  QString code, newPassword, oldPassword;
};

// An installation with its data file open, an operator without rights to begin with, and a
// folder for backups.
class SmallForm : public ::testing::Test {
 protected:
  void SetUp() override {
    db = db::Connection::openOrCreate(install.file("fw.mdb"));
    ASSERT_TRUE(db);
    // Tests rename this row after a backup, so its name tells whether the old data came back.
    db->executeNative("INSERT INTO baseinfo(id, flag, code, name) VALUES(2, 2, 'K1', 'marker')");
  }

  // The window gets a bare pointer to the fixture's connection, so db must not be reset while a
  // form built from this context lives.
  SmallFormContext context(int code, bool right = true) {
    SmallFormContext c;
    c.functionCode = code;
    c.rightDataOperation = right;
    c.operatorName = QStringLiteral("张三");
    c.operatorCodes = {QStringLiteral("admin"), QStringLiteral("zs")};
    c.database = db.get();
    c.changePassword = [this](const QString& code, const QString& n, const QString& o) {
      calls.push_back({code, n, o});
      // The outcome is read at the time of the call, so a test can change passwordResult between
      // two presses.
      return passwordResult;
    };
    c.endProgram = [this] { ++programEnds; };
    return c;
  }

  // Shows the window through the seam, lets the test act on it and returns whether it closed
  // itself (accepted) by the time the handler ended.
  bool run(SmallFormContext c, const std::function<void(TfrmSmallForm&)>& act) {
    TfrmSmallForm form(std::move(c));
    bool closed = false;
    QObject::connect(&form, &QDialog::accepted, [&] { closed = true; });
    // Tests queue file and question answers before calling run, although the window comes up
    // first, so answers and window handlers are not taken from one common sequence.
    dialogs.onModal([&](QObject*) {
      act(form);
      // Ends the modal call with whatever result the window has by then, so a window that did not
      // close itself is not reported as accepted.
      return form.result();
    });
    ui::showModal(&form);
    return closed;
  }

  static void click(QWidget& form, const char* button) {
    form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
  }
  static QLineEdit* edit(QWidget& form, const char* name) {
    return form.findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  QString markerName() { return db->scalar("select name from baseinfo where id=2").toString(); }

  // Members are destroyed in reverse order: the connection declared further down closes before the
  // folder that holds its file goes away.
  testsupport::TempInstall install;
  QTemporaryDir backups;
  std::unique_ptr<db::Connection> db;
  ui::ScriptedDialogs dialogs;
  std::vector<PasswordCall> calls;
  int passwordResult = 0;
  int programEnds = 0;
};

}  // namespace

TEST_F(SmallForm, WithoutTheDataRightEveryPageRefusesAndOpensNothing) {
  for (int code : {40, 42, 43}) {
    // Forgets the previous page's dialogs, since the counts below are meant for one page.
    dialogs.clear();
    const bool closed = run(context(code, false), [](TfrmSmallForm& f) { click(f, "btnOk"); });
    EXPECT_FALSE(closed) << code;
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("你没数据操作权力，不能操作数据！")})
        << code;
    EXPECT_EQ(dialogs.shown().size(), 2u) << code << ": the window and the message only";
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(SmallForm, PasswordPageTrimsComparesAndReportsTheOutcome) {
  const bool closed = run(context(40), [&](TfrmSmallForm& f) {
    // Index 1 is zs, the second of the two operator codes in the context, so the check on the code
    // shows that the choice in the box is used.
    f.findChild<QComboBox*>("opr")->setCurrentIndex(1);
    edit(f, "oldPwd")->setText(" 123 ");
    edit(f, "pwd")->setText("abc");
    edit(f, "pwd1")->setText("abd");
    click(f, "btnOk");
    EXPECT_TRUE(calls.empty()) << "a mismatch is refused before any change";

    // Blanks at both ends do not count; a change empties the boxes.
    edit(f, "pwd")->setText("abc ");
    edit(f, "pwd1")->setText(" abc");
    click(f, "btnOk");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, QStringLiteral("zs"));
    EXPECT_EQ(calls[0].newPassword, QStringLiteral("abc"));
    EXPECT_EQ(calls[0].oldPassword, QStringLiteral("123"));
    for (const char* box : {"oldPwd", "pwd", "pwd1"}) EXPECT_TRUE(edit(f, box)->text().isEmpty());

    // A wrong old password and a change that wrote nothing keep the boxes as typed.
    for (int result : {1, 2}) {
      passwordResult = result;
      edit(f, "oldPwd")->setText("bad");
      edit(f, "pwd")->setText("x");
      edit(f, "pwd1")->setText("x");
      click(f, "btnOk");
      EXPECT_EQ(edit(f, "oldPwd")->text(), QStringLiteral("bad"));
    }
  });
  EXPECT_FALSE(closed) << "the window stays open for another change";
  // Four presses gave four messages in this order: mismatch, success, result 1, result 2.
  EXPECT_EQ(dialogs.messages(),
            (QStringList{"新密码和确认密码不一致!", "密码修改成功!", "密码错误!", "密码修改失败!"}));
}

TEST_F(SmallForm, BackupWritesTheChosenJbkFileAndClosesTheWindow) {
  // The window shows the date and builds the suggested file name from it, so the day is pinned:
  // 2024-03-05 gives 20240305.jbk.
  Clock::setFixed(QDate(2024, 3, 5));
  const QString chosen = backups.filePath("x");  // the extension is added
  dialogs.answerFile(chosen);
  const bool closed = run(context(42), [&](TfrmSmallForm& f) {
    EXPECT_EQ(edit(f, "edtbackopr")->text(), QStringLiteral("张三"));
    EXPECT_EQ(edit(f, "edtbackdate")->text(), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(f.findChild<QProgressBar*>("Animate1")->isHidden());
    click(f, "btnOk");
    EXPECT_TRUE(f.findChild<QProgressBar*>("Animate1")->isHidden()) << "hidden again after";
  });
  // The fixed clock is global, so it is released before the checks and does not leak into other
  // tests.
  Clock::reset();
  EXPECT_TRUE(closed);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据备份成功!")});
  // Entry 0 is the window itself, so the file dialog is entry 1.
  EXPECT_EQ(dialogs.shown()[1].kind, ui::ShownDialog::SaveFile);
  EXPECT_EQ(dialogs.shown()[1].text, install.file("BackUp/20240305.jbk")) << "suggested name";

  // The backup holds the data of the moment: restoring it brings back a changed row.
  db->executeNative("UPDATE baseinfo SET name='later' WHERE id=2");
  QString error;
  // The answer was x without an extension, so the file to restore is x.jbk.
  ASSERT_TRUE(backup::restoreDatabase(*db, chosen + ".jbk", &error)) << qPrintable(error);
  EXPECT_EQ(markerName(), QStringLiteral("marker"));
}

TEST_F(SmallForm, AnExistingBackupIsNeverReplaced) {
  const QString target = backups.filePath("x.jbk");
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("older");
  f.close();
  // The chosen name ends in .mdb, yet the backup goes to x.jbk. The check for an existing file
  // must therefore use the final name; checking x.mdb would find nothing and overwrite the older
  // backup.
  dialogs.answerFile(backups.filePath("x.mdb"));
  EXPECT_TRUE(run(context(42), [](TfrmSmallForm& f) { click(f, "btnOk"); }));  // and the window closes
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("该文件已经存在,请手工删除该文件,再进行备份?")});
  QFile back(target);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("older"));
  EXPECT_FALSE(QFileInfo::exists(backups.filePath("x.mdb")));
}

TEST_F(SmallForm, AFailedBackupIsReportedAndAPackedOneIsAZip) {
  // The folder does not exist, so the file cannot be created. The window reports this and still
  // closes.
  dialogs.answerFile(backups.filePath("missing/x.jbk"));
  EXPECT_TRUE(run(context(42), [](TfrmSmallForm& f) { click(f, "btnOk"); }));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("备份数据失败!\n")));

  dialogs.clear();
  dialogs.answerFile(QString());  // cancelled
  EXPECT_TRUE(run(context(42), [](TfrmSmallForm& f) { click(f, "btnOk"); }));
  EXPECT_TRUE(dialogs.messages().isEmpty());

  dialogs.answerFile(backups.filePath("p.jbk"));
  run(context(42), [](TfrmSmallForm& f) {
    // Ticked before the press, as the choice has to be in place when the backup starts.
    f.findChild<QCheckBox*>("chkPacked")->setChecked(true);
    click(f, "btnOk");
  });
  QFile packed(backups.filePath("p.jbk"));
  ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
  // These four bytes open a ZIP archive, so packing is recognised by content although the file
  // keeps its .jbk extension.
  EXPECT_EQ(packed.read(4), QByteArray("PK\x03\x04", 4));
}

TEST_F(SmallForm, RestoreReplacesTheDataAndEndsTheProgram) {
  const QString good = backups.filePath("good.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(*db, good, false, 0, &error));
  // The backup holds 'marker' and the live data now says 'later', so the name tells whether a
  // restore took place.
  db->executeNative("UPDATE baseinfo SET name='later' WHERE id=2");

  // Cancelled at the question: nothing changes and the window closes.
  dialogs.answerFile(good);
  dialogs.answerNo();
  EXPECT_TRUE(run(context(43), [](TfrmSmallForm& f) { click(f, "btnOk"); }));
  EXPECT_EQ(markerName(), QStringLiteral("later"));
  EXPECT_EQ(programEnds, 0);
  // Entries 0 and 1 are the window and the file dialog; the question follows as entry 2.
  ASSERT_EQ(dialogs.shown()[2].kind, ui::ShownDialog::Question);
  EXPECT_TRUE(dialogs.shown()[2].defaultNo) << "Enter must not replace the data";

  // The cancelled run left its dialogs in the list; without this the single message expected below
  // could not be told apart from earlier ones.
  dialogs.clear();
  dialogs.answerFile(good);
  dialogs.answerYes();
  EXPECT_TRUE(run(context(43), [](TfrmSmallForm& f) { click(f, "btnOk"); }));
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据恢复完毕!")});
  EXPECT_EQ(markerName(), QStringLiteral("marker"));
  // The program ends after a successful restore and not after the cancelled one, so the count is
  // exactly 1.
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SmallForm, AFailedRestoreSaysWhatFailedAndKeepsTheData) {
  const QString foreign = backups.filePath("foreign.jbk");
  QFile f(foreign);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Filler that is no database: the restore has to recognise this before it touches the current
  // data, since the marker must still be there.
  f.write(QByteArray(4096, 'x'));
  f.close();
  dialogs.answerFile(foreign);
  dialogs.answerYes();
  EXPECT_TRUE(run(context(43), [](TfrmSmallForm& form) { click(form, "btnOk"); }));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("数据恢复失败，原数据未改变!\n")));
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("不是本程序的数据文件")));
  EXPECT_EQ(markerName(), QStringLiteral("marker"));
  EXPECT_EQ(programEnds, 0);
}

TEST_F(SmallForm, TheWindowKeepsWorkingWhileABackupRunsAndCannotBeClosed) {
  // Enough data that the copy takes several steps.
  db->executeNative("CREATE TABLE big(b BLOB)");
  // 500 rows of 4000 random bytes make about 2 MB.
  db->executeNative(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
      "INSERT INTO big SELECT randomblob(4000) FROM n");
  dialogs.answerFile(backups.filePath("big.jbk"));
  int reports = 0;
  bool indicatorShown = false;
  // Starts as true, the opposite of what is expected, so the test fails if no progress report ever
  // arrives.
  bool okEnabledWhileRunning = true;
  bool rejected = false;
  run(context(42), [&](TfrmSmallForm& f) {
    auto* bar = f.findChild<QProgressBar*>("Animate1");
    QObject::connect(&f, &QDialog::rejected, [&] { rejected = true; });
    // Progress reaches the window only through its event loop, so a report seen here was
    // handled while the worker ran.
    QObject::connect(bar, &QProgressBar::valueChanged, &f, [&](int value) {
      // Values of 0 or less return before the count. The first positive value raises reports from
      // 0 to 1 and goes on to the checks; later ones are counted and return. The attempt to close
      // is therefore made once, in the middle of the run.
      if (value <= 0 || reports++ > 0) return;
      indicatorShown = !bar->isHidden();
      okEnabledWhileRunning = f.findChild<QPushButton*>("btnOk")->isEnabled();
      f.reject();  // refused while the worker runs
    });
    // The click returns after the backup has ended, while events are still handled in between;
    // that is how the slot above gets its turn.
    click(f, "btnOk");
  });
  EXPECT_GT(reports, 1) << "progress was shown step by step";
  EXPECT_TRUE(indicatorShown);
  EXPECT_FALSE(okEnabledWhileRunning);
  EXPECT_FALSE(rejected) << "the window could not be closed while the backup ran";
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据备份成功!")});
}

TEST_F(SmallForm, EnterMovesToTheNextBox) {
  run(context(40), [](TfrmSmallForm& f) {
    f.show();
    edit(f, "oldPwd")->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit(f, "oldPwd"), &enter);
    // focusWidget() gives the box that holds the focus within this window, so the check does not
    // depend on the window being the active one on the desktop.
    EXPECT_EQ(f.focusWidget(), edit(f, "pwd"));
    f.hide();
  });
}

TEST_F(SmallForm, TheDispatcherOpensEachPageWithItsTitle) {
  int current = 0, previous = 0;
  QString title;
  FunctionState state{current, previous, title};
  TfrmMain main;
  Tclass_ctr_form ctr;
  ctr.SetState(&state);
  ctr.BindActions(&main);
  int destroyed = 0;
  RegisterSmallForm(ctr, [&] {
    // The maker passes code 0 for all three windows, yet each shows its own page, so the code must
    // come from the dispatcher and not from this context.
    SmallFormContext c = context(0);
    c.onDestroyed = [&] { ++destroyed; };
    return c;
  });
  struct Case {
    const char* action;
    const char* page;
    const char* caption;
  };
  const Case cases[] = {{"act_change_pwd", "tsPassword", "更改密码"},
                        {"act_databack", "tsBackup", "数据备份"},
                        {"act_datarestore", "tsRestore", "数据恢复"}};
  for (const Case& c : cases) {
    // Queued anew in each round, one handler for one window; allAnswersUsed at the end shows that
    // all three were opened.
    dialogs.onModal([&](QObject* form) {
      auto* w = qobject_cast<QDialog*>(form);
      EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
      EXPECT_EQ(w->findChild<QStackedWidget*>("PageControl1")->currentWidget()->objectName(),
                QString::fromLatin1(c.page));
      return 0;
    });
    main.Action(QString::fromLatin1(c.action))->trigger();
  }
  EXPECT_EQ(destroyed, 3) << "each window is freed when it closes";
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(SmallFormOverTheDataModule, ChangesTheOperatorsPasswordAndRestoresTheFunctionCode) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  dm.AttachConnection(db::Connection::createInMemory());
  // The operator box is filled from this data set, so it has to be open before the context is
  // made.
  dm.cdsOpr.open();
  dm.state.RightDataOperation = true;
  dm.state.CurrentFunctionCode = 40;
  dm.state.PreviousFunctionCode = 7;
  {
    TfrmSmallForm form(SmallFormContextOf(dm));
    auto* opr = form.findChild<QComboBox*>("opr");
    ASSERT_EQ(opr->count(), 1);
    EXPECT_EQ(opr->currentText(), QString::fromUtf8(db::kAdminCode));
    // The wrong password comes first, so the message order shows that it was refused and that the
    // second try still worked in the same window.
    for (const char* old : {"wrong", db::kAdminPassword}) {
      form.findChild<QLineEdit*>("oldPwd")->setText(QString::fromUtf8(old));
      form.findChild<QLineEdit*>("pwd")->setText("n1");
      form.findChild<QLineEdit*>("pwd1")->setText("n1");
      form.findChild<QPushButton*>("btnOk")->click();
    }
  }
  EXPECT_EQ(dialogs.messages(), (QStringList{"密码错误!", "密码修改成功!"}));
  EXPECT_EQ(dm.connection()->scalar("select expand1 from baseinfo where flag=9").toString(),
            QStringLiteral("n1"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 7);
}

TEST(SmallFormOverTheDataModule, TheProgramsDispatcherOpensItOverDM) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  int current = 0, previous = 0;
  QString title;
  FunctionState state{current, previous, title};
  TfrmMain main;
  Tclass_ctr_form ctr;
  ctr.SetState(&state);
  ctr.BindActions(&main);
  // Registered while DM is still null. The same registration later serves the window opened over
  // dm, so the data module is looked up at opening time.
  RegisterSmallForm(ctr);

  // Without a data module the window opens and refuses, holding no database.
  ASSERT_EQ(DM, nullptr);
  dialogs.onModal([](QObject* form) {
    qobject_cast<QDialog*>(form)->findChild<QPushButton*>("btnOk")->click();
    return 0;
  });
  main.Action("act_databack")->trigger();
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("你没数据操作权力，不能操作数据！")});

  TDM dm;
  dm.AttachConnection(db::Connection::createInMemory());
  dm.cdsOpr.open();
  // DM is a global pointer to a local object here. It is set back to null before dm goes out of
  // scope, and the check above relies on no other test leaving it set.
  DM = &dm;
  QStringList codes;
  dialogs.onModal([&](QObject* form) {
    auto* opr = qobject_cast<QDialog*>(form)->findChild<QComboBox*>("opr");
    for (int i = 0; i < opr->count(); ++i) codes << opr->itemText(i);
    return 0;
  });
  main.Action("act_change_pwd")->trigger();
  DM = nullptr;
  EXPECT_EQ(codes, QStringList{QString::fromUtf8(db::kAdminCode)});
}

// From the login, while the data file cannot be used: no operator and no right, and the backup
// takes the damaged file's place.
TEST_F(SmallForm, TheLoginsRestoreReplacesAnUnusableDataFile) {
  const QString good = backups.filePath("good.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(*db, good, false, 0, &error));
  // The connection must let go of the file before it is overwritten and replaced.
  db.reset();
  const QString data = install.file("fw.mdb");
  // SQLite keeps recent changes in these side files; they are removed so that the spoilt main file
  // stands alone.
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(data + suffix);
  {
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
  }
  dialogs.answerFile(good);
  dialogs.answerYes();
  // RestoreUnusableDataFile makes its own window, so run() cannot be used; the handler receives
  // the window and presses the button itself.
  dialogs.onModal([](QObject* form) {
    auto* f = qobject_cast<TfrmSmallForm*>(form);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("数据恢复"));
    click(*f, "btnOk");
    return f->result();
  });
  EXPECT_TRUE(RestoreUnusableDataFile());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据恢复完毕!")});
  // Reopened into the fixture's member, because markerName() reads through it.
  db = db::Connection::open(data);
  ASSERT_TRUE(db);
  EXPECT_EQ(markerName(), QStringLiteral("marker"));
  // The damaged file is not thrown away: one copy stays in the install folder under a name
  // starting with fw.mdb.damaged-.
  EXPECT_EQ(QDir(install.path()).entryList({"fw.mdb.damaged-*"}, QDir::Files).size(), 1);
}
