// The pattern for window tests: a form is shown through the seam; the test reaches it in the
// scripted handler by objectName, acts on it and closes it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <stdexcept>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"
#include "platform/ui/enter_navigation.h"
#include "platform/ui/qt_dialogs.h"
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

TEST(ExceptionBarrier, AnExceptionFromAnEventHandlerIsShownAndTheProgramGoesOn) {
  ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
  testsupport::TempInstall install;  // the error log goes there
  ui::ScriptedDialogs dialogs;
  int later = 0;
  QTimer::singleShot(0, [] { throw std::runtime_error("database disk image is malformed"); });
  QTimer::singleShot(0, [] { throw 42; });
  QTimer::singleShot(0, [&later] { ++later; });
  for (int i = 0; i < 50 && later == 0; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(later, 1);  // the events after the failed ones still ran
  EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("操作未能完成：\ndatabase disk image is malformed"),
                                            QStringLiteral("操作未能完成：\n未知错误")}));
}

// A window's slot that throws a database error: the program goes on, the user reads the
// database's message (not the statement) and the day's error log keeps both.
TEST(ExceptionBarrier, AFailingStatementInASlotIsLoggedAndShownAndTheWindowStaysUsable) {
  testsupport::TempInstall install;
  Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
  ui::ScriptedDialogs dialogs;
  QWidget window;
  auto* remove = new QPushButton(QStringLiteral("删除"), &window);
  int clicks = 0;
  QObject::connect(remove, &QPushButton::clicked, [&clicks] {
    if (++clicks == 1) throw db::Error(QStringLiteral("FOREIGN KEY constraint failed"), QStringLiteral("delete from client_into where id=3"));
  });
  QTimer::singleShot(0, remove, &QPushButton::click);
  QTimer::singleShot(0, remove, &QPushButton::click);
  for (int i = 0; i < 50 && clicks < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("操作未能完成：\nFOREIGN KEY constraint failed")});
  QFile log(paths::dayLogFile(QStringLiteral("2024-05-18")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()),
            QStringLiteral("2024-05-18 10:00:00 操作未能完成： FOREIGN KEY constraint failed "
                           "[delete from client_into where id=3]\r\n"));
  Clock::reset();
}

