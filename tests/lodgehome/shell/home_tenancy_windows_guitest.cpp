// lodgehome's tenancy windows through the house window's commands: booking, deposit offset,
// contract correction, the leaving mark, extra fees, the charge history, the forced change and the
// three prints of the stay; the employee's window with its right-click menu; the check-in
// correction with its parking spaces; the check-out list with its typed refund and sheet.
#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTableView>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/shell/ctr_form.h"
#include "common/billing/checkin/urz1_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/usftf1_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/engine/settings.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/windows/ufw1_ui.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "common/shell/print_environment.h"
#include "platform/report/render.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/preview_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;
using testsupport::child;
using testsupport::click;
using testsupport::trigger;

// Let house A#101 (张三, deposit 500, paid 1300 at check-in, parking space P1) and vacant A#102.
class HomeTenancyWindows : public DataModuleTest {
 protected:
  HomeTenancyWindows() {
    dm.OpenStartupDatasets();
    dm.state.Product = ProductKind::Home;
    for (bool* right : {&dm.state.RightDataOperation, &dm.state.RightEditContract, &dm.state.RightBooking,
                        &dm.state.RightExtraFees, &dm.state.RightViewHouseDetail, &dm.state.RightForceHouseChange,
                        &dm.state.RightSettleCharges})
      *right = true;
    dm.state.CurrentFunctionCode = 68;
    dm.settings.DefaultClientCompany = u("禾川科技");
    dm.settings.CompanyName = u("安居房屋租赁");
    dm.settings.FeeNameTv = u("电视费");
    dm.settings.FeeNameOther = u("卫生费");
    dm.settings.CustomFeeNames = {u("网费"), u("管理费"), u("停车费"), u("费用4"), u("费用5"), u("费用6")};
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
    testdata::Building b;
    b.number = QStringLiteral("A");
    testdata::addBuilding(conn(), b);
    testdata::addHouseType(conn(), u("单间"));
    testdata::House h;
    h.state = testdata::HouseState::Let;
    let = testdata::addHouse(conn(), h, {{"expand30", u("天河管理处")}, {"title", u("天河101")}});
    h.state = testdata::HouseState::Vacant;
    h.room = QStringLiteral("102");
    vacant = testdata::addHouse(conn(), h, {{"expand30", u("天河管理处")}, {"title", u("天河102")}});
    stay = conn().scalar("select id from client_into where istrue=true").toLongLong();
    exec(QStringLiteral("update client_into set sbyj=500,yj1=500,yjfy=800,hj=1300,ysje=1300,kdrq='2024-03-01',"
                        "lxdh='13911112222',sfzh='110101199001011234',jznum=1,cw_id=1,cw_code='P1' where id=%1")
             .arg(stay));
    testdata::insertRow(conn(), "fw_cw", {{"id", 1}, {"code", QStringLiteral("P1")}, {"expand10", true},
                                          {"fw_id", let}, {"kh_id", 1}});
    testdata::insertRow(conn(), "fw_cw", {{"id", 2}, {"code", QStringLiteral("P2")}, {"expand10", false}});
    report::installDefaultTemplates();
    report::setPrintEnvironment(&printEnvironment);
    RegisterHomeHouseWindows(*GetCtrForm(), dm);
    RegisterCheckinRecordForms(*GetCtrForm(), dm);
    RegisterCheckoutRecordsForm(*GetCtrForm(), dm);
    RegisterStatMxForm(*GetCtrForm(), dm, dm.settings);
  }
  ~HomeTenancyWindows() override {
    report::setPrintEnvironment(nullptr);
    TfrmRz::SetSpacePicker(nullptr);
  }

