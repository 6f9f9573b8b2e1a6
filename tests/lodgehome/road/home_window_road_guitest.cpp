// lodgehome's road through its windows, as the program puts them together: the administrator
// logs in, opens the house window from the home page, checks a tenant in with a parking space,
// settles the first month with its readings and takes the money at the cashier, reads the second
// month in the monthly reading window and takes it in the payment window, and checks the tenant
// out; then the employee and the leader log in and their windows refuse what their rights do.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTableView>
#include <memory>

#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "common/billing/readings/uoperation_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/houses/ufw_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/home_windows_ui.h"
#include "lodgehome/windows/ufw2_ui.h"
#include "lodgehome/shell/umain_tp_ui.h"
#include "lodgehome/windows/usel_fw_cw_ui.h"
#include "lodgehome/shell/usystem2_ui.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;
using testsupport::child;
using testsupport::click;
using testsupport::trigger;
using testsupport::type;

// A new installation with its starter data, one vacant house A1#101 of the office 一区 (rent
// 1000, deposit 1000, cold water 5, electricity 1), a parking space and the client 张三.
struct HomeWindowRoad : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  Tclass_ctr_form ctr;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<home::HomeShell> shell;
  qlonglong client = 0;

  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    QString error;
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error);
    ASSERT_TRUE(file) << error.toStdString();
    ASSERT_TRUE(db::writeStarterData(file->handle(), &error)) << error.toStdString();
    ASSERT_TRUE(InstallDefaultFieldNames(AppDir()));  // the display names, as the program's start writes them
    testdata::Building b;
    b.number = QStringLiteral("A1");
    testdata::addBuilding(*file, b);
    testdata::House h;
    h.building = QStringLiteral("A1");
    h.room = QStringLiteral("101");
    h.rent = 1000;
    h.state = testdata::HouseState::Vacant;
    testdata::addHouse(*file, h,
                       {{"expand30", u("一区")}, {"yj1", 1000}, {"expand4", 1000}, {"z1", 0}, {"z2", 5}, {"z3", 1},
                        {"z4", 0}, {"expand18", u("房屋出租")}});
    testdata::insertRow(*file, "fw_cw", {{"expand7", "A1"}, {"code", "A1#P1"}, {"expand10", false}});
    testdata::Client c;
    c.name = u("张三");
    c.phone = QStringLiteral("13900000001");
    c.idNumber = QStringLiteral("320102198801011234");
    client = testdata::addClient(*file, c);
    // A1#102 is let to 李四 (the builder gives it his tenancy), paid up to January 31.
    h.room = QStringLiteral("102");
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = QDate(2025, 1, 31);
    h.tenant = u("李四");
    testdata::addHouse(*file, h, {{"expand30", u("一区")}, {"z2", 5}, {"z3", 1}});
  }
  void TearDown() override {
    shell.reset();
    dm.reset();
    Clock::reset();
  }

  // The program's start as its main puts it together, and the login through the dialog's widgets
  // as the system operator in the role (0 员工, 1 管理员, 2 领导).
  void start(int role) {
    shell.reset();
    dm = std::make_unique<THomeDM>();
    dm->state.Product = ProductKind::Home;
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
    home::InstallRoleHomeWindows(*shell, *dm, {});
    shell->window().showMaximized();  // the main window shows before the login, as in the program
    home::TLoadForm form(*dm, shell->loginHooks());
    form.findChild<QLineEdit*>("code9")->setText(QString::fromUtf8(db::kAdminCode));
    form.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1_%1").arg(role))->setChecked(true);
    form.findChild<QPushButton*>("btnLogin")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << dialogs.lastMessage().toStdString();
    shell->StartRun();
  }
  QWidget* homeWindow() {
    const auto subs = shell->window().MdiArea()->subWindowList();
    return subs.isEmpty() ? nullptr : subs.first()->widget();
  }
  QString text(const QString& sql) { return testdata::text(*dm->connection(), sql); }
  static void selectHouse(TfrmFw* w, const QString& code) {
    auto* grid = child<QTableView>(w, "tvFw");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->index(r, c).data().toString() == code) return grid->selectRow(r);
    ADD_FAILURE() << "no row of " << code.toStdString();
  }
};

