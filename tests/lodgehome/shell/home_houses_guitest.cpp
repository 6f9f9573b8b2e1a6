// lodgehome's house windows through the dispatcher: the house window with its listing fields,
// the leader's list, the parking-space picker, the batch creation and the base-data editor.
#include <QAction>
#include <QDialog>
#include <memory>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/shell/ctr_form.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/houses/uplfh_ui.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/windows/ufw2_ui.h"
#include "lodgehome/windows/usel_fw_cw_ui.h"
#include "support/test_data.h"
#include "support/window_support.h"

namespace {

using testdata::u;
using testsupport::child;
using testsupport::click;

// Exercises the house windows over one small set of houses, mostly by clicking real widgets and
// then reading the grid, the messages or the database. The constructor fills the database and
// registers the windows with the dispatcher. A test then either opens a window by its function
// code, with its checks inside a modal handler, or constructs the window directly. The state on dm
// links the parts: windows take rights, defaults and the current function code from it and put
// their choices back into it.
class HomeHouseWindows : public DataModuleTest {
 protected:
  HomeHouseWindows() {
    dm.OpenStartupDatasets();
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    dm.state.RightEditContract = true;
    dm.state.CurrentFunctionCode = 68;
    dm.state.ServiceCity = u("广州");
    dm.state.ServiceCompany = u("陈小姐");
    dm.state.ServicePhone = u("020-88886666");
    dm.state.ServiceCompanyName = u("安居房屋租赁");
    testdata::Building b;
    b.number = QStringLiteral("A");
    testdata::addBuilding(conn(), b);
    testdata::addHouseType(conn(), u("单间"));
    // Paid-to dates are counted from the clock's today, so "paid ahead" and "run out" keep their
    // meaning on whatever day the tests run.
    const QDate today = Clock::today();
    struct Row {
      const char* room;
      testdata::HouseState state;
      QDate paidTo;
      double balance;
      const char* tenant;
    } rows[] = {
        {"101", testdata::HouseState::Let, today.addDays(20), 0, "张三"},
        {"102", testdata::HouseState::Let, today.addDays(-3), 0, "李四"},
        {"103", testdata::HouseState::Vacant, today.addDays(-40), 0, "张三"},
        {"104", testdata::HouseState::Vacant, QDate(), 0, "张三"},
        {"105", testdata::HouseState::Let, today.addDays(10), 80, "王五"},
    };
    // The five rows cover the cases the tests tell apart: 101 is let and paid 20 days ahead, 102
    // is let and ran out 3 days ago, 103 is vacant with an old date, 104 is vacant with no date,
    // and 105 is paid ahead but owes 80.
    for (const Row& r : rows) {
      testdata::House h;
      h.room = u(r.room);
      h.state = r.state;
      h.rentPaidTo = r.paidTo;
      h.balance = r.balance;
      h.tenant = u(r.tenant);
      // Titles are built from the room, such as 天河101 for room 101. The duplicate-title check in
      // the house window test relies on that one.
      const qlonglong id = testdata::addHouse(conn(), h, {{"expand30", u("天河管理处")}, {"title", u("天河") + u(r.room)}});
      // Room 104 has an invalid QDate, so its date is set to null explicitly. The white row colour
      // is tested on that null.
      if (!r.paidTo.isValid()) exec(QStringLiteral("update baseinfo set zjyxq=null where id=%1").arg(id));
    }
    RegisterHomeHouseWindows(dispatcher, dm);
  }
  static QStringList column(QTableView* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
    return out;
  }
  // Chooses an item of one of the house window's menu buttons by its caption.
  static void choose(QWidget* w, const char* menuButton, const char* item) {
    auto* b = child<QPushButton>(w, menuButton);
    if (!b) return;
    // The action is triggered directly, without popping up the menu, which would wait for input.
    // An unknown caption falls through to a recorded failure and does not pass silently.
    for (QAction* a : b->menu()->actions())
      if (a->text() == u(item)) return a->trigger();
    ADD_FAILURE() << menuButton << " has no item " << item;
  }
  static QColor background(QTableView* grid, int row, int c) {
    // When the model gives no background for a cell, the result is an invalid QColor, which is how
    // a test recognises an uncoloured cell.
    return grid->model()->index(row, c).data(Qt::BackgroundRole).value<QColor>();
  }