  // The next modal window is a print's preview: its first page, kept as a PDF to look at.
  void expectPrint(const char* file, QString* page) {
    testsupport::expectPreview(dialogs, install.file(QString::fromLatin1(file)), page);
  }
  static void selectCode(TfrmFw* w, const QString& code) {
    auto* grid = child<QTableView>(w, "tvFw");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 2).data().toString() == code) grid->selectRow(r);
    ASSERT_EQ(w->cdsFw.asString("code"), code);
  }

  DmPrintEnvironment printEnvironment{dm};
  qlonglong let = 0, vacant = 0, stay = 0;
};

TEST_F(HomeTenancyWindows, HouseWindowCommandsOpenTheirWindowsAndComeBackTo14) {
  Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(9, 0)));
  bool ran = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    ran = true;
    w->show();
    click(w, "btnAll");
    // lodgehome has no room change, tenant editing or change of tenant.
    for (const char* gone : {"btnRoomChange", "mi_mnuEditTenant", "mi_mnuChangeTenant", "mi_btnRoomChange"})
      EXPECT_EQ(w->findChild<QObject*>(QString::fromLatin1(gone)), nullptr) << gone;

    selectCode(w, "A#101");
    dialogs.onModal([&](QObject* booking) {
      EXPECT_NE(dynamic_cast<Tfrm_df*>(booking), nullptr);
      EXPECT_EQ(dm.state.CurHouseCode, "A#101");
      EXPECT_EQ(dm.state.CurHouseBranch, u("天河管理处"));
      return 0;
    });
    trigger(w, "mi_btnBooking");
    dialogs.onModal([&](QObject* editor) {
      EXPECT_NE(dynamic_cast<TfrmBaseinfo*>(editor), nullptr);
      EXPECT_EQ(dm.state.CurrentFunctionCode, 4);
      return 0;
    });
    trigger(w, "mi_mnuDepositOffset");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

    // The contract correction lists the house's tenancy under 26.
    dialogs.onModal([&](QObject* records) {
      auto* r = dynamic_cast<TfrmRz1*>(records);
      EXPECT_NE(r, nullptr);
      if (!r) return 0;
      EXPECT_EQ(r->edtCheck->text(), "A#101");
      EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
      r->show();
      EXPECT_EQ(child<QTableView>(r, "cxGrid1")->model()->rowCount(), 1);
      return 0;
    });
    trigger(w, "mi_mnuContract");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

    // The leaving mark on and off; nothing for a vacant house.
    trigger(w, "N5");
    EXPECT_EQ(scalar(QStringLiteral("select tp from baseinfo where id=%1").arg(let)).toString(), u("准备退房"));
    trigger(w, "N5");
    EXPECT_EQ(scalar(QStringLiteral("select tp from baseinfo where id=%1").arg(let)).toString(), QString());

    // The charge history over the year up to today: on 29 February from 28 February.
    dialogs.onModal([&](QObject* ledger) {
      EXPECT_NE(dynamic_cast<TfrmStat_mx*>(ledger), nullptr);
      EXPECT_EQ(child<QDateEdit>(ledger, "dtStart")->date(), QDate(2023, 2, 28));
      EXPECT_EQ(child<QDateEdit>(ledger, "dtEnd")->date(), QDate(2024, 2, 29));
      EXPECT_EQ(child<QLineEdit>(ledger, "edtCheck")->text(), "A#101");
      EXPECT_EQ(child<QLineEdit>(ledger, "Edit1")->text(), u("张三"));
      return 0;
    });
    trigger(w, "mi_btnDetails");
    dialogs.onModal([&](QObject* change) {
      EXPECT_EQ(change->objectName(), "frmYskbg");
      return 0;
    });
    trigger(w, "mi_mnuForceChange");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

    // The three prints of the stay, named by its id and with the product line.
    QString page;
    expectPrint("home_receipt.pdf", &page);
    trigger(w, "mi_btnPrintReceipt");
    for (const QString& t : {u("单号：") + QString::number(stay), u("张三"), u("捌佰元整"), u("1300.00"), u("云栖宝(安居版)")})
      EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
    expectPrint("home_yajin.pdf", &page);
    trigger(w, "mi_btnPrintDeposit");
    for (const QString& t : {u("单号：") + QString::number(stay), u("伍佰元整"), u("云栖宝(安居版)")})
      EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
    expectPrint("home_contract.pdf", &page);
    trigger(w, "mi_btnPrintContract");
    for (const QString& t : {u("房屋租赁合同"), u("A#101"), u("云栖宝(安居版)")})
      EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(u("禾川科技")));  // the house window prints no client company

    // A vacant house: no extra fees, no prints.
    selectCode(w, "A#102");
    trigger(w, "mi_btnExtraFee");
    EXPECT_EQ(dialogs.lastMessage(), u("A#102房号还没出租，不能补交费用，请核对！"));
    trigger(w, "mi_btnPrintReceipt");
    EXPECT_EQ(dialogs.lastMessage(), u("没有数据打印"));
    trigger(w, "N5");
    EXPECT_EQ(dialogs.lastMessage(), u("A#102房号还没出租，不能做退房标志，请核对！"));
    EXPECT_EQ(scalar(QStringLiteral("select iif(isnull(tp),'',tp) from baseinfo where id=%1").arg(vacant)).toString(),
              QString());
    return 1;
  });
  GetCtrForm()->OpenForm(14, u("房屋信息"));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