TEST_F(HomeWindowRoad, AdministratorChecksInReadsBillsTakesTheMoneyAndChecksOut) {
  start(int(LoginRole::Administrator));
  if (HasFatalFailure()) return;
  QWidget* page = homeWindow();
  ASSERT_NE(dynamic_cast<home::TfrmMain_tp*>(page), nullptr);
  shell->window().resize(1366, 768);
  testsupport::screenshot(&shell->window(), "road_home_page");

  bool houseWindow = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    houseWindow = true;
    w->show();
    click(w, "btnAll");
    selectHouse(w, "A1#101");
    testsupport::screenshot(w, "road_house_window");

    // The settings open from the menu "特殊管理", the administrator's way to them.
    bool settings = false;
    dialogs.onModal([&](QObject* form) {
      settings = dynamic_cast<home::TfrmSystem2*>(form) != nullptr;
      return 0;
    });
    trigger(w, "mi_btnSettings");
    EXPECT_TRUE(settings);

    // 客户入住: the tenant from the client picker, the parking space from lodgehome's picker.
    dialogs.onModal([&](QObject* checkin) {
      EXPECT_NE(dynamic_cast<TfrmRz*>(checkin), nullptr);
      dialogs.onModal([&](QObject*) {
        dm->state.CurClientId = QString::number(client);
        dm->state.CurClientName = u("张三");
        dm->state.CurClientPhone = QStringLiteral("13900000001");
        dm->state.CurClientIdNo = QStringLiteral("320102198801011234");
        return int(QDialog::Accepted);
      });
      click(checkin, "SpeedButton1");
      dialogs.onModal([](QObject* picker) {
        EXPECT_NE(dynamic_cast<TfrmSel_fw_cw*>(picker), nullptr);
        click(picker, "btnVacant");
        child<QTableView>(picker, "tvCw")->selectRow(0);
        testsupport::screenshot(qobject_cast<QWidget*>(picker), "road_space_picker");
        click(picker, "btnPick");
        return int(QDialog::Accepted);
      });
      click(checkin, "btnSpace1");
      testsupport::screenshot(qobject_cast<QWidget*>(checkin), "road_checkin");
      click(checkin, "BitBtn2");  // 确定
      return qobject_cast<QDialog*>(checkin)->result();
    });
    trigger(w, "mi_btnCheckin");
    EXPECT_EQ(text("select expand10 from baseinfo where flag=4 and code='A1#101'"), QString("True"))
        << dialogs.messages().join('|').toStdString();

    // January 31: 结算租金水电及收费 with 8 t of water and 120 units, paid at the cashier.
    Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(9, 0)));
    dialogs.onModal([](QObject* entry) {
      EXPECT_EQ(entry->objectName(), "frm_kd");
      type(entry, "edt_ls", "8");
      type(entry, "edt_df", "120");
      testsupport::screenshot(qobject_cast<QWidget*>(entry), "road_reading");
      click(entry, "btnOk");
      return qobject_cast<QDialog*>(entry)->result();
    });
    dialogs.onModal([&](QObject* payment) {
      EXPECT_NE(dynamic_cast<TfrmSf*>(payment), nullptr);
      dialogs.onModal([](QObject* cashier) {
        EXPECT_NE(dynamic_cast<TfrmSf_sub*>(cashier), nullptr);
        type(cashier, "RzDBEdit26", "1160");
        testsupport::screenshot(qobject_cast<QWidget*>(cashier), "road_cashier");
        click(cashier, "btnOk");
        return qobject_cast<QDialog*>(cashier)->result();
      });
      testsupport::screenshot(qobject_cast<QWidget*>(payment), "road_payment");
      click(payment, "BitBtn7");  // 收费
      return 0;
    });
    selectHouse(w, "A1#101");
    trigger(w, "mi_btnSettle");

    return 0;
  });
  click(page, "btn_client_fw");
  EXPECT_TRUE(houseWindow);
  EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();

  // February 28: 每月抄表 from the home page reads 5 t and 100 units; 租户交钱 takes the bill.
  Clock::setFixed(QDateTime(QDate(2025, 2, 28), QTime(9, 0)));
  bool readingWindow = false;
  dialogs.onModal([&](QObject* form) {
    auto* f = dynamic_cast<TfrmOperation*>(form);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    readingWindow = true;
    f->show();
    f->btnAddClick();
    f->SpeedButton5Click(QStringLiteral("A1#101"));
    EXPECT_EQ(child<QLineEdit>(f, "edt_upls")->text(), QString("8"));  // January's reading
    type(f, "edt_ls", "13");
    type(f, "edt_df", "220");
    testsupport::screenshot(f, "road_monthly_reading");
    f->btnSaveClick();
    EXPECT_TRUE(child<QPushButton>(f, "btnAdd")->isEnabled()) << dialogs.lastMessage().toStdString();
    return 0;
  });
  click(page, "btn_sf_cb");
  EXPECT_TRUE(readingWindow);
  dialogs.onModal([&](QObject* payment) {
    auto* f = dynamic_cast<TfrmSf*>(payment);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    EXPECT_EQ(f->grid->model()->rowCount(), 1);
    dialogs.onModal([](QObject* cashier) {
      type(cashier, "RzDBEdit26", "1125");
      click(cashier, "btnOk");
      return qobject_cast<QDialog*>(cashier)->result();
    });
    click(payment, "BitBtn7");  // 收费
    return 0;
  });
  click(page, "btn_sf");
  EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();

  // March 31: 退房处理 at the end of the paid month: 5 t and 100 units more.
  Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    w->show();
    click(w, "btnAll");
    dialogs.onModal([](QObject* readings) {
      EXPECT_EQ(child<QLineEdit>(readings, "edt_upls")->text(), QString("13"));
      type(readings, "edt_ls", "18");
      type(readings, "edt_df", "320");
      testsupport::screenshot(qobject_cast<QWidget*>(readings), "road_checkout_readings");
      click(readings, "btnOk");
      return qobject_cast<QDialog*>(readings)->result();
    });
    dialogs.onModal([](QObject* checkout) {
      EXPECT_NE(dynamic_cast<TfrmSfTf*>(checkout), nullptr);
      testsupport::screenshot(qobject_cast<QWidget*>(checkout), "road_checkout");
      click(checkout, "BitBtn7");
      return qobject_cast<QDialog*>(checkout)->result();
    });
    selectHouse(w, "A1#101");
    trigger(w, "mi_btnCheckout");
    return 0;
  });
  click(page, "btn_client_fw");
  EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();

  db::Connection& c = *dm->connection();
  // The stay with its space, the bill paid in full, the refund of the deposit less the meters.
  EXPECT_EQ(text("select cw_code from client_into where fw_code='A1#101'"), QString("A1#P1"));
  EXPECT_EQ(text("select istrue from client_into where fw_code='A1#101'"), QString("False"));
  db::Query bill(&c);
  bill.open("select * from cb where fw_code='A1#101' order by thismonth");
  ASSERT_EQ(bill.recordCount(), 2);
  EXPECT_TRUE(bill.asBool("isover"));
  EXPECT_EQ(bill.asMoney("ssje"), Money::fromYuan(1000 + 8 * 5 + 120));
  EXPECT_EQ(bill.asString("dxze"), u("壹仟壹佰陆拾元整"));
  bill.next();
  EXPECT_EQ(bill.asString("thismonth"), QString("202502"));
  EXPECT_TRUE(bill.asBool("isover"));
  EXPECT_EQ(bill.asMoney("ssje"), Money::fromYuan(1000 + 5 * 5 + 100));
  EXPECT_EQ(bill.asString("dxze"), u("壹仟壹佰贰拾伍元整"));
  EXPECT_EQ(text("select tfje from tf"), QString("875"));
  EXPECT_EQ(text("select expand10 from baseinfo where flag=4 and code='A1#101'"), QString("False"));
  EXPECT_EQ(text("select yskye from baseinfo where flag=4 and code='A1#101'"), QString("0"));
  EXPECT_EQ(text("select expand10 from fw_cw"), QString("False"));
}