// While a window is busy its commands, menus, grids and boxes take no input, a click that arrives
// by the event loop does nothing, and afterwards the window is as it was (what was disabled
// before stays so), also when the work throws.
TEST(BusyWindow, NoCommandRunsWhileTheWindowWorks) {
  QWidget window;
  auto* run = new QPushButton(QStringLiteral("查询"), &window);
  auto* off = new QPushButton(QStringLiteral("删除"), &window);
  off->setEnabled(false);
  auto* grid = new QTableView(&window);
  auto* filter = new QLineEdit(&window);
  auto* bar = new QProgressBar(&window);
  auto* action = new QAction(QStringLiteral("收费"), &window);
  int runs = 0;
  QObject::connect(run, &QPushButton::clicked, [&runs] { ++runs; });
  const auto work = [&](bool fail) {
    ui::BusyWindow busy(&window, bar);
    EXPECT_TRUE(ui::BusyWindow::isBusy(grid));
    EXPECT_FALSE(run->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(filter->isEnabled());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(bar->isEnabled());
    {
      ui::BusyWindow inner(&window, bar);  // a command that makes the window busy again inside
    }
    EXPECT_FALSE(run->isEnabled());
    QTimer::singleShot(0, run, &QPushButton::click);
    for (int i = 1; i <= 3; ++i) busy.step(i, 3);
    EXPECT_EQ(bar->value(), 3);
    if (fail) throw std::runtime_error("failed");
  };
  work(false);
  EXPECT_THROW(work(true), std::runtime_error);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(ui::BusyWindow::isBusy(&window));
  EXPECT_TRUE(run->isEnabled() && grid->isEnabled() && filter->isEnabled() && action->isEnabled());
  EXPECT_FALSE(off->isEnabled());
}

// The Qt message boxes: Enter answers Yes to an ordinary question and No before a step that
// destroys data; the caption is the one given, the buttons are 是 and 否.
TEST(QtDialogs, EnterAnswersNoBeforeADestructiveStep) {
  ui::QtDialogs qt;
  ui::setBackend(&qt);
  QString caption;
  QStringList buttons;
  auto pressEnter = [&] {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      buttons.clear();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(box, &enter);
    });
  };
  pressEnter();
  EXPECT_TRUE(ui::ask(QStringLiteral("是否保存？")));
  pressEnter();
  EXPECT_FALSE(ui::askDestructive(QStringLiteral("确定要清零吗?")));
  EXPECT_EQ(caption, QStringLiteral("提示信息"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
  ui::setBackend(nullptr);
}

TEST(EnterNavigation, EnterMovesToTheNextBoxExceptInMemosAndQtDialogs) {
  ui::EnterMovesFocus filter;
  qApp->installEventFilter(&filter);
  auto enter = [](QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };

  for (bool keepsDefault : {false, true}) {
    QDialog form;
    if (keepsDefault) form.setProperty(ui::kEnterPressesDefault, true);
    auto* layout = new QVBoxLayout(&form);
    auto* name = new QLineEdit;
    auto* days = new QSpinBox;
    auto* memo = new QPlainTextEdit;
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setDefault(true);
    for (QWidget* w : std::initializer_list<QWidget*>{name, days, memo, ok}) layout->addWidget(w);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    form.show();
    QApplication::setActiveWindow(&form);
    name->setFocus();
    enter(name);
    if (keepsDefault) {
      EXPECT_EQ(form.result(), QDialog::Accepted) << "a window that asks for it keeps its default button";
      continue;
    }
    EXPECT_EQ(form.result(), QDialog::Rejected) << "Enter in a box does not press the default button";
    EXPECT_TRUE(days->hasFocus());
    enter(days->findChild<QLineEdit*>());  // the number box's own line takes the key
    EXPECT_TRUE(memo->hasFocus());
    enter(memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n")) << "a memo keeps Enter for new lines";
    EXPECT_TRUE(memo->hasFocus());
    // A focused button, default or not, is pressed by Enter, once; a disabled one is not.
    auto* save = new QPushButton(QStringLiteral("保存"));
    save->setAutoDefault(false);
    layout->addWidget(save);
    save->show();
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    save->setFocus();
    enter(save);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(form.result(), QDialog::Rejected) << "the default button stays unpressed";
    save->setEnabled(false);
    enter(save);
    EXPECT_EQ(saves, 1);
    ok->setFocus();
    enter(ok);
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }

  // Qt's own dialogs keep Enter for their default button.
  QInputDialog input;
  input.setTextValue(QStringLiteral("x"));
  input.show();
  QApplication::setActiveWindow(&input);
  auto* line = input.findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->setFocus();
  enter(line);
  EXPECT_EQ(input.result(), QDialog::Accepted);
  qApp->removeEventFilter(&filter);
}

// Windows open at the size they ask for, within a 1366×768 screen, centred.
TEST(QtDialogs, AWindowIsShownAtItsOwnSizeWithinTheScreen) {
  const QRect screen(0, 0, 1366, 768);
  const QSize frame = ui::kFrameAllowance;
  struct Case {
    const char* what;
    QSize asked;  // from resize(); empty: none
    QSize least;  // minimum size; empty: none
    QSize shown;
  } cases[] = {
      {"its own size", {1000, 640}, {}, {1000, 640}},
      {"too tall for the screen", {1280, 800}, {}, {1280, 768 - frame.height()}},
      {"too wide and too tall", {1600, 900}, {}, {1366 - frame.width(), 768 - frame.height()}},
      {"a minimum the screen cannot hold", {900, 800}, {600, 780}, {900, 768 - frame.height()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog window;
    if (!c.least.isEmpty()) window.setMinimumSize(c.least);
    window.resize(c.asked);
    ui::placeOnScreen(&window, screen);
    EXPECT_EQ(window.size(), c.shown);
    EXPECT_GE(window.x(), 0);
    EXPECT_GE(window.y(), 0);
    if (c.shown.height() + frame.height() <= 768) {
      EXPECT_LE(window.y() + c.shown.height() + frame.height(), 768);
    }
  }
  // A fixed size larger than the screen is lowered to it.
  QDialog fixed;
  fixed.setFixedSize(1500, 900);
  ui::placeOnScreen(&fixed, screen);
  EXPECT_EQ(fixed.size(), QSize(1366, 768) - frame);
  EXPECT_EQ(fixed.pos(), QPoint(0, 0));
  // A window without a size of its own gets its layout's, not a shrunken one.
  QDialog plain;
  auto* layout = new QVBoxLayout(&plain);
  auto* big = new QPlainTextEdit;
  big->setMinimumSize(500, 300);
  layout->addWidget(big);
  ui::placeOnScreen(&plain, screen);
  EXPECT_GE(plain.width(), 500);
  EXPECT_GE(plain.height(), 300);
}

// A main window asked for at 1200x800 opens on a 1366x768 screen whose panel takes 40 pixels at
// the top: it fills the rest, its status bar on the screen, also where nothing maximises it.
TEST(QtDialogs, AMainWindowIsFittedToTheScreenBeforeItIsMaximised) {
  const QRect available(0, 40, 1366, 728);
  QMainWindow window;
  window.setCentralWidget(new QPlainTextEdit);
  window.statusBar()->showMessage(QStringLiteral("当前窗体："));
  window.resize(1200, 800);
  ui::fitMainWindow(&window, available);
  window.show();
  QApplication::processEvents();
  const QRect onScreen(window.pos(), window.size() + ui::kFrameAllowance);
  EXPECT_EQ(onScreen, available);
  const QRect bar(window.statusBar()->mapTo(&window, QPoint()), window.statusBar()->size());
  EXPECT_LE(bar.bottom(), window.height() - 1);
  EXPECT_TRUE(available.contains(QRect(window.pos() + bar.topLeft(), bar.size())));
}

// Every window carries the suite's own icon, not Qt's.
TEST(ProgramWindow, TheProgramIconIsTheSuitesOwnAtEverySize) {
  const QIcon icon = ui::programIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int side : {16, 32, 64}) {
    SCOPED_TRACE(side);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
    const QImage image = icon.pixmap(side, side).toImage();
    EXPECT_EQ(image.pixelColor(side / 2, side / 8).alpha(), 255) << "the roof is drawn";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner stays clear";
  }
}

// A toolbar's icon comes from the theme; a name the theme lacks gets the style's own picture.
TEST(ProgramWindow, ThemeIconsFallBackToTheStylesPicture) {
  ui::useIconTheme();
  QWidget w;
  const QIcon found = ui::themeIcon(QStringLiteral("edit-find"), QStyle::SP_DialogApplyButton, &w);
  EXPECT_EQ(found.name(), QStringLiteral("edit-find"));
  EXPECT_FALSE(found.pixmap(32).isNull());
  const QIcon missing = ui::themeIcon(QStringLiteral("lodge-no-such-icon"), QStyle::SP_DialogApplyButton, &w);
  ASSERT_FALSE(missing.isNull());
  EXPECT_EQ(missing.pixmap(32).toImage(), w.style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32).toImage());
}

TEST(QtTranslations, QtsOwnDialogsSpeakChinese) {
  ASSERT_TRUE(ui::installQtTranslations(*qApp)) << "Debian package qt6-translations-l10n is missing";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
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