// The employee's window: no listing fields, its commands in the right-click menu in their order,
// the role's refusals, and its own code 68 back after every command.
TEST_F(HomeTenancyWindows, EmployeeWindowWorksFromItsMenuUnderCode68) {
  for (bool* right : {&dm.state.RightDataOperation, &dm.state.RightBooking, &dm.state.RightExtraFees,
                      &dm.state.RightForceHouseChange, &dm.state.RightSettleCharges})
    *right = false;
  std::unique_ptr<TfrmFw1> w(MakeEmployeeHomeWindow(*GetCtrForm(), dm));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);
  w->show();
  EXPECT_EQ(w->findChild<QGroupBox*>("grpListing"), nullptr);
  // The caption over the list, the legend of its colours under it.
  EXPECT_EQ(child<QLabel>(w.get(), "lblLevel")->text(), u("点鼠标右键，操作更加方便"));
  EXPECT_TRUE(child<QLabel>(w.get(), "lblLegend")->isVisible());
  EXPECT_EQ(w->findChild<QPushButton*>("mbCharges"), nullptr);  // no menu buttons here
  for (const char* shown : {"btnAdd", "btnPrintContract", "btnPrintReceipt", "btnSettings", "btnBuildings", "btnClients"})
    EXPECT_TRUE(child<QPushButton>(w.get(), shown)->isVisible()) << shown;
  for (const char* hidden : {"btnCheckin", "btnCheckout", "btnPrintDeposit", "btnBatch"})
    EXPECT_FALSE(child<QPushButton>(w.get(), hidden)->isVisible()) << hidden;
  QStringList captions;
  for (QAction* a : child<QMenu>(w.get(), "PopupMenu1")->actions())
    if (!a->isSeparator()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{u("结算租金水电及收费"), u("中途补交费用"), u("查看入住合同并纠正"), u("房屋信息强行变更"),
                                   u("查看该房号详细情况"), u("订房登记"), u("订房订金对冲"), u("退房标识开关"),
                                   u("客户入住登记"), u("客户退房处理")}));
  auto* grid = child<QTableView>(w.get(), "tvFw");
  QStringList headers;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    headers << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_TRUE(headers.contains(u("联系电话")));
  EXPECT_FALSE(headers.contains(u("房源标题")));
  selectCode(w.get(), "A#101");
  EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), headers.indexOf(u("联系电话"))).data().toString(),
            "13911112222");

  trigger(w.get(), "mi_btnSettle");
  EXPECT_EQ(dialogs.lastMessage(), u("你没有每月抄表权力，不能进行操作！"));
  trigger(w.get(), "mi_btnBooking");
  EXPECT_EQ(dialogs.lastMessage(), u("你没有订房权力，不能进行操作！"));
  dialogs.onModal([&](QObject* records) {
    EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
    EXPECT_NE(dynamic_cast<TfrmRz1*>(records), nullptr);
    return 0;
  });
  trigger(w.get(), "mi_mnuContract");
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);
  // The window's editing still answers: a new house opens the detail panel, and its save is
  // refused for this role.
  click(w.get(), "btnAdd");
  EXPECT_TRUE(child<QGroupBox>(w.get(), "grpEdit")->isEnabled());
  click(w.get(), "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("你没数据操作权力，不能操作数据！"));
  click(w.get(), "btnCancel");
  selectCode(w.get(), "A#101");
  trigger(w.get(), "N5");
  EXPECT_EQ(scalar(QStringLiteral("select tp from baseinfo where id=%1").arg(let)).toString(), u("准备退房"));
  QString page;
  expectPrint("home_contract_employee.pdf", &page);
  click(w.get(), "btnPrintContract");
  EXPECT_TRUE(page.contains(u("禾川科技"))) << page.toStdString();
  testsupport::screenshot(w.get(), "home_employee_window");

  // With the data right a new house asks for 管理处 but for no listing field.
  dm.state.RightDataOperation = true;
  click(w.get(), "btnAdd");
  testsupport::type(w.get(), "edt_code", QStringLiteral("201"));
  auto* type = child<QComboBox>(w.get(), "cmb_expand8");
  type->setCurrentIndex(type->findText(u("单间")));
  testsupport::type(w.get(), "edt_expand30", QString());
  click(w.get(), "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("管理处不能为空!"));
  testsupport::type(w.get(), "edt_expand30", u("天河管理处"));
  click(w.get(), "btnSave");
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4 and code='A#201'"), 1) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

// The check-in correction under 26: a co-tenant added and the parking space moved to P2 through
// the picker; the old space is free again.
TEST_F(HomeTenancyWindows, CheckinCorrectionMovesTheParkingSpace) {
  testdata::Client cl;
  cl.name = u("李四");
  const qlonglong other = testdata::addClient(conn(), cl);
  TfrmRz::SetSpacePicker([](DataModule& d, QWidget*) {
    d.appState().CurSpaceId = QStringLiteral("2");
    d.appState().CurSpaceCode = QStringLiteral("P2");
  });
  bool ran = false;
  dialogs.onModal([&](QObject* form) {
    auto* r = dynamic_cast<TfrmRz1*>(form);
    EXPECT_NE(r, nullptr);
    if (!r) return 0;
    ran = true;
    r->show();
    auto* grid = child<QTableView>(r, "cxGrid1");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c) headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.mid(0, 3), (QStringList{u("管理处"), u("房号"), u("单号")}));
    EXPECT_FALSE(headers.contains(u("合同租金")));
    EXPECT_EQ(r->findChild<QLineEdit*>("edt_hth"), nullptr);
    EXPECT_EQ(child<QLabel>(r, "lblSpace1")->text(), "P1");
    click(r, "btnEdit");
    EXPECT_FALSE(child<QPushButton>(r, "btnClient1")->isEnabled());
    child<QSpinBox>(r, "edt_jznum")->setValue(2);
    // The slot's own "选" picks the co-tenant.
    dialogs.onModal([&](QObject*) {
      dm.state.CurClientId = QString::number(other);
      dm.state.CurClientName = u("李四");
      return 1;
    });
    click(r, "btnClient1");
    EXPECT_EQ(child<QComboBox>(r, "cmbClient1")->currentText(), u("李四"));
    click(r, "btnSpace1");
    EXPECT_EQ(child<QLabel>(r, "lblSpace1")->text(), "P2");
    testsupport::screenshot(r, "home_checkin_correction");
    click(r, "btnSave");
    EXPECT_FALSE(child<QGroupBox>(r, "grpEdit")->isEnabled()) << dialogs.lastMessage().toStdString();
    return 0;
  });
  dm.state.CurrentFunctionCode = 26;
  GetCtrForm()->OpenForm(26, u("入住纠正"));
  ASSERT_TRUE(ran);
  EXPECT_EQ(scalar(QStringLiteral("select kh_id1 from client_into where id=%1").arg(stay)).toLongLong(), other);
  EXPECT_EQ(scalar("select expand10 from fw_cw where id=1").toBool(), false);
  EXPECT_EQ(scalar("select fw_id from fw_cw where id=2").toLongLong(), let);
  EXPECT_EQ(scalar(QStringLiteral("select cw_code from baseinfo where id=%1").arg(let)).toString(), "P2");
  EXPECT_EQ(scalar(QStringLiteral("select expand8 from baseinfo where id=%1").arg(other)).toLongLong(), let);
}

