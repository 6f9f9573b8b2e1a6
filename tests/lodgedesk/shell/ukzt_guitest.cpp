#include <gtest/gtest.h>

#include <QDialog>
#include <QProgressBar>
#include <QPushButton>

#include "common/shell/ctr_form.h"
#include "common/shell/ukzt.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"
#include "ukzt_tidy_fixture.h"

namespace {

const QString kQuestion =
    QStringLiteral("数据整理功能将整理因改变房号或入住错误,导致的系统关联性错误进行自动修复!");

// Every row of the tables the tidy-up writes, as one text.
QString dump(db::Connection& c) {
  QString out;
  for (const char* table : {"baseinfo", "client_into", "cb", "tf", "bfy"}) {
    db::Query q(&c);
    q.open(QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(table)));
    for (q.first(); !q.eof(); q.next()) {
      for (int i = 0; i < q.fieldCount(); ++i) out += db::displayText(q.value(i)) + QLatin1Char('|');
      out += QLatin1Char('\n');
    }
  }
  return out;
}

// The form is declared last because it is built on the connection and the right, and it is
// destroyed before them. It follows later changes of the flag, which a test uses to withdraw the
// right.
struct Console : ::testing::Test {
  std::unique_ptr<db::Connection> c = tidyfixture::makeDatabase();
  bool right = true;
  ui::ScriptedDialogs dialogs;
  TfrmKzt form{*c, right};

  void tidy() { form.findChild<QPushButton*>(QStringLiteral("BitBtn12"))->click(); }
};

}  // namespace

TEST_F(Console, TidyUpRunsAfterYesWithBothBarsAtTheirEnd) {
  form.show();
  EXPECT_FALSE(form.StageBar()->isVisible()) << "idle bars are hidden";
  EXPECT_FALSE(form.RowBar()->isVisible());
  dialogs.answerYes();
  tidy();
  // Two dialogs: the question and the closing message.
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].text, kQuestion);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("数据整理完成!"));
  EXPECT_TRUE(form.StageBar()->isVisible());
  EXPECT_EQ(form.StageBar()->maximum(), 5);
  EXPECT_EQ(form.StageBar()->value(), 5);
  EXPECT_EQ(form.RowBar()->value(), form.RowBar()->maximum());
  // In SQLite joining with null gives null, so a lone bar shows that name and phone are both empty
  // strings.
  EXPECT_EQ(tidyfixture::text(*c, "select zkhname||'|'||lxdh from client_into where id=12"), QStringLiteral("|"));
  EXPECT_EQ(tidyfixture::text(*c, "select fw_code from cb where id=30"), QStringLiteral("1#101"));
  // The run must not leave a button disabled.
  for (QPushButton* b : form.findChildren<QPushButton*>()) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(Console, NoToTheQuestionOrNoDataRightChangesNothing) {
  const QString before = dump(*c);
  dialogs.answerNo();
  tidy();
  // Questions are not counted among the messages, so a refused question leaves this list empty.
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(dump(*c), before);

  right = false;
  tidy();
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("你没数据操作权力，不能操作数据！")});
  // The two are the earlier question and the refusal just shown; asking again would make three.
  EXPECT_EQ(dialogs.shown().size(), 2u) << "no question without the right";
  EXPECT_EQ(dump(*c), before);
  EXPECT_EQ(form.StageBar()->value(), 0);
}

TEST_F(Console, AnErrorOfTheClosingRepairsIsShownInsteadOfDone) {
  // A client row that cannot be written back stops the closing repairs.
  c->executeNative(QStringLiteral(
      "create trigger expand2_locked before update of expand2 on baseinfo begin select raise(abort,'只读'); end"));
  dialogs.answerYes();
  tidy();
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_NE(dialogs.lastMessage(), QStringLiteral("数据整理完成!"));
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("只读"))) << dialogs.lastMessage().toStdString();
  // What ran before the failing row stays.
  EXPECT_EQ(tidyfixture::text(*c, "select count(*) from baseinfo where id=22"), QStringLiteral("0"));
}

TEST_F(Console, BoundButtonsRunTheirActionAndOwnButtonsTheirOpener) {
  const std::pair<const char*, int> bound[] = {
      {"基本设置", 5},   {"房屋类型", 66}, {"收费类型", 305}, {"支出类型", 83},
      {"收入类型", 203}, {"数据备份", 42}, {"数据恢复", 43},  {"操作员管理", 35},
  };
  int opened = 0;
  for (const auto& [caption, code] : bound) {
    // The code is copied into the lambda under its own name, since a structured binding cannot be
    // captured directly before C++20. The null dialog means there is no window to show.
    GetCtrForm()->RegisterForm(code, [&opened, code = code] {
      opened = code;
      return static_cast<QDialog*>(nullptr);
    });
  }
  for (const auto& [caption, code] : bound) {
    QPushButton* button = nullptr;
    for (QPushButton* b : form.findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(caption)) button = b;
    ASSERT_NE(button, nullptr) << caption;
    // Reset before the click, so a button that opens nothing cannot pass on the previous code.
    opened = 0;
    button->click();
    EXPECT_EQ(opened, code) << caption;
  }

  // Without an opener the button answers with a notice that the function is not available yet.
  form.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("“查看操作日志”功能尚在建设中，暂不可用。"));
  int logOpened = 0;
  TfrmKzt::SetOpener(TfrmKzt::Opener::OperationLog, [&logOpened] { ++logOpened; });
  form.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
  EXPECT_EQ(logOpened, 1);
  // Openers are set on the class, not on the form, so this one is removed before its captured
  // counter goes out of scope.
  TfrmKzt::SetOpener(TfrmKzt::Opener::OperationLog, {});
}
