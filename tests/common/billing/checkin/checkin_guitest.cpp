#include <gtest/gtest.h>

#include "grid_checks.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checkin_rows.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkin/urz1_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/houses/ufw_ui.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

using namespace checkinrows;

namespace {

template <class T>
T* child(QObject* form, const char* name) {
  T* w = form->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}
// Types into an edit and leaves it, as the clerk's Tab does.
void typeAndLeave(QObject* form, const char* name, const QString& text) {
  QLineEdit* e = child<QLineEdit>(form, name);
  e->setText(text);
  Q_EMIT e->editingFinished();
}

// The client picker's answer: the client found by the start of the name.
ui::ScriptedDialogs::FormHandler pickClient(const QString& name) {
  return [name](QObject* form) {
    auto* picker = static_cast<QDialog*>(form);
    picker->show();
    child<QLineEdit>(picker, "Edit1")->setText(name);
    child<QPushButton>(picker, "BitBtn22")->click();
    child<QPushButton>(picker, "btnOk")->click();
    return static_cast<int>(QDialog::Accepted);
  };
}

class CheckinWindow : public ::testing::Test {
 public:
  CheckinWindow() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    auto c = testdata::freshDb();
    vacantHouse(*c);
    testdata::addClient(*c, testdata::Client{u("李四"), QStringLiteral("13700000000"), QString(), QString(), true}, {{"id", 22}});
    testdata::insertRow(*c, "baseinfo", {{"flag", 305}, {"code", u("现金")}, {"id", 90}});
    attach(dm, std::move(c));
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
    dm.settings.DepositNames = {u("房屋押金"), u("门卡押金"), u("设备押金"), u("其他押金")};
    dm.state.CurHouseId = QStringLiteral("7");
    dm.state.CurHouseInnerCode = QStringLiteral("N-101");
    dm.state.CurHouseCode = QStringLiteral("1#101");
    dm.state.CurrentFunctionCode = 3;
  }
  ~CheckinWindow() override { Clock::reset(); }
  QString text(const char* sql) { return testdata::text(*dm.connection(), QString::fromUtf8(sql)); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};

TEST_F(CheckinWindow, ChecksATenantInThroughTheWidgets) {
  {
    TfrmRz w(dm);
    w.show();
    EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
    EXPECT_EQ(child<QLineEdit>(&w, "edt_fw_code")->text(), QString("1#101"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_jfdate")->text(), QString("16"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_rs")->text(), QString("7"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_ysje")->text(), QString("3030"));

    // The client comes from the picker, searched by name.
    dialogs.onModal(pickClient(u("李")));
    child<QPushButton>(&w, "SpeedButton1")->click();
    EXPECT_EQ(child<QLineEdit>(&w, "edt_zkhname")->text(), u("李四"));

    // A quarterly contract at 1200, a door-card deposit of 300, paid 5000 in cash.
    typeAndLeave(&w, "edt_fwzj", "1200");
    auto* cycle = child<QComboBox>(&w, "RzDBComboBox1");
    cycle->setCurrentText(u("季度交租"));
    Q_EMIT cycle->activated(cycle->currentIndex());
    EXPECT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString("2024-08-16"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString("3600"));
    typeAndLeave(&w, "edt_yj2", "300");
    // Deposits 1500 + 300, rent 3600, TV fee 90.
    EXPECT_EQ(child<QLineEdit>(&w, "edt_ysje")->text(), QString("5490"));
    typeAndLeave(&w, "edt_hj", "5000");
    EXPECT_EQ(child<QLineEdit>(&w, "edt_yskye")->text(), QString("490"));
    child<QComboBox>(&w, "cmb_sflx_type")->setCurrentText(u("现金"));
    child<QPushButton>(&w, "BitBtn2")->click();
    EXPECT_TRUE(w.Saved()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
  // The opener's function code comes back when the window goes.
  EXPECT_EQ(dm.state.CurrentFunctionCode, 3);
  EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_id=7"), u("李四"));
  EXPECT_EQ(text("select jzlx from client_into"), u("季度交租"));
  EXPECT_EQ(text("select sflx_type from client_into"), QString("90"));
  EXPECT_EQ(text("select yskye from client_into"), QString("490"));
  EXPECT_EQ(text("select dj_h from client_into"), QString("Rzd0000001"));
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-08-16"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("490"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=22"), QString("7"));
}

// The house window's check-in button: refused on a let house, the check-in window on a vacant
// one, and the house shown let afterwards.
TEST_F(CheckinWindow, TheHouseWindowChecksInTheSelectedHouse) {
  testdata::House let;
  let.id = 8;
  let.building = QStringLiteral("1");
  let.room = QStringLiteral("102");
  let.state = testdata::HouseState::Let;
  testdata::addHouse(*dm.connection(), let);
  TfrmFw houses(dm);
  AddCheckinCommands(houses, dm);
  houses.show();
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#102"));
  child<QPushButton>(&houses, "btnCheckin")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("1#102房号已出租,请核对!"));

  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(child<QLineEdit>(form, "edt_fw_code")->text(), QString("1#101"));
    child<QPushButton>(form, "SpeedButton1")->click();
    child<QPushButton>(form, "BitBtn2")->click();
    return static_cast<int>(static_cast<QDialog*>(form)->result());
  });
  dialogs.onModal(pickClient(u("张")));
  child<QPushButton>(&houses, "btnCheckin")->click();
  EXPECT_TRUE(dialogs.allAnswersUsed());
  EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_id=7"), u("张三"));
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  EXPECT_TRUE(houses.cdsFw.asBool("expand10"));
  EXPECT_EQ(houses.cdsFw.asDate("zjyxq"), QDate(2024, 6, 16));
}