  Tclass_ctr_form dispatcher;
};

TEST_F(HomeHouseWindows, HouseWindowKeepsListingFieldsAndItsOffice) {
  // The checks live in the modal handler, so they would be skipped without a failure if no window
  // opened. The flag is tested after OpenForm to rule that out.
  bool ran = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    // ASSERT macros need a function returning void, and this lambda returns the dialog's result,
    // so a failed cast has to be left by hand before w is used.
    if (!w) return 0;
    ran = true;
    w->resize(1366, 768);
    w->show();
    auto* grid = child<QTableView>(w, "tvFw");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u("管理处"));
    EXPECT_EQ(column(grid, 2), (QStringList{u("A#101"), u("A#102"), u("A#103"), u("A#104"), u("A#105")}));
    // Row colours: let green, let and run out pink, owing pink, no rent date white, untouched
    // rows keep the highlighted 结余 column.
    EXPECT_EQ(background(grid, 0, 2), QColor(192, 220, 192));
    EXPECT_EQ(background(grid, 1, 2), QColor(241, 201, 213));
    // A#105 is paid 10 days ahead and is still pink, because its balance of 80 alone counts as
    // owing.
    EXPECT_EQ(background(grid, 4, 2), QColor(241, 201, 213));
    EXPECT_EQ(background(grid, 3, 2), QColor(Qt::white));
    // A#103 also has a date in the past, but it is vacant, so it is not coloured as owing.
    EXPECT_FALSE(background(grid, 2, 2).isValid());
    EXPECT_EQ(background(grid, 2, 6), QColor(255, 255, 128));
    // What lodgehome leaves out.
    EXPECT_FALSE(child<QTabWidget>(w, "PageControl1")->isTabVisible(1));
    for (const char* gone : {"btnDue", "btnOrder", "btnPictures"}) EXPECT_FALSE(child<QWidget>(w, gone)->isVisible()) << gone;
    // The commands on the house sit in five menu buttons along the bottom, not on the list's
    // right button; the legend of the colours is under the list.
    EXPECT_EQ(w->findChild<QMenu*>(QStringLiteral("PopupMenu1")), nullptr);
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("btnSettle")), nullptr);
    const std::pair<const char*, QStringList> menus[] = {
        {"mbSpecial", {u("基本设置"), u("房屋信息强行变更"), u("房屋数据审核,只许本人操作"), u("取消审核,大家可修改数据"),
                       u("用Excel导出数据")}},
        {"mbCheckin", {u("订房登记"), u("订房订金对冲"), u("入住登记"), u("查看入住合同并纠正")}},
        {"mbCheckout", {u("退房标识开关"), u("退房处理")}},
        {"mbCharges", {u("结算租金水电及收费"), u("中途补交费用"), u("查看该房号收费情况")}},
        {"mbPrint", {u("打印押金单"), u("打印入住收据"), u("打印合同")}}};
    QStringList captions;
    for (const auto& [name, items] : menus) {
      auto* b = child<QPushButton>(w, name);
      if (!b) continue;
      captions << b->text();
      EXPECT_TRUE(b->isVisible() && b->isEnabled()) << name;
      // Positions are mapped into the window's own coordinates before comparing, since the buttons
      // and the listing group may have different parents.
      EXPECT_GT(b->mapTo(w, QPoint()).y(), child<QWidget>(w, "grpListing")->mapTo(w, QPoint()).y()) << name;
      QStringList texts;
      for (QAction* a : b->menu()->actions()) texts << a->text();
      EXPECT_EQ(texts, items) << name;
    }
    EXPECT_EQ(captions, (QStringList{u("特殊管理"), u("入住管理"), u("退房管理"), u("收费管理"), u("报表打印")}));
    auto* legend = child<QLabel>(w, "lblLegend");
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->text(), u("白色是空房，绿色是已有人入住，红色为欠费房号(即租金有效期小于等于现在的windows时间)。"));
    EXPECT_GT(legend->mapTo(w, QPoint()).y(), grid->mapTo(w, QPoint()).y() + grid->height() - 1);

    // A house without a listing title asks for one when clicked.
    exec("update baseinfo set title='' where code='A#104'");
    // The title was emptied directly in the database, behind the window's back, so the list is
    // asked for again before the row is clicked.
    click(w, "btnAll");
    // The signal is emitted by hand for row 3, A#104, which stands in for a mouse click on that
    // cell.
    Q_EMIT grid->clicked(grid->model()->index(3, 2));
    EXPECT_EQ(dialogs.lastMessage(), u("房源标题没有输入,请点编辑,完善资料！"));

    click(w, "btnLet");
    EXPECT_EQ(column(grid, 2), (QStringList{u("A#101"), u("A#102"), u("A#105")}));
    click(w, "btnAll");

    click(w, "btnAdd");
    EXPECT_TRUE(child<QGroupBox>(w, "grpListing")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "mbCharges")->isEnabled());  // no commands while editing
    // A new house gets the plain default office 管理处, not the 天河管理处 stored with the fixture's
    // houses.
    EXPECT_EQ(child<QLineEdit>(w, "edt_expand30")->text(), u("管理处"));
    EXPECT_EQ(child<QLineEdit>(w, "edt_lxr")->text(), u("陈小姐"));
    EXPECT_EQ(child<QComboBox>(w, "cmb_qy")->itemText(0), u("荔湾区"));  // 广州's districts
    child<QComboBox>(w, "cmb_expand7")->setCurrentText(u("A"));
    testsupport::type(w, "edt_code", u("201"));
    // The same two inputs give two forms: the address field joins building and room as A201, while
    // the saved code is A#201.
    EXPECT_EQ(child<QLineEdit>(w, "edt_dxze")->text(), u("A201"));
    child<QComboBox>(w, "cmb_expand8")->setCurrentIndex(1);
    testsupport::type(w, "edt_expand5", u("1500"));
    // The price band follows from the typed rent: 1500 falls into 1000-2000.
    EXPECT_EQ(child<QLineEdit>(w, "edt_zjfw")->text(), u("1000-2000"));
    testsupport::type(w, "edt_title", u("天河101"));  // taken
    child<QComboBox>(w, "cmb_qy")->setCurrentText(u("天河区"));
    child<QPlainTextEdit>(w, "mem_body")->setPlainText(u("近地铁，拎包入住"));
    click(w, "btnSave");
    // The refused save leaves the window in editing mode with the other fields kept, so changing
    // the title alone is enough for the next save.
    EXPECT_EQ(dialogs.lastMessage(), u("该【房源标题】已经存在,请输入其他的房源标题！"));
    testsupport::type(w, "edt_title", u("天河北两房"));
    click(w, "btnSave");
    // Save being disabled again shows that editing has ended. If it has not, the last message is
    // printed to tell why the save was refused.
    EXPECT_FALSE(child<QPushButton>(w, "btnSave")->isEnabled()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(testdata::text(conn(), "select expand30 from baseinfo where code='A#201'"), u("管理处"));
    EXPECT_EQ(testdata::text(conn(), "select zjfw from baseinfo where code='A#201'"), u("1000-2000"));
    // The new house is ordered by its own id: listed after the houses made before it.
    EXPECT_EQ(testdata::text(conn(), "select bm_id-id from baseinfo where code='A#201'"), "0");
    EXPECT_TRUE(child<QPushButton>(w, "mbCharges")->isEnabled());
    testsupport::screenshot(w, "home_house_window");

    // "房屋楼栋" opens the buildings' editor under its own code and gives the house window's back.
    dialogs.onModal([&](QObject* editor) {
      EXPECT_EQ(editor->objectName(), u("frmBaseinfo"));
      EXPECT_EQ(dm.state.CurrentFunctionCode, 81);
      return 0;
    });
    click(w, "btnBuildings");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);

    // A let house is not deleted.
    grid->selectRow(0);
    // Row 0 is A#101, which is let. The refusal is the expected message, so no confirmation is
    // scripted here.
    click(w, "btnDelete");
    EXPECT_EQ(dialogs.lastMessage(), u("该房屋已经租出,不能删除,请先进行退房处理,再进行删除!"));
    return 1;
  });
  dispatcher.OpenForm(14, u("房屋信息"));
  EXPECT_TRUE(ran);
}