// The check-out list under 87: no new records, the refund saved as typed whatever fee changed,
// and the sheet printed again with the product line. A drill-down id lists only that record.
TEST_F(HomeTenancyWindows, CheckoutListKeepsTheTypedRefundAndReprintsTheSheet) {
  for (int id : {12, 112})
    testdata::insertRow(conn(), "tf", {{"id", id}, {"fw_id", vacant}, {"fw_code", QStringLiteral("A#102")},
                                       {"glc", u("天河管理处")}, {"lxr", u("李四")}, {"jzlx", u("月交租")},
                                       {"tfdate", QDate(2024, 3, 1)}, {"yj", 1000}, {"tfje", 900}});
  bool ran = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmSfTf1*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    ran = true;
    w->show();
    EXPECT_EQ(dm.state.CurrentFunctionCode, 87);
    EXPECT_FALSE(child<QPushButton>(w, "btnAdd")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "BitBtn2")->isVisible());
    child<QLineEdit>(w, "edt_dh")->setText("12");
    click(w, "BitBtn5");
    EXPECT_EQ(w->records().recordCount(), 1);
    click(w, "btnEdit");
    testsupport::type(w, "edt_wyj", "50");
    EXPECT_EQ(child<QLineEdit>(w, "edt_tfje")->text(), "900");
    testsupport::type(w, "edt_tfje", "870.5");
    testsupport::screenshot(w, "home_checkout_list");
    click(w, "btnSave");
    QString page;
    expectPrint("home_checkout.pdf", &page);
    click(w, "BitBtn20");
    for (const QString& t : {u("单号：12"), u("A#102"), u("李四"), u("870.50"), u("云栖宝(安居版)")})
      EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
    return 0;
  });
  dm.state.CurrentFunctionCode = 87;
  GetCtrForm()->OpenForm(87, u("退房信息纠正"));
  ASSERT_TRUE(ran);
  EXPECT_EQ(scalar("select tfje from tf where id=12").toString(), "870.5");
  EXPECT_EQ(scalar("select wyj from tf where id=12").toString(), "50");
  EXPECT_EQ(scalar("select dxze from tf where id=12").toString(), u("捌佰柒拾元伍角"));
  EXPECT_EQ(scalar("select tfje from tf where id=112").toString(), "900");
}

