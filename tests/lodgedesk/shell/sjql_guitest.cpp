/*
 * Checks the window that wipes the business data: it tests the right, asks for confirmation,
 * clears the tables, reports, closes and ends the program. The window gets its connection, the
 * right and the end of the program as callbacks, so the tests can swap the right between presses
 * and count the endings. A refusal, a No or a failed statement must leave the rows in place and
 * the program running.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "lodgedesk/engine/dm.h"
#include "lodgedesk/shell/sjql.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// The long-lived clearing window over a data file with business rows; the right is read at
// each press, as it changes at login after the window was made.
class Sjql : public ::testing::Test {
 protected:
  // One row in each of two tables, so a clearing that did nothing, or half its work, shows up in
  // the counts.
  void SetUp() override {
    c->executeNative("INSERT INTO baseinfo(id, flag) VALUES(40, 4)");
    c->executeNative("INSERT INTO cb DEFAULT VALUES");
  }
  int rows(const QString& sql) { return c->scalar(sql).toInt(); }
  void press() { form.findChild<QPushButton*>("btnOk")->click(); }

  // Declared before the form, whose callbacks reach back into the fixture, so the connection is
  // still there while the form is destroyed.
  std::unique_ptr<db::Connection> c = db::Connection::createInMemory();
  bool right = true;
  int ends = 0;
  bool closed = false;
  TfrmSjql form{SjqlContext{[this] { return c.get(); }, [this] { return right; }, [this] { ++ends; }}};
  ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(Sjql, ClearsAfterConfirmationAndEndsTheProgram) {
  // The form is never shown here, so closing is observed through the accepted signal.
  QObject::connect(&form, &QDialog::accepted, [this] { closed = true; });
  dialogs.answerNo();
  press();
  EXPECT_EQ(rows("select count(*) from cb"), 1) << "Cancel changes nothing";
  EXPECT_FALSE(closed);
  EXPECT_EQ(ends, 0);

  dialogs.answerYes();
  press();
  EXPECT_EQ(rows("select count(*) from cb"), 0);
  EXPECT_EQ(rows("select count(*) from baseinfo where flag=4"), 0);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据清零完毕，请重新启动软件!")});
  ASSERT_GE(dialogs.shown().size(), 1u);
  // The dialog list was not cleared after the No, so entry 0 is the first question.
  EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("确定要清零吗?"));
  EXPECT_TRUE(dialogs.shown()[0].defaultNo) << "Enter must not wipe the data";
  EXPECT_TRUE(closed);
  EXPECT_EQ(ends, 1);
}

TEST_F(Sjql, NeedsTheDataRightAndReportsAFailedStatement) {
  right = false;
  press();  // refused before the question
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("你没数据操作权力，不能操作数据！")});
  EXPECT_EQ(rows("select count(*) from cb"), 1);

  right = true;
  // One missing table makes a delete fail in the middle of the clearing. The row in cb must
  // survive, so the statements have to take effect together or not at all.
  c->executeNative("DROP TABLE wcb1");
  // Drops the refusal recorded above, so the message count below covers the failed run alone.
  dialogs.clear();
  dialogs.answerYes();
  press();
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("数据清零失败，数据没有改变!")));
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("delete * from wcb1")));
  EXPECT_EQ(rows("select count(*) from cb"), 1);
  EXPECT_EQ(ends, 0);
}

TEST(SjqlOverTheDataModule, ReadsTheRightAtEachPress) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  dm.AttachConnection(db::Connection::createInMemory());
  dm.connection()->executeNative("INSERT INTO cb DEFAULT VALUES");
  // The context is built while the right is still off. A copy of the flag taken here would keep
  // refusing after the login; the second press shows that it is read from dm each time.
  TfrmSjql form(SjqlContextOf(dm));  // made before the login, as the program does
  form.findChild<QPushButton*>("btnOk")->click();
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("你没数据操作权力，不能操作数据！"));

  dm.state.RightDataOperation = true;
  // Answering No proves that the question came up while keeping the row for the last check.
  dialogs.answerNo();
  form.findChild<QPushButton*>("btnOk")->click();
  EXPECT_TRUE(dialogs.allAnswersUsed()) << "with the right the question is asked";
  EXPECT_EQ(dm.connection()->scalar("select count(*) from cb").toInt(), 1);
}