TEST_F(HomeHouseWindows, LeadersListFindsHousesInArrears) {
  TfrmFw2 w(dm);
  w.resize(1366, 768);
  w.show();
  auto* grid = child<QTableView>(&w, "tvFw");
  EXPECT_EQ(grid->model()->rowCount(), 5);
  EXPECT_TRUE(child<QLabel>(&w, "lblFooter")->text().startsWith(u("房间数：5")));
  click(&w, "btnArrears");
  // Both kinds of arrears are found: A#102 by its lapsed date and A#105 by its balance. A#103 has
  // a lapsed date too, but is vacant and left out.
  EXPECT_EQ(column(grid, 2), (QStringList{u("A#102"), u("A#105")}));
  EXPECT_EQ(grid->model()->index(0, 4).data().toString(), u("李四"));
  child<QLineEdit>(&w, "edtClient")->setText(u("没有这个人"));
  click(&w, "btnQuery");
  EXPECT_EQ(grid->model()->rowCount(), 5);  // a tenant nobody matches narrows nothing
  click(&w, "btnAll");
  testsupport::screenshot(&w, "home_leader_list");

  // The look-ups need their rights and are supplied by the program.
  dm.state.RightEditContract = false;
  // The right is tested inside ViewContract itself, so the method refuses even when called
  // directly and not from a button.
  w.ViewContract();
  EXPECT_EQ(dialogs.lastMessage(), u("你没有错误纠正权力，不能进行操作！"));
  dm.state.RightEditContract = true;
  int opened = 0;
  // The window does not open the contract itself; it runs whatever is registered under this name.
  // The count of 1 shows the command ran once the right was back.
  w.SetCommand(QStringLiteral("mnuContract"), [&] { ++opened; });
  w.ViewContract();
  EXPECT_EQ(opened, 1);
}