// The check-in with its parking space (no contract number, contract rent or reminder days in
// lodgehome) and the check-out of the let house, as a user sees them.
TEST_F(HomeTenancyWindows, CheckinWithParkingAndCheckoutLookRight) {
  TfrmRz::SetSpacePicker([](DataModule& d, QWidget*) {
    d.appState().CurSpaceId = QStringLiteral("2");
    d.appState().CurSpaceCode = QStringLiteral("P2");
  });
  dm.state.CurHouseId = QString::number(vacant);
  {
    TfrmRz checkin(dm);
    checkin.show();
    for (const char* hidden : {"edt_hth", "edt_bszj", "edt_tq_ts"})
      EXPECT_FALSE(child<QLineEdit>(&checkin, hidden)->isVisible()) << hidden;
    EXPECT_TRUE(child<QLineEdit>(&checkin, "edt_fwzj")->isVisible());
    child<QSpinBox>(&checkin, "edt_jznum")->setValue(2);
    click(&checkin, "btnSpace1");
    EXPECT_EQ(child<QLabel>(&checkin, "lblSpace1")->text(), "P2");
    testsupport::screenshot(&checkin, "home_checkin_parking");
    checkin.hide();
  }
  dm.state.CurHouseId = QString::number(let);
  dm.state.CurHouseCode = "A#101";
  TfrmSfTf checkout(dm);
  dialogs.onModal([](QObject* readings) {
    click(readings, "btnOk");
    return qobject_cast<QDialog*>(readings)->result();
  });
  ASSERT_TRUE(checkout.FormShow()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(checkout.record().asMoney("yj"), Money::fromYuan(500));  // the stay's one deposit
  EXPECT_EQ(checkout.record().asString("cw_code"), "P1");
  testsupport::screenshot(&checkout, "home_checkout");
  checkout.hide();  // as its modal run ends, before the window goes
}

// lodgehome's check-out refunds one deposit total, the stay's deposit with those taken during the
// stay: every edit of a box, the deposit box itself included, runs the refund rule on that total.
TEST_F(HomeTenancyWindows, CheckoutKeepsTheDepositsTakenDuringTheStayThroughEveryEdit) {
  Clock::setFixed(QDateTime(QDate(2024, 6, 10), QTime(9, 0)));
  exec(QStringLiteral("update client_into set sbyj=1000,yj1=1000,startdate='2024-01-05' where id=%1").arg(stay));
  exec(QStringLiteral("update baseinfo set yskye=30,expand13=20,expand18='房屋出租',z1='5' where id=%1").arg(let));
  testdata::addExtraFee(conn(), let, "A#101", {{"khname", u("张三")}, {"expand9", QDate(2024, 3, 1)}, {"yj", 200}});
  dm.state.CurHouseId = QString::number(let);
  dm.state.CurHouseCode = "A#101";
  struct Case {
    const char* box;   // the box left, nullptr for none
    const char* text;  // nullptr: left as it shows
    double deposit, refund;
  };
  // Deposit 1000 + 200 less TV fee 20, balance 30 and hot water 50 (10 units at 5).
  const Case cases[] = {
      {nullptr, nullptr, 1200, 1100},   // as the window opens
      {"edt_yj", nullptr, 1200, 1100},  // Enter in the deposit box, unchanged
      {"edt_yj", "1300", 1300, 1200},
      {"edt_thfz", "100", 1200, 1000},
      {"edt_rsfy", "60", 1200, 1090},
      {"edt_dsf", "0", 1200, 1120},
  };
  // The check-out's final reading: ten hot-water units above the last one.
  const auto tenHotWaterUnits = [](QObject* readings) {
    auto* previous = child<QLineEdit>(readings, "edt_uprs");
    testsupport::type(readings, "edt_rs", QString::number(previous->text().toDouble() + 10));
    click(readings, "btnOk");
    return qobject_cast<QDialog*>(readings)->result();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box ? c.box : "open");
    TfrmSfTf checkout(dm);
    dialogs.onModal(tenHotWaterUnits);
    ASSERT_TRUE(checkout.FormShow()) << dialogs.lastMessage().toStdString();
    for (const char* four : {"edt_yj1", "edt_yj2", "edt_yj3", "edt_yj4"})
      EXPECT_EQ(checkout.findChild<QLineEdit*>(QString::fromLatin1(four)), nullptr) << four;
    ASSERT_NE(checkout.findChild<QLineEdit*>(QStringLiteral("edt_yj")), nullptr);  // the one deposit box
    if (c.box) {
      const QString text = c.text ? u(c.text) : child<QLineEdit>(&checkout, c.box)->text();
      testsupport::type(&checkout, c.box, text);
    }
    EXPECT_EQ(child<QLineEdit>(&checkout, "edt_yj")->text(), QString::number(c.deposit));
    EXPECT_EQ(child<QLabel>(&checkout, "lbl_tfje")->text(), QString::number(c.refund, 'f', 2));
    checkout.hide();
  }

  // Saved after an Enter in the deposit box: the whole deposit and its refund with their capitals.
  TfrmSfTf checkout(dm);
  dialogs.onModal(tenHotWaterUnits);
  ASSERT_TRUE(checkout.FormShow());
  testsupport::type(&checkout, "edt_yj", child<QLineEdit>(&checkout, "edt_yj")->text());
  testsupport::screenshot(&checkout, "home_checkout_deposit");
  click(&checkout, "BitBtn7");
  db::Query tf(&conn());
  tf.open("select yj,tfje,dxze from tf");
  ASSERT_EQ(tf.recordCount(), 1);
  EXPECT_EQ(tf.asMoney("yj"), Money::fromYuan(1200));
  EXPECT_EQ(tf.asMoney("tfje"), Money::fromYuan(1100));
  EXPECT_EQ(tf.asString("dxze"), u("壹仟壹佰元整"));
}

}  // namespace