TEST_F(CheckinWindow, SavingWithoutAClientIsRefusedAndClosingDropsTheRow) {
  TfrmRz w(dm);
  w.show();
  child<QPushButton>(&w, "BitBtn2")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("客户名称不能为空!"));
  EXPECT_FALSE(w.Saved());
  w.reject();
  EXPECT_EQ(text("select count(*) from client_into"), QString("0"));
  EXPECT_EQ(dm.dataset("cdsClient_into")->state(), db::Query::State::Browse);
}

// A saved check-in of house 7 for client 21, the money left to finance (charge mode "0").
class SavedCheckin : public CheckinWindow {
 public:
  SavedCheckin() {
    dm.settings.CheckinChargeMode = QStringLiteral("0");
    db::Query row;
    EXPECT_EQ(checkin::NewCheckinRow(dm, row, "7"), QString());
    row.setValue("kh_id", 21);
    row.setValue("zkhname", u("张三"));
    EXPECT_TRUE(checkin::SaveCheckin(dm, row).saved);
  }
};

TEST_F(SavedCheckin, FinanceTakesTheDeferredPaymentFromTheList) {
  TfrmQry_rz1 list(dm);
  list.show();
  ASSERT_EQ(list.List().recordCount(), 1);
  dialogs.onModal([](QObject* form) {
    auto* d = static_cast<QDialog*>(form);
    EXPECT_EQ(child<QLineEdit>(d, "edt_hj")->text(), QString("3030"));
    typeAndLeave(d, "edt_hj", "3000");
    EXPECT_EQ(child<QLineEdit>(d, "edt_yskye")->text(), QString("30"));
    child<QPushButton>(d, "btnOk")->click();
    return d->result();
  });
  child<QPushButton>(&list, "ToolButton1")->click();
  // Paid check-ins leave the list; the house owes what the tenancy still owes.
  EXPECT_EQ(list.List().recordCount(), 0);
  EXPECT_EQ(text("select hj from client_into"), QString("3000"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
}

TEST_F(SavedCheckin, RecordsOpenByNumberAndCorrectTheReceivedAmount) {
  dm.state.OpenByDocNo = true;
  TfrmRz1 w(dm);
  w.edt_dh->setText(QStringLiteral("Rzd0000001"));
  w.show();
  dm.state.OpenByDocNo = false;
  EXPECT_EQ(child<QLineEdit>(&w, "edt_fw_code")->text(), QString("1#101"));
  EXPECT_FALSE(child<QWidget>(&w, "grpEdit")->isEnabled());
  child<QPushButton>(&w, "btnEdit")->click();
  EXPECT_TRUE(child<QWidget>(&w, "grpEdit")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(&w, "btnDel")->isEnabled());
  typeAndLeave(&w, "edt_hj", "1000");
  EXPECT_EQ(child<QLineEdit>(&w, "edt_yskye")->text(), QString("2030"));
  child<QPushButton>(&w, "btnSave")->click();
  EXPECT_FALSE(child<QWidget>(&w, "grpEdit")->isEnabled());
  EXPECT_EQ(text("select yskye from client_into"), QString("2030"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("2030"));
  EXPECT_TRUE(child<QLabel>(&w, "lblFooter")->text().contains(QStringLiteral("2030.00")));
}

// The records' grid hides the operator's columns and offers the column chooser.
TEST_F(SavedCheckin, RecordsGridHiddenColumnsAndChooser) {
  gridchecks::hideForOperator(dm, "frmRz1", "cxGrid1", u("联系电话"));
  TfrmRz1 w(dm);
  w.show();
  auto* grid = child<QTableView>(&w, "cxGrid1");
  EXPECT_FALSE(gridchecks::columnShown(grid, u("联系电话")));
  EXPECT_TRUE(gridchecks::columnShown(grid, u("主要客户")));
  gridchecks::expectColumnChooser(dialogs, w, grid, "N7");
}

TEST_F(SavedCheckin, ReviewLockKeepsOtherOperatorsOut) {
  dm.state.RightReview = true;
  dm.state.OperatorName = u("钱七");
  TfrmRz1 w(dm);
  w.edtCheck->setText(QStringLiteral("1#101"));
  w.show();
  child<QPushButton>(&w, "N3")->click();
  EXPECT_EQ(text("select js_man from client_into"), u("钱七"));

  dm.state.OperatorName = u("王五");
  child<QPushButton>(&w, "btnEdit")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经审核，你没有权力操作数据!"));
  EXPECT_FALSE(child<QWidget>(&w, "grpEdit")->isEnabled());
  child<QPushButton>(&w, "N5")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("解铃还需系铃人，你没权力取消审核!"));

  // The reviewer may edit, and may lift the lock.
  dm.state.OperatorName = u("钱七");
  child<QPushButton>(&w, "btnEdit")->click();
  EXPECT_TRUE(child<QWidget>(&w, "grpEdit")->isEnabled());
  child<QPushButton>(&w, "btnCancel")->click();
  child<QPushButton>(&w, "N5")->click();
  EXPECT_EQ(text("select js_man from client_into"), QString());
}

}  // namespace

namespace {

// A start date typed into the check-in: the settlement day and the contract end follow it, as they
// followed the day the window was opened, until the landlord types one of them himself; the rent
// period and the first rent are worked out again from them. Both programs' window.
TEST_F(CheckinWindow, SettlementDayAndEndFollowTheStartDateUntilTyped) {
  struct Case {
    const char* what;
    ProductKind product;
    const char* settleTyped;  // typed before the start date, or nullptr
    const char* endTyped;     // likewise
    const char* start;
    const char* settleDay;
    const char* end;
    const char* paidTo;
    const char* firstRent;  // nullptr: not looked at
  };
  const Case cases[] = {
      {"lodgedesk", ProductKind::Desk, nullptr, nullptr, "2024-04-10", "9", "2025-04-09", "2024-05-09", "1000"},
      {"lodgehome", ProductKind::Home, nullptr, nullptr, "2024-04-10", "9", "2025-04-09", "2024-05-09", "1000"},
      {"start on the 1st", ProductKind::Desk, nullptr, nullptr, "2024-06-01", "0", "2025-05-31", "2024-06-30", "1000"},
      {"settlement day typed", ProductKind::Desk, "20", nullptr, "2024-04-10", "20", "2025-04-09", "2024-04-20", nullptr},
      {"end typed", ProductKind::Desk, nullptr, "2025-12-31", "2024-04-10", "9", "2025-12-31", "2024-05-09", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm.state.Product = c.product;
    TfrmRz w(dm);
    w.show();
    // Opened on 2024-05-17: settles on the 16th.
    EXPECT_EQ(child<QLineEdit>(&w, "edt_jfdate")->text(), QString("16"));
    if (c.settleTyped) typeAndLeave(&w, "edt_jfdate", c.settleTyped);
    if (c.endTyped) typeAndLeave(&w, "edt_enddate", c.endTyped);
    typeAndLeave(&w, "edt_startdate", c.start);
    EXPECT_EQ(child<QLineEdit>(&w, "edt_jfdate")->text(), QString(c.settleDay));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_enddate")->text(), QString(c.end));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString(c.paidTo));
    if (c.firstRent) EXPECT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString(c.firstRent));
    // Leaving another box keeps the dates as they stand.
    typeAndLeave(&w, "edt_fwzj", "1000");
    EXPECT_EQ(child<QLineEdit>(&w, "edt_jfdate")->text(), QString(c.settleDay));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_enddate")->text(), QString(c.end));
  }
}

}  // namespace

namespace {

// A rent-valid-until date typed into the check-in is charged: the first period runs to it, its
// whole months after the proposed end with their rent and TV fee, and it stays when another box is
// left; a date that ends no period is refused and the proposed date comes back with its charges.
// Started 2026-12-04, settling on the 10th, at 1200 a month: proposed 2026-12-10, 7 of 31 days.
TEST_F(CheckinWindow, ATypedRentValidUntilDateIsChargedOrRefused) {
  struct Case {
    const char* what;
    ProductKind product;
    const char* typed;
    const char* paidTo;     // shown after the date was left
    const char* firstRent;  // yjfy
    const char* due;        // ysje: deposits 2000, the rent and the TV fee (30 a month)
    bool refused;
  };
  const Case cases[] = {
      {"lodgedesk, a month on", ProductKind::Desk, "2027-01-10", "2027-01-10", "1470.97", "3507.74", false},
      {"lodgehome, a month on", ProductKind::Home, "2027-01-10", "2027-01-10", "1470.97", "3507.74", false},
      {"lodgedesk, three months on", ProductKind::Desk, "2027-03-10", "2027-03-10", "3870.97", "5967.74", false},
      {"not a settlement day", ProductKind::Desk, "2027-01-15", "2026-12-10", "270.97", "2277.74", true},
      {"before the first period's end", ProductKind::Home, "2026-12-08", "2026-12-10", "270.97", "2277.74", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm.state.Product = c.product;
    dialogs.clear();
    {
      TfrmRz w(dm);
      w.show();
      typeAndLeave(&w, "edt_startdate", "2026-12-04");
      typeAndLeave(&w, "edt_jfdate", "10");
      typeAndLeave(&w, "edt_fwzj", "1200");
      ASSERT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString("2026-12-10"));
      ASSERT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString("270.97"));

      typeAndLeave(&w, "edt_zjyxq_zx", c.typed);
      EXPECT_EQ(!dialogs.lastMessage().isEmpty(), c.refused) << dialogs.lastMessage().toStdString();
      EXPECT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString(c.paidTo));
      EXPECT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString(c.firstRent));
      // Leaving another box keeps the date and its rent.
      typeAndLeave(&w, "edt_fwzj", "1200");
      EXPECT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString(c.paidTo));
      EXPECT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString(c.firstRent));
      EXPECT_EQ(child<QLineEdit>(&w, "edt_ysje")->text(), QString(c.due));

      dialogs.onModal(pickClient(u("李")));
      child<QPushButton>(&w, "SpeedButton1")->click();
      child<QPushButton>(&w, "BitBtn2")->click();
      ASSERT_TRUE(w.Saved()) << dialogs.lastMessage().toStdString();
    }
    // The house is paid to the date the check-in charged.
    EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString(c.paidTo));
    EXPECT_EQ(text("select yjfy from client_into where istrue=true"), QString(c.firstRent));
    dm.connection()->execute("delete from client_into");
    dm.connection()->execute("update baseinfo set expand10=false where id=7");
    dm.connection()->execute("update baseinfo set expand8=null, zdb=null, js_man=null where id=22");
  }
}

// A date typed and confirmed without leaving its box first is charged before it is saved.
TEST_F(CheckinWindow, ADateTypedJustBeforeSavingIsCharged) {
  TfrmRz w(dm);
  w.show();
  typeAndLeave(&w, "edt_startdate", "2026-12-04");
  typeAndLeave(&w, "edt_jfdate", "10");
  typeAndLeave(&w, "edt_fwzj", "1200");
  dialogs.onModal(pickClient(u("李")));
  child<QPushButton>(&w, "SpeedButton1")->click();
  child<QLineEdit>(&w, "edt_zjyxq_zx")->setText("2027-01-10");
  child<QPushButton>(&w, "BitBtn2")->click();
  ASSERT_TRUE(w.Saved()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2027-01-10"));
  EXPECT_EQ(text("select yjfy from client_into"), QString("1470.97"));
}

}  // namespace