TEST_F(HomeHouseWindows, LeadersButtonsOpenTheirFunctions) {
  // A bare dialog takes the place of the month report, so the test covers only the opening and the
  // function code around it.
  dispatcher.RegisterForm(115, [] {
    auto* d = new QDialog;
    d->setObjectName(QStringLiteral("frmMonthReport"));
    return d;
  });
  std::unique_ptr<TfrmFw2> w(MakeLeaderHomeWindow(dispatcher, dm));
  w->show();
  int during = 0;
  dialogs.onModal([&](QObject* form) {
    EXPECT_EQ(form->objectName(), u("frmMonthReport"));
    // The code is copied while the dialog is open, because it is put back to the fixture's 68 once
    // the dialog closes.
    during = dm.state.CurrentFunctionCode;
    return 0;
  });
  click(w.get(), "btnMonthReport");
  EXPECT_EQ(during, 115);
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);
}

TEST_F(HomeHouseWindows, ParkingSpacePickerHandsOverTheChosenSpace) {
  // The insertion order differs from the code order on purpose of the check: A#C02 gets id 701,
  // A#C01 702 and A#C03 703, while the grid must list them by code.
  const std::pair<const char*, bool> spaces[] = {{"A#C02", true}, {"A#C01", false}, {"A#C03", false}};
  int id = 700;
  for (const auto& [code, let] : spaces)
    testdata::insertRow(conn(), "fw_cw", {{"id", ++id}, {"expand7", u("A")}, {"code", u(code)},
                                          {"zkhname", let ? u("张三") : QString()}, {"expand10", let}});
  // An old code is left in the state so that the pick has something to overwrite.
  dm.state.CurSpaceCode = u("旧的");
  {
    TfrmSel_fw_cw picker(dm);
    picker.resize(1366, 768);
    picker.show();
    auto* grid = child<QTableView>(&picker, "tvCw");
    EXPECT_EQ(column(grid, 1), (QStringList{u("A#C01"), u("A#C02"), u("A#C03")}));
    click(&picker, "btnVacant");
    EXPECT_EQ(column(grid, 1), (QStringList{u("A#C01"), u("A#C03")}));
    click(&picker, "btnAll");
    EXPECT_EQ(grid->model()->rowCount(), 3);
    click(&picker, "btnLet");
    testsupport::screenshot(&picker, "home_space_picker");
    // Only A#C02 is left after filtering for let spaces, and no row is selected by the test, so
    // the pick must fall on that one: id 701.
    click(&picker, "btnPick");
    EXPECT_EQ(dm.state.CurSpaceId, u("701"));
    EXPECT_EQ(dm.state.CurSpaceCode, u("A#C02"));
    EXPECT_EQ(dm.state.CurSpaceTenant, u("张三"));
  }
  {
    TfrmSel_fw_cw picker(dm);  // cancelled: only the id is cleared
    picker.show();
    click(&picker, "btnBack");
    // The id is the sign of a choice. The code still names A#C02 after a cancel, so callers cannot
    // take a filled code as proof that a space was picked.
    EXPECT_TRUE(dm.state.CurSpaceId.isEmpty());
    EXPECT_EQ(dm.state.CurSpaceCode, u("A#C02"));
  }
  exec("delete from fw_cw");
  TfrmSel_fw_cw empty(dm);
  empty.show();
  // With no row to take, picking ends like a cancel: the dialog is rejected and the id stays
  // empty.
  click(&empty, "btnPick");
  EXPECT_TRUE(empty.result() == QDialog::Rejected);
  EXPECT_TRUE(dm.state.CurSpaceId.isEmpty());
}

