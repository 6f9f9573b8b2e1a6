/*
 * Drives the settings window through its real widgets against an in-memory database and a
 * temporary install folder. The window edits the query the fixture opened on the cs table, so a
 * test can follow a value from edit box to posted row, and can tell from the query's state whether
 * the edit is still pending. Dialogs are scripted: answers are queued before the click that needs
 * them, and the messages are checked afterwards. A derived fixture adds houses and check-ins for
 * the button that sets one day count for many rows, and the last test checks a length validator by
 * itself.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "cs_library/csAllClass.h"
#include "common/shell/ctr_form.h"
#include "lodgedesk/shell/usystem2.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

const QString kNoRight = QStringLiteral("你没数据操作权力，不能操作数据！");

// Member order matters: the two queries point at the connection, so they are declared after it and
// destroyed before it. A test that changes right does so before makeForm, which hands it to the
// window.
struct SettingsWindow : ::testing::Test {
  testsupport::TempInstall install;
  std::unique_ptr<db::Connection> c = db::Connection::createInMemory();
  db::Query cs{c.get()};
  db::Query scratch{c.get()};
  bool right = true;
  int terminated = 0;
  ui::ScriptedDialogs dialogs;

  // The hook counts requests to end the program instead of ending the test run. It captures this
  // fixture, so TearDown has to clear it before the fixture is destroyed.
  void SetUp() override {
    TfrmSystem2::SetTerminateHook([this] { ++terminated; });
    cs.open(QStringLiteral("select * from cs"));
  }
  void TearDown() override { TfrmSystem2::SetTerminateHook({}); }

  std::unique_ptr<TfrmSystem2> makeForm() {
    auto form = std::make_unique<TfrmSystem2>(cs, scratch, right);
    form->show();
    return form;
  }
  // Widgets are found by object name and type, so renaming one in the form still compiles and
  // shows up here only at run time.
  template <class W>
  static W* child(QWidget* form, const char* name) {
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString ini(const char* file, const char* section, const char* key) {
    return GetAllClass().FileBase.ReadIniString(install.file(QString::fromLatin1(file)),
                                                QString::fromLatin1(section), QString::fromLatin1(key));
  }
  void writeIni(const char* file, const char* section, const char* key, const QString& value) {
    GetAllClass().FileBase.WriteIniString(install.file(QString::fromLatin1(file)),
                                          QString::fromLatin1(section), QString::fromLatin1(key), value);
  }
  // The value passes through db::displayText, so expectations are written as display text: a
  // ticked flag reads "True", a day count "30".
  QString stored(const QString& sql) { return db::displayText(c->scalarNative(sql)); }
  QString stored(const char* sql) { return stored(QString::fromUtf8(sql)); }
};

}  // namespace

TEST_F(SettingsWindow, SavePostsTheRowWritesBothFilesAndEndsTheProgram) {
  // The ini values must be in place before the form is built, because the form shows them as soon
  // as it opens. The ip key has no box in this test and is there to prove that saving leaves other
  // keys of the section alone.
  writeIni("login.ini", "login1", "is_card", QStringLiteral("1"));
  writeIni("login.ini", "login1", "qxcb", QStringLiteral("yes"));
  writeIni("login.ini", "login1", "ip", QStringLiteral("server-a"));
  writeIni("fields.ini", "Ffield", "field0", QStringLiteral("电视费"));
  // Empty and null columns are set up so that the save has defaults to fill in. The query was
  // opened in SetUp and has to be reopened to see the update.
  c->execute(QStringLiteral("update cs set ClientFlag='', ls=null, mq3=null, rs=8"));
  cs.reopen();

  auto form = makeForm();
  EXPECT_EQ(form->Pages()->currentIndex(), 0);
  EXPECT_EQ(form->Pages()->tabText(3), QStringLiteral("报警参数设置"));
  EXPECT_EQ(form->NameEdit(QStringLiteral("field0"))->text(), QStringLiteral("电视费"));
  EXPECT_TRUE(form->SwitchBox(QStringLiteral("is_card"))->isChecked());
  // isVisibleTo asks whether the box would show once its form does, so it tells a box hidden on
  // purpose from one whose window is not on screen. The hidden box still carries its "1" through
  // the save.
  EXPECT_FALSE(form->SwitchBox(QStringLiteral("is_card"))->isVisibleTo(form.get()));
  EXPECT_FALSE(form->SwitchBox(QStringLiteral("qxcb"))->isChecked());  // only "1" ticks
  EXPECT_EQ(child<QLineEdit>(form.get(), "RzDBEdit5")->text(), QStringLiteral("8"));

  child<QLineEdit>(form.get(), "edtcomp")->setText(QStringLiteral("青禾物业"));
  child<QLineEdit>(form.get(), "Edit2")->setText(QStringLiteral("0571-88886666"));
  auto* day = child<QSpinBox>(form.get(), "RzSpinEdit3");
  // The spin box clamps to its range: 40 becomes 28 and -5 becomes -1. The -1 is what the row must
  // hold in mrjz later.
  day->setValue(40);
  EXPECT_EQ(day->value(), 28);
  day->setValue(-5);
  EXPECT_EQ(day->value(), -1);
  child<QCheckBox>(form.get(), "ckMoney")->setChecked(true);
  // The box showed 8, yet clearing it must store the default 5, not keep the old number.
  child<QLineEdit>(form.get(), "RzDBEdit5")->clear();
  child<QLineEdit>(form.get(), "RzDBEdit6")->setText(QStringLiteral("30"));
  child<QCheckBox>(form.get(), "ckIszc")->setChecked(true);
  // The blanks around the name are trimmed on saving, so the file holds just the two characters.
  form->NameEdit(QStringLiteral("rs"))->setText(QStringLiteral(" 热水 "));
  form->SwitchBox(QStringLiteral("fyx_sf"))->setChecked(true);

  child<QPushButton>(form.get(), "btnOk")->click();

  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("启动系统成功,请重新启动本系统!")});
  EXPECT_EQ(terminated, 1);
  // An empty reading-days edit takes the default; so do the other empty columns.
  const std::pair<const char*, const char*> row[] = {
      {"comp", "青禾物业"}, {"lxdh", "0571-88886666"}, {"mrjz", "-1"}, {"ismoney", "True"},
      {"iszc", "True"}, {"rs", "5"}, {"mq", "30"}, {"ls", "0"}, {"mq3", "0"},
      {"ClientFlag", "6666666666"}, {"typeof(rs)||typeof(mq)", "realreal"}};
  // Each first entry is pasted in as a select expression, so the last pair can check two column
  // types at once: "realreal" means both day counts were posted as numbers, not as text.
  for (const auto& [column, value] : row)
    EXPECT_EQ(stored(QStringLiteral("select %1 from cs").arg(QString::fromLatin1(column))),
              QString::fromUtf8(value)) << column;
  EXPECT_EQ(ini("fields.ini", "Ffield", "field0"), QStringLiteral("电视费"));
  EXPECT_EQ(ini("fields.ini", "Ffield", "rs"), QStringLiteral("热水"));
  EXPECT_EQ(ini("fields.ini", "Ffield", "yjname4"), QString());
  struct Switch { const char* key; const char* value; };
  // Switches are written as 1 or 0 whatever was there before: the "yes" under qxcb comes back as
  // "0", and the untouched is_dz gets "0".
  for (const Switch& s : {Switch{"qxcb", "0"}, Switch{"fyx_sf", "1"}, Switch{"is_card", "1"},
                          Switch{"is_dz", "0"}, Switch{"ip", "server-a"}})
    EXPECT_EQ(ini("login.ini", "login1", s.key), QString::fromLatin1(s.value)) << s.key;
}

TEST_F(SettingsWindow, RefusalsSaveNothing) {
  struct Case { bool right; const char* company; const char* phone; const char* message; };
  // Each case breaks one condition and keeps the others valid, so the one message expected can
  // come only from that condition. Blanks alone count as empty.
  const Case cases[] = {
      {false, "青禾物业", "123", "你没数据操作权力，不能操作数据！"},
      {true, "  ", "123", "公司名称不能为空!"},
      {true, "青禾物业", " ", "联系电话不能为空!"},
  };
  for (const Case& k : cases) {
    right = k.right;
    dialogs.clear();
    auto form = makeForm();
    child<QLineEdit>(form.get(), "edtcomp")->setText(QString::fromUtf8(k.company));
    child<QLineEdit>(form.get(), "Edit2")->setText(QString::fromUtf8(k.phone));
    form->btnOkClick();
    EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(k.message)}) << k.message;
    EXPECT_EQ(cs.state(), db::Query::State::Edit) << "the row stays in edit mode";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(stored("select comp from cs"), QString());
    EXPECT_EQ(terminated, 0);
    // The install folder is shared by all cases, so a file written by one refusal would also fail
    // those after it. The checks must therefore come before both the post and the file writes.
    EXPECT_FALSE(QFile::exists(install.file(QStringLiteral("login.ini"))));
  }
}

TEST_F(SettingsWindow, ANonNumericDayCountIsReportedOnLeavingAndRefusedAtSaving) {
  auto form = makeForm();
  auto* days = child<QLineEdit>(form.get(), "RzDBEdit6");
  // Leaving an empty box fills in 0 without a message; text that is no number is reported but left
  // as typed, so the user can correct it.
  days->clear();
  form->edtlsExit(days);
  EXPECT_EQ(days->text(), QStringLiteral("0"));
  EXPECT_TRUE(dialogs.messages().isEmpty());

  days->setText(QStringLiteral("6o"));
  form->edtlsExit(days);
  EXPECT_EQ(days->text(), QStringLiteral("6o"));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("输入不正确,请输入数值型!"));

  // Tabbing away checks; a message box taking the focus does not check again.
  dialogs.clear();
  // The events are sent straight to the edit, so the result does not depend on which window the
  // desktop gives the focus. If the handler ignored the reason, its own message box would take the
  // focus and set off another check.
  QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(days, &tabbedAway);
  EXPECT_EQ(dialogs.messages().size(), 1);
  QFocusEvent boxShown(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(days, &boxShown);
  EXPECT_EQ(dialogs.messages().size(), 1);

  // Company and phone are filled in so that the save gets past those checks and reaches the day
  // count.
  child<QLineEdit>(form.get(), "edtcomp")->setText(QStringLiteral("青禾物业"));
  child<QLineEdit>(form.get(), "Edit2")->setText(QStringLiteral("123"));
  dialogs.clear();
  form->btnOkClick();
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("合同到期提醒提前多少天输入不正确,请输入数值型!")});
  EXPECT_EQ(terminated, 0);
  EXPECT_EQ(stored("select mq from cs"), QStringLiteral("60"));
}

// A day count is read as a whole number: "1,000" (the locale's thousands separator) is 1000 in
// the settings row; one that is no whole number is refused with its box named and nothing posted.
TEST_F(SettingsWindow, DayCountsAreStoredAsRead) {
  // rs and mq are what the row holds after the case, not just what the case typed.
  struct Case {
    const char* box;
    const char* typed;
    const char* message;  // nullptr: saved
    const char* rs;
    const char* mq;
  };
  // The cases share one database and build on each other: the fourth stores 1000 in rs, so the
  // last two still expect it there. "2.5" is a number but not whole and gets the integer message,
  // while the full-width digits are refused as not numeric.
  const Case cases[] = {
      {"RzDBEdit5", "2.5", "默认抄表提前多少天输入不正确,请输入整数!", "5", "60"},
      {"RzDBEdit6", "1e20", "合同到期提醒提前多少天输入不正确,请输入数值型!", "5", "60"},
      {"RzDBEdit6", "３０", "合同到期提醒提前多少天输入不正确,请输入数值型!", "5", "60"},
      {"RzDBEdit5", "1,000", nullptr, "1000", "60"},
      {"RzDBEdit6", "1,000", nullptr, "1000", "1000"},
      {"RzDBEdit6", " 45 ", nullptr, "1000", "45"},
  };
  for (const Case& k : cases) {
    dialogs.clear();
    auto form = makeForm();
    child<QLineEdit>(form.get(), "edtcomp")->setText(QStringLiteral("青禾物业"));
    child<QLineEdit>(form.get(), "Edit2")->setText(QStringLiteral("123"));
    child<QLineEdit>(form.get(), k.box)->setText(QString::fromUtf8(k.typed));
    form->btnOkClick();
    EXPECT_EQ(dialogs.messages().value(0), k.message ? QString::fromUtf8(k.message) : QStringLiteral("启动系统成功,请重新启动本系统!"))
        << k.typed;
    EXPECT_EQ(stored("select rs from cs"), QLatin1String(k.rs)) << k.typed;
    EXPECT_EQ(stored("select mq from cs"), QLatin1String(k.mq)) << k.typed;
  }
}

TEST_F(SettingsWindow, ClosingWithoutSavingDropsTheEditsAndRestoresTheFunction) {
  int current = 5, previous = 109;
  QString title;
  // FunctionState refers to these locals, so they must outlive the form. The inner block destroys
  // the form before current is checked: it starts at 5 and must end as the previous code, 109.
  FunctionState functions{current, previous, title};
  {
    TfrmSystem2 form(cs, scratch, right, &functions);
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("edtcomp"))->setText(QStringLiteral("改了"));
    form.reject();
    EXPECT_EQ(cs.state(), db::Query::State::Browse);
  }
  EXPECT_EQ(current, 109);
  EXPECT_EQ(stored("select comp from cs"), QString());
  EXPECT_FALSE(QFile::exists(install.file(QStringLiteral("fields.ini"))));
}

namespace {

// Each table gets one row that qualifies and one that does not, all starting at 5, so a missing
// condition in either update shows at once.
struct UniformDays : SettingsWindow {
  void SetUp() override {
    SettingsWindow::SetUp();
    for (const char* sql : {
             "insert into baseinfo(id,flag,code,expand10,tq_ts) values(201,4,'1#101',true,5)",
             "insert into baseinfo(id,flag,code,expand10,tq_ts) values(202,4,'1#102',false,5)",
             "insert into client_into(id,fw_id,istrue,tq_ts) values(10,201,true,5)",
             "insert into client_into(id,fw_id,istrue,tq_ts) values(11,202,false,5)",
         })
      c->execute(QString::fromLatin1(sql));
  }
  // Joins the houses and then the check-ins into one string: "7,5,7,5" means 201 and 10 changed
  // while 202 and 11 did not.
  QString days() {
    return stored("select group_concat(tq_ts,',') from (select tq_ts from baseinfo where flag=4 "
                  "union all select tq_ts from client_into)");
  }
  void press(TfrmSystem2& form, const char* typed) {
    form.findChild<QLineEdit*>(QStringLiteral("RzDBEdit5"))->setText(QString::fromUtf8(typed));
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  }
};

}  // namespace

TEST_F(UniformDays, SetsTheDaysOfLetHousesAndActiveCheckInsAtOnce) {
  auto form = makeForm();
  dialogs.answerYes();
  press(*form, "7");
  // Must be an ASSERT, because the next line indexes the list. The two entries are the question
  // and the closing message.
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("是否确定要把抄表提前天数统一为：7(天)"));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("处理完毕,请重新启动软件！"));
  EXPECT_EQ(days(), QStringLiteral("7,5,7,5"));
  // The settings row itself is not posted by this button.
  EXPECT_EQ(cs.state(), db::Query::State::Edit);
  EXPECT_EQ(stored("select rs from cs"), QStringLiteral("5"));
}

TEST_F(UniformDays, TheLocalesThousandsSeparatorIsRead) {
  auto form = makeForm();
  dialogs.answerYes();
  press(*form, "1,000");
  EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("是否确定要把抄表提前天数统一为：1000(天)"));
  EXPECT_EQ(days(), QStringLiteral("1000,5,1000,5"));
}

TEST_F(UniformDays, RefusedOrDeclinedChangesNothing) {
  struct Case { bool right; const char* typed; bool asked; const char* message; };
  // The whole text must be an unsigned whole number, so "7 or 1=1" fails although it starts with a
  // digit. "10,000" is refused too, while "1,000" passes in the test above.
  const Case cases[] = {
      {false, "7", false, "你没数据操作权力，不能操作数据！"},
      {true, "3.5", false, "抄表提前天数请输入整数!"},
      {true, "7 or 1=1", false, "抄表提前天数请输入整数!"},
      {true, "-3", false, "抄表提前天数请输入整数!"},
      {true, "10,000", false, "抄表提前天数请输入整数!"},
      {true, "7", true, nullptr},  // answered No
  };
  for (const Case& k : cases) {
    right = k.right;
    dialogs.clear();
    auto form = makeForm();
    // An answer is queued only where the question is expected; allAnswersUsed then proves that it
    // was asked. Questions do not count in messages(), so the declined case expects an empty list.
    if (k.asked) dialogs.answerNo();
    press(*form, k.typed);
    EXPECT_EQ(dialogs.messages(), k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList())
        << k.typed;
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(days(), QStringLiteral("5,5,5,5")) << k.typed;
  }
}

TEST_F(UniformDays, AFailedStatementIsReportedAndUndoesBoth) {
  // With this table gone the check-in update cannot run. The houses must still read 5, so both
  // updates have to stand or fall together. days() reads the dropped table too, hence the separate
  // query below.
  c->executeNative(QStringLiteral("drop table client_into"));
  auto form = makeForm();
  dialogs.answerYes();
  press(*form, "7");
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("处理失败"))) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(stored("select group_concat(tq_ts,',') from baseinfo where flag=4"), QStringLiteral("5,5"));
}

TEST(GbkLength, CountsTwoBytesForAChineseCharacter) {
  struct Case { const char* text; int limit; bool fits; };
  // A Chinese character takes two bytes and an ASCII letter one: three characters make 6 and fit a
  // limit of 6, four make 8 and do not. Four plus "a" make 9, one over the limit of 8.
  const Case cases[] = {
      {"热水", 6, true},   {"热水表", 6, true}, {"热水表名", 6, false},
      {"abcdef", 6, true}, {"电视费用", 8, true}, {"电视费用a", 8, false},
  };
  for (const Case& k : cases) {
    GbkLengthValidator v(k.limit, nullptr);
    QString t = QString::fromUtf8(k.text);
    int pos = 0;
    EXPECT_EQ(v.validate(t, pos) == QValidator::Acceptable, k.fits) << k.text;
  }
}
