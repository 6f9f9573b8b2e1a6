// The pattern for window tests: a form is shown through the seam; the test reaches it in the
// scripted handler by objectName, acts on it and closes it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

#include <csignal>
#include <unistd.h>

namespace {

// A tiny form: a name box and an OK button that refuses an empty name.
class NameForm : public QDialog {
 public:
  NameForm() {
    setObjectName(QStringLiteral("NameForm"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edtName"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    layout->addWidget(edit_);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] {
      if (edit_->text().isEmpty()) {
        ui::info(QStringLiteral("名称不能为空！"));
        return;
      }
      if (ui::ask(QStringLiteral("确定保存吗？"))) accept();
    });
  }
  QString name() const { return edit_->text(); }

 private:
  QLineEdit* edit_;
};

QString askName() {
  NameForm form;
  return ui::showModal(&form) == QDialog::Accepted ? form.name() : QString();
}

}  // namespace

TEST(DialogSeam, DrivesAModalFormByObjectName) {
  ui::ScriptedDialogs dialogs;
  dialogs.answerYes();
  dialogs.onModal([](QObject* form) {
    auto* dlg = qobject_cast<QDialog*>(form);
    auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btnOk"));
    ok->click();  // empty name: refused with a message
    dlg->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("王小明"));
    ok->click();
    return dlg->result();
  });
  EXPECT_EQ(askName(), QStringLiteral("王小明"));
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("名称不能为空！")});
  ASSERT_EQ(dialogs.shown().size(), 3u);
  EXPECT_EQ(dialogs.shown()[2].kind, ui::ShownDialog::Question);
  EXPECT_EQ(dialogs.shown()[2].caption, QStringLiteral("提示信息"));
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(DialogSeam, PlainMessagesCarryTheProgramTitle) {
  ui::ScriptedDialogs dialogs;
  ui::setProgramTitle(QStringLiteral("青禾舍"));
  ui::plain(QStringLiteral("写InI文件错误"));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("青禾舍"));
}

TEST(DialogSeam, AnUnexpectedDialogFailsInsteadOfBlocking) {
  EXPECT_NONFATAL_FAILURE(
      {
        ui::ScriptedDialogs dialogs;
        EXPECT_FALSE(ui::ask(QStringLiteral("删除吗？")));
      },
      "unexpected dialog: question: 删除吗？");
  EXPECT_NONFATAL_FAILURE(
      {
        ui::ScriptedDialogs dialogs;
        EXPECT_EQ(ui::openFile(QStringLiteral("打开")), QString());
      },
      "unexpected dialog: open file");
}

TEST(DialogSeam, WithoutABackendADialogIsAnError) {
  EXPECT_THROW(ui::info(QStringLiteral("x")), std::logic_error);
}

TEST(ProgramWindow, TerminateRequestClosesTheDialogThenTheWindow) {
  struct Window : QWidget {
    bool closed = false;
    void closeEvent(QCloseEvent* e) override {
      closed = true;
      QWidget::closeEvent(e);
    }
  } window;
  window.show();
  ui::closeOnTerminateRequest(&window);
  QDialog dialog(&window);
  int dialogResult = -1;
  QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
  QTimer::singleShot(5000, &dialog, &QDialog::accept);  // a bound, should the request be lost
  dialogResult = dialog.exec();
  EXPECT_EQ(dialogResult, QDialog::Rejected);
  const QDeadlineTimer deadline(5000);
  while (!window.closed && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(window.closed);
  EXPECT_FALSE(window.isVisible());
}