TEST_F(HomeHouseWindows, BatchCreationWritesTheListingGroup) {
  TfrmPlfh w(dm);
  w.resize(1366, 768);
  w.show();
  EXPECT_EQ(child<QComboBox>(&w, "cmb_lxr")->currentText(), u("陈小姐"));
  EXPECT_EQ(child<QComboBox>(&w, "cmb_qy")->itemText(0), u("荔湾区"));
  child<QComboBox>(&w, "cmbBuilding")->setCurrentText(u("A"));
  child<QComboBox>(&w, "cmbHouseType")->setCurrentIndex(1);
  // Room 101 already exists in building A. The batch is not refused as a whole: 301 and 302 are
  // created and 101 is named in the message.
  child<QPlainTextEdit>(&w, "memRooms")->setPlainText(u("301,302,101"));
  testsupport::screenshot(&w, "home_batch_houses");
  click(&w, "BitBtn4");
  EXPECT_TRUE(dialogs.lastMessage().contains(u("共增加 2 间房"))) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.lastMessage().contains(u("101")));
  EXPECT_EQ(testdata::text(conn(), "select qy from baseinfo where code='A#301'"), u("荔湾区"));
  EXPECT_EQ(testdata::text(conn(), "select expand30 from baseinfo where code='A#302'"), u("管理处"));
}

TEST_F(HomeHouseWindows, OneBatchWindowKeepsWhatWasTypedBetweenShowings) {
  // The keeper is declared before the dispatcher and handed over as the batch window's parent, so
  // the window can outlive the house window that opens it.
  QWidget keeper;
  Tclass_ctr_form shell;
  RegisterHomeHouseWindows(shell, dm, {}, &keeper);
  QObject* first = nullptr;
  dialogs.onModal([&](QObject* form) {
    // Nested handlers are registered just before the click that needs them; the first remembers
    // the window and leaves text in it, the second compares both.
    dialogs.onModal([&](QObject* batch) {
      first = batch;
      child<QPlainTextEdit>(batch, "memRooms")->setPlainText(u("501,502"));
      return 0;
    });
    click(qobject_cast<QWidget*>(form), "btnBatch");
    dialogs.onModal([&](QObject* batch) {
      EXPECT_EQ(batch, first);
      EXPECT_EQ(child<QPlainTextEdit>(batch, "memRooms")->toPlainText(), u("501,502"));
      return 0;
    });
    click(qobject_cast<QWidget*>(form), "btnBatch");
    return 0;
  });
  shell.OpenForm(14, u("房屋信息"));
  ASSERT_NE(first, nullptr);
  // The window is still valid here, after the house window has closed, because the keeper owns it
  // as its Qt parent.
  EXPECT_EQ(first->parent(), &keeper);
}

TEST_F(HomeHouseWindows, BaseDataEditorKeepsDevicesAndBookings) {
  int shown = 0;
  dialogs.onModal([&](QObject* form) {
    auto* w = qobject_cast<QWidget*>(form);
    w->resize(1366, 768);
    w->show();
    ++shown;
    click(w, "btnAdd");
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("edt200_code"));
    EXPECT_NE(name, nullptr);
    if (!name) return 0;
    name->setText(u("空调"));
    click(w, "btnSave");
    // Devices share the baseinfo table with houses and bookings and are told apart by flag, here
    // 112.
    EXPECT_EQ(testdata::text(conn(), "select code from baseinfo where flag=112"), u("空调"));
    testsupport::screenshot(w, "home_baseinfo_devices");
    return 1;
  });
  // The function code is set by hand as well as passed to OpenForm, and after closing, the current
  // code must equal the previous one.
  dm.state.CurrentFunctionCode = 200;
  dispatcher.OpenForm(200, u("设备资料管理"));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dm.state.CurrentFunctionCode, dm.state.PreviousFunctionCode);

  // The booking is flag 29 of the same table and is opened under code 4, so the flag and the
  // function code are separate numbers.
  exec("insert into baseinfo(id, flag, name, code, expand12, expand24, expand9, expand30) "
       "values(950, 29, '赵六', 'A#103', 800, 1, '2024-03-10', '天河管理处')");
  dialogs.onModal([&](QObject* form) {
    auto* w = qobject_cast<QWidget*>(form);
    w->resize(1366, 768);
    w->show();
    EXPECT_TRUE(child<QPushButton>(w, "BitBtn7")->isVisible());
    testsupport::screenshot(w, "home_baseinfo_bookings");
    return 1;
  });
  dm.state.CurrentFunctionCode = 4;
  dispatcher.OpenForm(4, u("订房登记"));
}

