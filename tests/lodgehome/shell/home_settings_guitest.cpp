// lodgehome's basic settings (function 5): required fields, the data right, and a save that
// writes the row and ends the program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/usystem2_ui.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Drives the basic settings window through its widgets, on a data file in a temporary install, and
// checks the messages, the cs row and the request to end the program. Each test goes through
// save(), which scripts the modal form and then opens function 5. The terminate hook only counts
// in ended, so a successful save does not stop the test run. Members are destroyed in reverse
// order, so shell goes before the ctr and dm it was built on.
struct HomeSettings : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  Tclass_ctr_form ctr;
  std::unique_ptr<home::HomeShell> shell;
  int ended = 0;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    dm.AttachConnection(std::move(file));
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    shell = std::make_unique<home::HomeShell>(dm, ctr);
    home::TfrmSystem2::SetTerminateHook([this] { ++ended; });
  }
  // The hook is static and its lambda holds this fixture's address, so an empty one replaces it
  // before the fixture is destroyed.
  void TearDown() override { home::TfrmSystem2::SetTerminateHook([] {}); }

  // Opens function 5, fills company and phone, and clicks 确定.
  void save(const QString& company, const QString& phone, int day, bool round) {
    // Queued before OpenForm so that it is waiting when the form runs; it captures the arguments
    // by reference, so it must run before save() returns.
    dialogs.onModal([&](QObject* form) {
      auto* w = qobject_cast<QWidget*>(form);
      EXPECT_EQ(w->windowTitle(), u("基本设置"));
      w->findChild<QLineEdit*>("edtcomp")->setText(company);
      w->findChild<QLineEdit*>("Edit2")->setText(phone);
      w->findChild<QSpinBox*>("mrjz")->setValue(day);
      w->findChild<QCheckBox*>("ckMoney")->setChecked(round);
      w->findChild<QPushButton*>("btnOk")->click();
      return 0;
    });
    ctr.OpenForm(5, u("基本设置"));
  }
};

TEST_F(HomeSettings, AnEmptyPhoneIsRefusedAndTheProgramGoesOn) {
  // Two blanks count as an empty phone, and the filled-in company must not reach cs either.
  save(u("禾川物业"), "  ", 5, false);
  EXPECT_EQ(dialogs.messages(), QStringList{u("联系电话不能为空!")});
  EXPECT_EQ(ended, 0);
  EXPECT_NE(testdata::text(*dm.connection(), "select comp from cs"), u("禾川物业"));
}

TEST_F(HomeSettings, WithoutTheDataRightNothingIsSaved) {
  // Takes back the right SetUp granted; both required fields are filled, so only the missing right
  // can refuse the save.
  dm.state.RightDataOperation = false;
  save(u("禾川物业"), "0571-1", 5, false);
  EXPECT_EQ(dialogs.messages(), QStringList{u("你没数据操作权力，不能操作数据！")});
  EXPECT_EQ(ended, 0);
}

TEST_F(HomeSettings, ASaveWritesTheRowAndEndsTheProgram) {
  // Clears both columns first, so the 6666666666 and 0 expected below must come from the save.
  dm.connection()->execute("update cs set ClientFlag=null,rs=null");
  save(u("禾川物业"), "0571-1", 0, true);
  EXPECT_EQ(dialogs.messages(), QStringList{u("启动系统成功,请重新启动本系统!")});
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(testdata::rowText(*dm.connection(), "select comp,lxdh,mrjz,ismoney,ClientFlag,rs from cs"),
            u("禾川物业/0571-1/0/True/6666666666/0"));
}

}  // namespace