TEST_F(HomeWindowRoad, EmployeeAndLeaderWindowsRefuseWhatTheirRightsRefuse) {
  const auto refused = [this](const char* message) {
    EXPECT_TRUE(dialogs.messages().contains(u(message))) << dialogs.messages().join('|').toStdString();
    dialogs.clear();
  };

  // The employee's house window: the check-in window opens but its 确定 stores nothing; settling
  // and booking are refused at once.
  start(int(LoginRole::Employee));
  if (HasFatalFailure()) return;
  EXPECT_FALSE(dm->state.RightDataOperation);
  EXPECT_FALSE(shell->window().ToolBar()->isVisibleTo(&shell->window()));
  auto* houses = dynamic_cast<TfrmFw*>(homeWindow());
  ASSERT_NE(houses, nullptr);
  shell->window().resize(1366, 768);
  testsupport::screenshot(&shell->window(), "road_employee_home");
  selectHouse(houses, "A1#101");
  dialogs.onModal([&](QObject* checkin) {
    EXPECT_NE(dynamic_cast<TfrmRz*>(checkin), nullptr);
    dialogs.onModal([&](QObject*) {
      dm->state.CurClientId = QString::number(client);
      dm->state.CurClientName = u("张三");
      return int(QDialog::Accepted);
    });
    click(checkin, "SpeedButton1");
    dialogs.clear();
    click(checkin, "BitBtn2");
    refused("你没数据操作权力，不能操作数据！");
    return qobject_cast<QDialog*>(checkin)->result();
  });
  trigger(houses, "mi_btnCheckin");
  selectHouse(houses, "A1#102");
  trigger(houses, "mi_btnSettle");
  refused("你没有每月抄表权力，不能进行操作！");
  trigger(houses, "mi_btnBooking");
  refused("你没有订房权力，不能进行操作！");
  EXPECT_EQ(dm->state.CurrentFunctionCode, 68);
  EXPECT_TRUE(dialogs.allAnswersUsed());

  // The leader's list shows the houses; the tenancy it opens from 查看入住合同 cannot be changed.
  start(int(LoginRole::Leader));
  if (HasFatalFailure()) return;
  auto* list = dynamic_cast<TfrmFw2*>(homeWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->cdsFw.recordCount(), 2);
  shell->window().resize(1366, 768);
  testsupport::screenshot(&shell->window(), "road_leader_home");
  ASSERT_TRUE(list->cdsFw.locate("code", "A1#102"));
  dialogs.onModal([&](QObject* records) {
    EXPECT_EQ(records->objectName(), "frmRz1");
    qobject_cast<QWidget*>(records)->show();
    EXPECT_EQ(child<QTableView>(records, "cxGrid1")->model()->rowCount(), 1);  // the house's stay
    dialogs.clear();
    click(records, "btnEdit");
    click(records, "btnSave");
    refused("你没数据操作权力，不能操作数据！");
    return 0;
  });
  trigger(list, "mnuContract");
  EXPECT_TRUE(dialogs.allAnswersUsed());

  EXPECT_EQ(text("select count(*) from client_into where fw_code='A1#101'"), QString("0"));
  EXPECT_EQ(text("select count(*) from cb"), QString("0"));
  EXPECT_EQ(text("select count(*) from baseinfo where flag=29"), QString("0"));
  EXPECT_EQ(text("select count(*) from log1"), QString("0"));
}

}  // namespace
