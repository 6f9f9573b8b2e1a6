/*
 * Checks that commands reach the right windows and that the start sequence behaves, using the data
 * module and dispatcher together. The fixture opens the datasets on an in-memory database and
 * registers three windows; a test then queues a handler for each modal window it expects and
 * dispatches. Handlers run while the window is open, so they can inspect it or press its buttons.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "lodgedesk/engine/dm.h"
#include "common/shell/ctr_form.h"
#include "common/shell/ukzt.h"
#include "lodgedesk/shell/usystem2.h"
#include "common/shell/uwelcome.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// functions refers to fields inside dm.state, so dm must be declared before it. The dispatcher and
// the windows share that one state.
struct Wiring : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  FunctionState functions{dm.state.CurrentFunctionCode, dm.state.PreviousFunctionCode,
                          dm.state.CurrentFunctionTitle};
  Tclass_ctr_form dispatcher;

  void SetUp() override {
    // The connection has to be attached before the datasets open on it, and registration must come
    // before the first Dispatch.
    dm.AttachConnection(db::Connection::createInMemory());
    dm.OpenStartupDatasets();
    dispatcher.SetState(&functions);
    RegisterSystem2Form(dispatcher, dm, &functions);
    RegisterKztForm(dispatcher, dm);
    RegisterWelcomeForm(dispatcher, &functions);
  }
  // The class name and caption of the window the next dispatch shows.
  void expectWindow(const char* className, const char* caption) {
    dialogs.onModal([=](QObject* form) {
      // Comparing with a std::string compares the characters of the type names, not the two
      // pointers.
      EXPECT_EQ(typeid(*form).name(), std::string(className));
      EXPECT_EQ(static_cast<QWidget*>(form)->windowTitle(), QString::fromUtf8(caption));
      return 0;
    });
  }
};

}  // namespace

TEST_F(Wiring, TheDispatcherOpensTheShellWindowsWithTheirCaptions) {
  expectWindow(typeid(TfrmKzt).name(), "基础设置");
  dispatcher.Dispatch(QStringLiteral("act_kzt"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 109);

  // Settings opened from the console keep their caption and give the console's code back.
  expectWindow(typeid(TfrmSystem2).name(), "基本设置(这里的设置很重要)");
  dispatcher.Dispatch(QStringLiteral("act_start_system"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 109);

  expectWindow(typeid(TfrmWelcome).name(), "关于...");
  dispatcher.Dispatch(QStringLiteral("act_help_about"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 109);
  EXPECT_TRUE(dialogs.allAnswersUsed());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Wiring, TheSettingsWindowShowsAtStartUntilItIsSwitchedOff) {
  expectWindow(typeid(TfrmSystem2).name(), "基本设置(这里的设置很重要)");
  EXPECT_TRUE(ShowSettingsAtStart(dm, &functions));
  EXPECT_TRUE(dialogs.allAnswersUsed());

  // The dataset still holds the row it loaded at the start, so it must be reopened before the
  // changed flag can count. No handler is queued for the second call, as no window may appear.
  dm.connection()->execute(QStringLiteral("update cs set iszc=true"));
  dm.cdsCs.reopen();
  EXPECT_FALSE(ShowSettingsAtStart(dm, &functions));
}

// The first start: the home form, then the settings window; saving it ends the program's loop.
TEST_F(Wiring, SavingTheSettingsAtTheFirstStartEndsTheProgram) {
  // Without this right the save is refused and the loop would not be ended by it.
  dm.state.RightDataOperation = true;
  int homeForms = 0;
  // Stands in for the home form and counts its openings, so the modal handler can check the order.
  dispatcher.RegisterCommand(68, [&homeForms] { ++homeForms; });
  dialogs.onModal([&](QObject* form) {
    auto* settings = dynamic_cast<TfrmSystem2*>(form);
    EXPECT_NE(settings, nullptr);
    // ASSERT_NE cannot be used in a lambda that returns int, so a wrong window is caught by hand
    // before the pointer is used.
    if (!settings) return 0;
    EXPECT_EQ(homeForms, 1) << "the home form comes first";
    settings->findChild<QLineEdit*>(QStringLiteral("edtcomp"))->setText(QStringLiteral("青禾物业"));
    settings->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("0571-88886666"));
    settings->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return 1;
  });
  // Should the end request be lost, the loop would run on: this ends it with another code.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
  // No terminate hook is set here, so the save has to end the event loop itself: 0 is its exit
  // code, 99 would be the timer's.
  EXPECT_EQ(RunAfterLogin(dm, dispatcher, &functions), 0);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("启动系统成功,请重新启动本系统!")});
  EXPECT_TRUE(dialogs.allAnswersUsed());
}