TEST_F(HomeHouseWindows, HouseWindowSettlesALetHouseAndChecksInAVacantOne) {
  RegisterPaymentForm(dispatcher, dm);
  // Settling reaches the payment window through this opener, so both the form and the opener have
  // to be in place before the house window is used.
  InstallPaymentWindowOpener(dispatcher, dm);
  dm.state.RightSettleCharges = true;
  exec("update baseinfo set z1=12,z2=3,z3=0.6,z4=4,rssh=0,lssh=0,dbsh=0,mqsh=0 where code='A#101'");
  bool ran = false, paymentOpened = false, checkinOpened = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    ran = true;
    w->show();
    click(w, "btnAll");
    auto* grid = child<QTableView>(w, "tvFw");
    // The nested handlers capture this pointer by reference, which works because they run while
    // this outer handler is still on the stack.
    auto* busy = child<QWidget>(w, "pnlBusy");
    // A vacant house is neither settled nor checked out; a let one is not checked in.
    grid->selectRow(2);
    choose(w, "mbCharges", "结算租金水电及收费");
    EXPECT_EQ(dialogs.lastMessage(), u("A#103房号还没出租，不能结算租金水电费用，请核对！"));
    EXPECT_FALSE(busy->isVisible());
    choose(w, "mbCheckout", "退房处理");
    EXPECT_EQ(dialogs.lastMessage(), u("A#103房号还没出租，请核对!"));
    grid->selectRow(0);
    choose(w, "mbCheckin", "入住登记");
    EXPECT_EQ(dialogs.lastMessage(), u("A#101房号已出租,请核对!"));

    // The busy panel stands over the window while the readings are asked for, and goes when
    // they are not given.
    dialogs.onModal([&](QObject*) {
      EXPECT_TRUE(busy->isVisible());
      EXPECT_EQ(qobject_cast<QLabel*>(busy)->text(), u("费用结算中，请等待......"));
      // Rejecting the readings must stop the settlement before a bill is written; the bill count
      // further down would include one left by this attempt.
      return int(QDialog::Rejected);
    });
    choose(w, "mbCharges", "结算租金水电及收费");
    EXPECT_EQ(dialogs.lastMessage(), u("没有输入水电刻度，账单没有生成。"));
    EXPECT_FALSE(busy->isVisible());

    // Settling the let house: the readings, then the payment window on its new bill, with the
    // panel gone.
    dialogs.onModal([&](QObject* entry) {
      EXPECT_EQ(entry->objectName(), "frm_kd");
      EXPECT_TRUE(busy->isVisible());
      testsupport::screenshot(w, "home_house_window_settling");
      click(entry, "btnOk");
      // The entry dialog's own result is passed on, so settling continues only if btnOk really
      // accepted the readings.
      return qobject_cast<QDialog*>(entry)->result();
    });
    // Two handlers are waiting for one menu choice and are used in order: first the readings, then
    // the payment window.
    dialogs.onModal([&](QObject* payment) {
      paymentOpened = dynamic_cast<TfrmSf*>(payment) != nullptr;
      EXPECT_EQ(dm.state.CurrentFunctionCode, 28);
      EXPECT_FALSE(busy->isVisible());
      return 0;
    });
    choose(w, "mbCharges", "结算租金水电及收费");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_EQ(conn().scalar("select count(*) from cb where fw_code='A#101' and isover=false").toInt(), 1)
        << dialogs.messages().join('|').toStdString();

    // Check-in on a vacant house opens the check-in window on that house under its own code.
    grid->selectRow(3);
    // Row 3 is the vacant A#104. The state must name this house and code 26 while the check-in
    // window is open, and return to 14 afterwards.
    dialogs.onModal([&](QObject* checkin) {
      checkinOpened = dynamic_cast<TfrmRz*>(checkin) != nullptr;
      EXPECT_EQ(dm.state.CurHouseCode, u("A#104"));
      EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
      return 0;
    });
    choose(w, "mbCheckin", "入住登记");
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
    return 1;
  });
  dispatcher.OpenForm(14, u("房屋信息"));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(paymentOpened);
  EXPECT_TRUE(checkinOpened);
  // An unused scripted answer would mean that an expected dialog never came up.
  EXPECT_TRUE(dialogs.allAnswersUsed());
  // The opener was installed with this fixture's dispatcher and data module, which end with the
  // test, so it is cleared before they go.
  SetPaymentWindowOpener({});
}

}  // namespace