namespace {

// The charge ledger's drill-down from a check-in or check-out line opens its correction window
// on the row of exactly that id: not the rows whose ids contain it, and whatever their dates.
TEST(HomeLedgerDrillDown, OpensTheRowOfExactlyTheLinesId) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
  ASSERT_TRUE(file);
  for (int id : {12, 112, 120}) {
    const QDate day = id == 12 ? QDate(2025, 5, 10) : QDate(2024, 5, 10);
    testdata::insertRow(*file, "client_into",
                        {{"id", id}, {"fw_id", 7}, {"fw_code", "A#101"}, {"zkhname", u("甲")}, {"startdate", day},
                         {"kdrq", day}, {"hj", 1800}, {"ysje", 1800}, {"istrue", id == 112}});
    testdata::insertRow(*file, "tf",
                        {{"id", id}, {"fw_id", 7}, {"fw_code", "A#101"}, {"lxr", u("甲")}, {"tfje", 600},
                         {"tfdate", day}, {"cldate", day}});
  }
  THomeDM dm;
  dm.AttachConnection(std::move(file));
  ASSERT_TRUE(dm.OpenStartupDatasets());
  dm.state.Product = ProductKind::Home;
  Tclass_ctr_form ctr;
  RegisterCheckinRecordForms(ctr, dm);
  RegisterCheckoutRecordsForm(ctr, dm);
  TfrmStat_mx ledger(dm, dm.appSettings(), ctr);
  ledger.dtStart->setDate(QDate(2025, 5, 1));
  ledger.dtEnd->setDate(QDate(2025, 5, 31));
  ledger.BitBtn22Click();
  QTableView* grid = ledger.findChild<QTableView*>();
  QStringList kinds;
  for (int r = 0; r < ledger.Bill().recordCount(); ++r) {
    const QString kind = db::displayText(ledger.Bill().valueAt(r, ledger.Bill().fieldIndex("czy")));
    if (kind != u("入住") && kind != u("退房")) continue;
    kinds << kind;
    grid->setCurrentIndex(grid->model()->index(r, 0));
    QStringList ids;
    dialogs.onModal([&](QObject* form) {
      auto* w = qobject_cast<QDialog*>(form);
      w->show();
      db::Query* rows = kind == u("入住") ? dm.dataset("cdsClient_into") : &dynamic_cast<TfrmSfTf1*>(w)->records();
      for (int i = 0; i < rows->recordCount(); ++i) ids << db::displayText(rows->valueAt(i, rows->fieldIndex("id")));
      return 0;
    });
    ledger.ToolButton5Click();
    EXPECT_EQ(ids, QStringList{"12"}) << kind.toStdString();
  }
  kinds.sort();
  EXPECT_EQ(kinds, (QStringList{u("入住"), u("退房")}));
}

}  // namespace
