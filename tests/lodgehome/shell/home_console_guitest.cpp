// lodgehome's console (function 109): its own buttons and its repair, which names a stage that
// stopped instead of saying it completed.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "common/shell/ukzt.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Runs the console's data repair against a real database file and checks what the user is told.
// SetUp creates the file with one let house and one bill, hands the connection to the data module,
// and builds the shell that connects the console to the dispatcher. Both tests then go through
// repair(), which opens the console, presses its button from inside the modal handler and returns
// the recorded messages.
struct HomeConsole : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  Tclass_ctr_form ctr;
  std::unique_ptr<home::HomeShell> shell;
  qlonglong house = 0;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    testdata::House h;
    h.state = testdata::HouseState::Let;
    // The house is let, yet expand10 is stored as false. The repair has to correct this mismatch,
    // and the first test reads the column back as "True".
    house = testdata::addHouse(*file, h, {{"expand10", false}});
    testdata::Bill bill;
    bill.houseId = house;
    testdata::addBill(*file, bill, {{"istrue", true}});
    dm.AttachConnection(std::move(file));
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    shell = std::make_unique<home::HomeShell>(dm, ctr);
  }

  // Opens the console, clicks 数据整理 answering Yes, and gives back what the window showed.
  QStringList repair(QStringList* visibleButtons = nullptr) {
    dialogs.answerYes();
    dialogs.onModal([&](QObject* form) {
      auto* kzt = qobject_cast<QWidget*>(form);
      // isHidden() reports only an explicit hide. isVisible() would be false for buttons whose
      // window has not been shown, and here show() is called only for screenshots.
      if (visibleButtons)
        for (QPushButton* b : kzt->findChildren<QPushButton*>())
          if (!b->isHidden()) *visibleButtons << b->text();
      if (const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS"); !dir.isEmpty()) {
        kzt->show();
        kzt->grab().save(dir + QStringLiteral("/home_console.png"));
      }
      kzt->findChild<QPushButton*>("BitBtn12")->click();
      // This is checked in the stopped run too, so the maximum stays 6 even when the repair ends
      // at stage 4.
      EXPECT_EQ(kzt->findChild<QProgressBar*>("ProgressBar1")->maximum(), 6);
      return 0;
    });
    ctr.OpenForm(109, u("控制台"));
    return dialogs.messages();
  }
};

TEST_F(HomeConsole, ItsButtonsAndACompletedRepair) {
  QStringList buttons;
  EXPECT_EQ(repair(&buttons), QStringList{u("数据整理完成!")});
  buttons.sort();
  QStringList expected{u("数据整理"), u("房屋类型"), u("收费类型"), u("支出类型"),
                       u("收入类型"), u("数据备份"), u("数据恢复"), u("查看操作日志")};
  expected.sort();
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(testdata::text(*dm.connection(), "select expand10 from baseinfo where id=" + QString::number(house)),
            "True");
}

TEST_F(HomeConsole, AStoppedRepairSaysWhichStageAndWhy) {
  // The trigger makes updates of cb rows on this connection fail with "cb locked". It fires per
  // row, so it needs the bill added in SetUp; with cb empty, the repair would pass this stage.
  dm.connection()->executeNative(QStringLiteral("create temp trigger refuse before update on cb begin "
                                                "select raise(abort,'cb locked'); end"));
  const QStringList shown = repair();
  // A single message means the stop is reported once, with no completion message after it.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().contains(u("第4步（入住与帐单的房屋资料）停止"))) << shown.first().toStdString();
  EXPECT_TRUE(shown.first().contains("cb locked"));
  EXPECT_FALSE(shown.first().contains(u("数据整理完成")));
}

}  // namespace
