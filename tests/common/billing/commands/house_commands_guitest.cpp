/*
 * Drives the billing commands that AddBillingCommands puts on the house window and checks which
 * window opens, which message refuses, or what gets printed. The fixture registers the forms and
 * holds one let and one vacant house; each test builds its own house window over the shared data
 * module. A test first queues the answer to the next modal window and then triggers the command,
 * because the window is opened and answered inside that trigger. Rights, the current house and the
 * function code pass between test and commands through dm.state.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "tests/common/billing/bill_rows.h"
#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/checkin/urz1_ui.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_tabs_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"

using namespace billrows;

namespace {

// The tests count on two houses: 1#101, id 7, let to 张三, which comes with the base fixture, and
// the vacant 1#102, id 8, added here.
class HouseCommands : public BillingDm {
 public:
  HouseCommands() {
    Tclass_ctr_form& ctr = *GetCtrForm();
    RegisterStatMxForm(ctr, dm, dm.settings);
    RegisterCheckinRecordForms(ctr, dm);
    RegisterBaseinfoForm(ctr, dm);
    testdata::House vacant;
    vacant.id = 8;
    vacant.building = QStringLiteral("1");
    vacant.room = QStringLiteral("102");
    testdata::addHouse(conn(), vacant);
    // A starting value to compare with: some commands change the code while their window is open
    // and must put 14 back afterwards.
    dm.state.CurrentFunctionCode = 14;
  }
  // Four rights cover the five guarded commands, since btnBooking and mnuDepositOffset both depend
  // on RightBooking.
  void rights(bool on) {
    AppState& s = dm.state;
    s.RightViewHouseDetail = s.RightEditContract = s.RightForceHouseChange = s.RightBooking = on;
  }
  // Runs a context-menu command of the house window on the house with this code.
  void run(TfrmFw& houses, const char* house, const char* command) {
    // The command takes its house from the list's current row, so the row is moved first. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(houses.cdsFw.locate("code", QString::fromLatin1(house)));
    auto* item = houses.findChild<QAction*>(QStringLiteral("mi_") + QLatin1String(command));
    ASSERT_NE(item, nullptr) << command;
    item->trigger();
  }
  // Expects the next modal window to be this one; check looks at it before it is closed.
  void expectWindow(const char* objectName, std::function<void(QDialog*)> check = {}) {
    // Must be called before the command is triggered. The check runs while the window is still
    // open, so it can see state that lasts only that long. The name is kept as a pointer, so pass
    // a string literal. Rejected closes the window as a cancel.
    dialogs.onModal([objectName, check](QObject* form) {
      EXPECT_EQ(form->objectName(), QLatin1String(objectName));
      auto* dialog = qobject_cast<QDialog*>(form);
      if (check) check(dialog);
      return int(QDialog::Rejected);
    });
  }
};

TEST_F(HouseCommands, EachGuardedCommandIsRefusedWithoutItsRightAndOpensNothing) {
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  // The rights change after the commands were added, so a command has to look at them when it is
  // triggered.
  rights(false);
  const std::pair<const char*, const char*> cases[] = {
      {"btnDetails", "你没有对帐审核权力，不能进行操作！"},
      {"mnuContract", "你没有错误纠正权力，不能进行操作！"},
      {"mnuForceChange", "你没有房屋信息强行变更权力，不能进行操作！"},
      {"btnBooking", "你没有订房权力，不能进行操作！"},
      {"mnuDepositOffset", "你没有订房权力，不能进行操作！"},
  };
  for (const auto& [command, message] : cases) {
    // Messages pile up from case to case; clearing them lets the comparison below demand exactly
    // one message from this command.
    dialogs.clear();
    run(houses, "1#101", command);
    EXPECT_EQ(dialogs.messages(), QStringList{u(message)}) << command;
  }
}

TEST_F(HouseCommands, TenantEditAndPrintsAreRefusedOnAVacantHouse) {
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  // This also leaves the list on 1#102, the row the print buttons below work on.
  run(houses, "1#102", "mnuEditTenant");
  EXPECT_EQ(dialogs.messages(), QStringList{u("1#102还没出租，请核对!")});
  const std::pair<const char*, const char*> prints[] = {
      {"btnPrintContract", "房号还没入住,不能打印"},
      {"btnPrintReceipt", "没有数据打印"},
      {"btnPrintDeposit", "没有数据打印"},
  };
  for (const auto& [button, message] : prints) {
    dialogs.clear();
    houses.findChild<QPushButton*>(QLatin1String(button))->click();
    EXPECT_EQ(dialogs.messages(), QStringList{u(message)}) << button;
  }
}

TEST_F(HouseCommands, EachCommandOpensItsWindowForTheSelectedHouse) {
  // On 29 February the ledger starts on 28 February of the year before.
  Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  rights(true);

  expectWindow("frmStat_mx", [](QDialog* f) {
    EXPECT_EQ(f->findChild<QDateEdit*>("dtStart")->date(), QDate(2023, 2, 28));
    EXPECT_EQ(f->findChild<QDateEdit*>("dtEnd")->date(), QDate(2024, 2, 29));
    EXPECT_EQ(f->findChild<QLineEdit*>("edtCheck")->text(), "1#101");
    EXPECT_EQ(f->findChild<QLineEdit*>("Edit1")->text(), u("张三"));
  });
  run(houses, "1#101", "btnDetails");

  // The code is 26 only while the window is up; the check after the run expects 14 again, although
  // the window was cancelled.
  expectWindow("frmRz1", [this](QDialog* f) {
    EXPECT_EQ(f->findChild<QLineEdit*>("edtCheck")->text(), "1#101");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
  });
  run(houses, "1#101", "mnuContract");
  EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

  expectWindow("frmYskbg");
  run(houses, "1#101", "mnuForceChange");

  expectWindow("frm_df", [](QDialog* f) {
    EXPECT_EQ(static_cast<Tfrm_df*>(f)->HouseLabel()->text(), "1#102");
  });
  // The one step here on the vacant house: the current house in the state must move to id 8 along
  // with the list row.
  run(houses, "1#102", "btnBooking");
  EXPECT_EQ(dm.state.CurHouseId, "8");
  EXPECT_EQ(dm.state.CurHouseCode, "1#102");

  expectWindow("frmBaseinfo", [this](QDialog*) { EXPECT_EQ(dm.state.CurrentFunctionCode, 4); });
  run(houses, "1#101", "mnuDepositOffset");
  EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

  expectWindow("frmHdh");
  run(houses, "1#101", "mnuEditTenant");
  EXPECT_EQ(dm.state.CurHouseId, "7");

  expectWindow("frmHzh");
  run(houses, "1#101", "mnuChangeTenant");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

// The receipt prints the money taken without the deposit as a figure and writes the same amount
// out in capitals, to the fen; the deposit note writes out the deposit. Amounts kept as REAL whose
// difference is no exact fen (1099.85 - 1000 is 99.8499999...) are where the two could part.
TEST_F(HouseCommands, TheStaysReceiptAndDepositNotePrintTheirAmountsInCapitals) {
  ASSERT_TRUE(report::installDefaultTemplates());
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  struct Case {
    double total, deposit;
    const char* button;
    const char* figure;  // the receipt's 收款(不含押金), none on the deposit note
    const char* capitals;
  };
  // The receipt's amount is total less deposit: 1500 - 500 gives 1000.00. The cases also cover the
  // wording: whole yuan end in 整, 10.06 skips the empty jiao place, and 0.20 still begins with 零元.
  const Case cases[] = {
      {1500, 500, "btnPrintReceipt", "1000.00", "壹仟元整"},
      {1500, 500, "btnPrintDeposit", nullptr, "伍佰元整"},
      {1099.85, 1000, "btnPrintReceipt", "99.85", "玖拾玖元捌角伍分"},
      {1010.06, 1000, "btnPrintReceipt", "10.06", "壹拾元陆分"},
      {500.20, 500, "btnPrintReceipt", "0.20", "零元贰角"},
      {1000.29, 1000.01, "btnPrintReceipt", "0.28", "零元贰角捌分"},
  };
  for (const Case& c : cases) {
    // Each case rewrites the same stay while the house window stays open, so the print has to pick
    // up the new amounts.
    testdata::updateRow(conn(), "client_into", 31, {{"sbyj", c.deposit}, {"hj", c.total}});
    ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
    QString printed;
    // The page text is copied out here because the preview is at hand only during the callback.
    dialogs.onModal([&printed](QObject* form) {
      EXPECT_EQ(form->objectName(), "FrmPreView");
      printed = static_cast<report::TFrmPreView*>(form)->report().pageText(0);
      return 0;
    });
    houses.findChild<QPushButton*>(QLatin1String(c.button))->click();
    const std::string what = std::string(c.button) + " " + std::to_string(c.total);
    EXPECT_TRUE(printed.contains(u(c.capitals))) << what << printed.toStdString();
    // The figure is looked for together with its label; a bare 0.20 would also match inside
    // 500.20.
    if (c.figure) EXPECT_TRUE(printed.contains(u("收款(不含押金)：") + c.figure)) << what << printed.toStdString();
  }
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

// On the graphic tab the room menu works on the pressed room, whatever row the list had.
TEST_F(HouseCommands, TheRoomMenuRunsEachCommandOnThePressedRoom) {
  testdata::Building building;
  building.number = QStringLiteral("1");
  testdata::addBuilding(conn(), building);
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  rights(true);
  // rights() does not cover extra fees. With this right on, the refusal of btnExtraFee below can
  // only concern the vacant house.
  dm.state.RightExtraFees = true;
  // The list is deliberately left on the other house: a command that used the list row would show
  // 1#102, or refuse it, instead of 1#101.
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#102"));
  houses.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
  auto* buildings = houses.findChild<QTreeWidget*>("tvBuilding");
  const auto items = buildings->findItems("1", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  // Selecting a tree item in code does not emit itemClicked, so the signal is sent by hand before
  // the room buttons are looked up.
  Q_EMIT buildings->itemClicked(items.front(), 0);
  // Returns at the first button with this house code; the failure is reached only when none
  // matches.
  auto press = [&houses](const char* code) {
    for (QPushButton* b : houses.tabs().roomButtons())
      if (b->property("houseCode").toString() == QLatin1String(code)) return Q_EMIT b->pressed();
    ADD_FAILURE() << "no room button " << code;
  };
  // Unlike run(), this selects no house: the command works on the room pressed last.
  auto room = [&houses](const char* command) {
    auto* a = houses.findChild<QAction*>(QStringLiteral("room_") + QLatin1String(command));
    EXPECT_NE(a, nullptr) << command;
    if (a) a->trigger();
  };

  // One press serves the four commands that follow, so the chosen room must outlast each window.
  press("1#101");
  expectWindow("frmStat_mx", [](QDialog* f) {
    EXPECT_EQ(f->findChild<QLineEdit*>("edtCheck")->text(), "1#101");
    EXPECT_EQ(f->findChild<QLineEdit*>("Edit1")->text(), u("张三"));
  });
  room("btnDetails");
  expectWindow("frmRz1", [](QDialog* f) { EXPECT_EQ(f->findChild<QLineEdit*>("edtCheck")->text(), "1#101"); });
  room("mnuContract");
  expectWindow("frmYskbg");
  room("mnuForceChange");
  // Booking opens for a let house too, not just for a vacant one.
  expectWindow("frm_df", [](QDialog* f) { EXPECT_EQ(static_cast<Tfrm_df*>(f)->HouseLabel()->text(), "1#101"); });
  room("btnBooking");
  EXPECT_EQ(dm.state.CurHouseCode, "1#101");
  // The checks sit inside the callbacks, so a command that opened nothing would otherwise pass
  // unnoticed.
  EXPECT_TRUE(dialogs.allAnswersUsed());
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();

  // The white room is a vacant house: the commands for let houses refuse it by its code.
  press("1#102");
  const std::pair<const char*, const char*> refusals[] = {
      {"btnExtraFee", "1#102房号还没出租，不能补交费用，请核对！"},
      {"btnRoomChange", "1#102还没出租，请核对!"},
      {"mnuEditTenant", "1#102还没出租，请核对!"},
  };
  for (const auto& [command, message] : refusals) {
    dialogs.clear();
    room(command);
    EXPECT_EQ(dialogs.messages(), QStringList{u(message)}) << command;
  }
}

}  // namespace
