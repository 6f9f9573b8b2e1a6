#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTimer>
#include <QTableView>
#include <QToolButton>

#include "lodgedesk/engine/dm_fixture.h"
#include "common/engine/form_codes.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/ustat_mx3_ui.h"
#include "common/houses/ufields_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/remote/head_office_server.h"
#include "platform/report/default_templates.h"
#include "support/preview_support.h"
#include "support/test_data.h"
#include "support/window_support.h"

using testdata::u;

namespace {

// A stand-in for a window another part builds: it records what it was handed when shown.
struct Seen {
  QString docNo;
  int code = -1;
  bool byDocNo = false;
};

class ReportWindows : public DataModuleTest {
 protected:
  ReportWindows() {
    Clock::setFixed(QDateTime(QDate(2024, 7, 15), QTime(10, 0)));
    dm.state.RightReview = true;
    dm.state.RightViewHouseDetail = true;
    dm.state.InterfaceMode = "1";
    dm.settings.ContractExpiryDays = "60";
  }
  void registerStandIn(int code) {
    dispatcher.RegisterForm(code, [] {
      auto* d = new QDialog;
      auto* e = new QLineEdit(d);
      e->setObjectName("edt_dh");
      return d;
    });
  }
  void expectStandIn(Seen* seen) {
    dialogs.onModal([this, seen](QObject* form) {
      seen->docNo = form->findChild<QLineEdit*>("edt_dh")->text();
      seen->code = dm.state.CurrentFunctionCode;
      seen->byDocNo = dm.state.OpenByDocNo;
      return 1;
    });
  }
  void save(QWidget* w, const char* name) {
    w->resize(1280, 720);
    w->show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
  }
  Tclass_ctr_form dispatcher;
};

TEST_F(ReportWindows, LedgerDrillsDownReviewsAndPaintsReviewedLines) {
  for (int day = 8; day <= 14; ++day) {
    testdata::Bill b;
    b.houseCode = QStringLiteral("A#1%1").arg(day);
    b.closed = true;
    b.docNo = QStringLiteral("Sfd00000%1").arg(day, 2, 10, QLatin1Char('0'));
    testdata::addBill(conn(), b, {{"cldate", QDate(2024, 7, day)}, {"ssje", 100.0 * day}});
  }
  testdata::insertRow(conn(), "client_into", {{"dj_h", "Rzd0000001"}, {"fw_code", "A#108"}, {"kdrq", QDate(2024, 7, 9)},
                                              {"hj", 2000.0}, {"zkhname", u("张三")}});
  TfrmStat_mx ledger(dm, dm.settings, dispatcher);
  ledger.dtStart->setDate(QDate(2024, 7, 8));
  ledger.BitBtn22Click();
  ASSERT_EQ(ledger.Bill().recordCount(), 8);
  // The date column says which date it lists.
  auto dateCaption = [&] {
    return ledger.findChild<QTableView*>("cxGrid")->model()->headerData(0, Qt::Horizontal).toString();
  };
  EXPECT_EQ(dateCaption(), u("收费日期"));
  ledger.BitBtn2Click();
  EXPECT_EQ(dateCaption(), u("应收日期"));
  ledger.BitBtn22Click();
  EXPECT_EQ(dateCaption(), u("收费日期"));
  ASSERT_EQ(ledger.Bill().recordCount(), 8);
  // The footer: the count and the sums of the money columns; 100 x (8 + ... + 14) + 2000 received.
  const QString footer = ledger.findChild<QLabel*>("Footer")->text();
  for (const char* part : {"记录数：8", "财务实收金额：9700.00", "租金：", "定金：0.00", "滞纳金：", "其他收入：", "违约金：0"})
    EXPECT_TRUE(footer.contains(u(part))) << part << " in " << footer.toStdString();

  // The column chooser works on the banded view under the window's name.
  QString chooserForm;
  dialogs.onModal([&](QObject* form) {
    if (auto* chooser = dynamic_cast<TfrmFields_1*>(form)) chooserForm = chooser->FormName;
    return 0;
  });
  ledger.N2Click();
  EXPECT_EQ(chooserForm, ledger.objectName());

  // The drill-down hands the number to the registered window; an unbuilt one says so.
  registerStandIn(26);
  auto* grid = ledger.findChild<QTableView*>("cxGrid");
  ledger.Bill().locate("dh", "Rzd0000001");
  grid->selectRow(ledger.Bill().recNo());
  Seen seen;
  expectStandIn(&seen);
  ledger.ToolButton5Click();
  EXPECT_EQ(seen.docNo, "Rzd0000001");
  EXPECT_EQ(seen.code, 26);
  EXPECT_TRUE(seen.byDocNo);
  EXPECT_EQ(dm.state.CurrentFunctionCode, 2);
  EXPECT_FALSE(dm.state.OpenByDocNo);
  grid->selectRow(0);
  ledger.ToolButton5Click();
  EXPECT_EQ(dialogs.lastMessage(), u("“收租水电纠正”功能尚在建设中，暂不可用。"));

  // A review: the voucher window is not built here, the review is still recorded and painted.
  ledger.ToolButton7Click();
  EXPECT_EQ(testdata::text(conn(), "select js_man from cb where dj_h='Sfd0000008'"), u("王五"));
  const int row = ledger.Bill().recNo();
  ASSERT_GE(row, 0);
  EXPECT_EQ(ledger.Bill().asString("dh"), "Sfd0000008");
  // The day kept as yyyymmdd shows with dashes, the amount with two decimals.
  EXPECT_EQ(ledger.Bill().asString("thismonth"), "20240708");
  EXPECT_EQ(grid->model()->index(row, 0).data().toString(), "2024-07-08");
  EXPECT_EQ(grid->model()->index(row, 9).data().toString(), "800.00");
  EXPECT_EQ(ledger.Painter()->colourOf(grid->model()->index(row, 3)), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_FALSE(ledger.Painter()->colourOf(grid->model()->index(row + 1, 3)).isValid());
  save(&ledger, "ledger");

  // Start after end: the message and the list stays.
  ledger.dtStart->setDate(QDate(2024, 8, 1));
  ledger.BitBtn22Click();
  EXPECT_EQ(dialogs.lastMessage(), u("开始日期不能大于结束日期"));
  EXPECT_EQ(ledger.Bill().recordCount(), 8);
}

TEST_F(ReportWindows, LedgerButtonsFollowTheInterfaceMode) {
  for (const char* mode : {"1", "2"}) {
    dm.state.InterfaceMode = mode;
    TfrmStat_mx ledger(dm, dm.settings, dispatcher);
    ledger.show();
    const bool business = QString(mode) == "2";
    EXPECT_EQ(ledger.findChild<QToolButton*>("ToolButton11")->isVisible(), business);
    for (const char* name : {"ToolButton3", "ToolButton7", "ToolButton8", "ToolButton10"})
      EXPECT_EQ(ledger.findChild<QToolButton*>(name)->isVisible(), !business) << name;
  }
}

TEST_F(ReportWindows, LedgerUploadsTheSelectedDocumentAndShowsTheLock) {
  std::unique_ptr<db::Connection> hq = testdata::freshDb();
  remote::HeadOfficeServer office;
  ASSERT_TRUE(office.start());
  office.addDatabase("hq", hq.get());
  dm.state.InterfaceMode = "2";
  dm.settings.BranchName = u("分店一");
  dm.settings.HeadOfficeAddress = office.address();
  dm.settings.ServicePort = QString::number(office.port());
  testdata::Bill b;
  b.houseCode = "A#101";
  b.closed = true;
  b.docNo = "Sfd0000021";
  testdata::addBill(conn(), b, {{"cldate", QDate(2024, 7, 10)}, {"ssje", 900.0}});
  TfrmStat_mx ledger(dm, dm.settings, dispatcher);
  ledger.dtStart->setDate(QDate(2024, 7, 1));
  ledger.BitBtn22Click();
  ASSERT_EQ(ledger.Bill().recordCount(), 1);
  auto* upload = ledger.findChild<QToolButton*>("ToolButton11");
  upload->click();
  EXPECT_EQ(dialogs.lastMessage(), u("上传成功！"));
  EXPECT_EQ(testdata::text(*hq, "select ssje from cb where dj_h='Sfd0000021'"), "900");
  EXPECT_EQ(ledger.Bill().asString("js_man"), u("上传"));
  // The line is locked now: a second click sends nothing.
  const int notes = int(office.notes().size());
  upload->click();
  EXPECT_EQ(dialogs.lastMessage(), u("该单已经审核上传，无需再上传！"));
  EXPECT_EQ(office.notes().size(), notes);
}

// The cashier asked for while the dashboard is being rebuilt does not run inside the rebuild's
// transaction: the window's commands take no input until it is done.
TEST_F(ReportWindows, TheDashboardTakesNoPaymentWhileItIsRebuilt) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  testdata::addHouse(conn(), h);
  testdata::Bill open;
  open.houseCode = "A#101";
  testdata::addBill(conn(), open, {{"istrue", true}});
  dispatcher.RegisterForm(formcode::kCashier, [] { return new QDialog; });
  int cashiers = 0;
  dialogs.onModal([&](QObject*) {
    ++cashiers;
    return 1;
  });
  TfrmStat_mx3 board(dm, dm.settings, dispatcher, dm.cdsCb);
  auto* pays = board.findChild<QToolButton*>("ToolButton6");
  ASSERT_NE(pays, nullptr);
  bool enabledWhileBuilding = true;
  QTimer::singleShot(0, &board, [&] {
    enabledWhileBuilding = pays->isEnabled() || board.Grid()->isEnabled();
    board.Grid()->selectRow(0);
    pays->click();
    board.TenantPays();
  });
  board.BitBtn1Click();
  EXPECT_FALSE(enabledWhileBuilding);
  EXPECT_EQ(cashiers, 0);
  EXPECT_TRUE(pays->isEnabled());
  EXPECT_FALSE(board.Busy());
}

// lodgehome's check-in receipt from the dashboard, as the landlord prints it: the money taken
// without the deposit as a figure and in capitals, one amount to the fen.
TEST_F(ReportWindows, TheDashboardsReceiptWritesOutTheFigureItPrints) {
  ASSERT_TRUE(report::installDefaultTemplates());
  dm.state.Product = ProductKind::Home;
  testdata::House h;
  h.state = testdata::HouseState::Let;
  const qlonglong house = testdata::addHouse(conn(), h);
  exec(QStringLiteral("update client_into set hj=1099.85,sbyj=1000 where fw_id=%1").arg(house));
  TfrmStat_mx3 board(dm, dm.settings, dispatcher, dm.cdsCb);
  board.BitBtn1Click();
  ASSERT_EQ(board.Bill().recordCount(), 1);
  board.Grid()->selectRow(0);
  QString page;
  testsupport::expectPreview(dialogs, install.file("dashboard_receipt.pdf"), &page);
  board.findChild<QToolButton*>("ToolButton10")->click();
  for (const QString& t : {u("收款(不含押金)：99.85"), u("玖拾玖元捌角伍分")})
    EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

TEST_F(ReportWindows, DashboardPaintsMonthsRunsOperationsAndRefreshesTheLine) {
  for (int i = 1; i <= 300; ++i) {
    testdata::House h;
    h.building = QString::number(1 + (i - 1) / 30);
    h.room = QString::number(100 + i);
    h.state = i % 7 == 0 ? testdata::HouseState::Vacant
              : i % 11 == 0 ? testdata::HouseState::Booked
              : i % 5 == 0  ? testdata::HouseState::Overdue
                            : testdata::HouseState::Let;
    if (h.state == testdata::HouseState::Let) h.rentPaidTo = QDate(2024, 7 + i % 4, 10);
    if (h.state == testdata::HouseState::Overdue) h.rentPaidTo = QDate(2024, 2 + i % 4, 28);
    const qlonglong id = testdata::addHouse(conn(), h);
    conn().execute(QStringLiteral("update client_into set hth='H%1',startdate=#2024-01-01#,zjyxq_zx=#2024-01-31#,"
                                  "yjfy=800,bszj=9600 where fw_id=%1").arg(id));
  }
  TfrmStat_mx3 board(dm, dm.settings, dispatcher, dm.cdsCb);
  board.BitBtn1Click();
  EXPECT_EQ(board.Bill().recordCount(), 300);
  // The footer: the houses and the sums of the money columns; 9600 contract rent on every let house.
  const QString footer = board.findChild<QLabel*>("Footer")->text();
  const QString contracts = Money::fromVariant(conn().scalar("select sum(htze) from start_month_yw")).toText();
  for (const QString& part : {u("房间数：300"), u("合同租金：") + contracts, u("每月租金："), u("结余：")})
    EXPECT_TRUE(footer.contains(part)) << part.toStdString() << " in " << footer.toStdString();
  EXPECT_EQ(board.findChild<QPushButton*>("btn_kf")->text(), u("空房%1").arg(
      testdata::text(conn(), "select count(*) from baseinfo where flag=4 and expand10=false")));
  // 1#105 is paid until 28 March: April to July red, the later months white.
  ASSERT_TRUE(board.Bill().locate("fw_code", "1#105"));
  const int row = board.Bill().recNo();
  EXPECT_EQ(board.CellColour(row, "month1"), QColor(255, 255, 0));  // paid at check-in
  EXPECT_EQ(board.CellColour(row, "month3"), QColor(192, 192, 192));
  for (int k = 4; k <= 7; ++k) EXPECT_EQ(board.CellColour(row, QStringLiteral("month%1").arg(k)), QColor(255, 0, 0));
  EXPECT_FALSE(board.CellColour(row, "month8").isValid());
  EXPECT_EQ(board.CellColour(row, "zjyxq"), QColor(255, 0, 0));
  save(&board, "dashboard");
  // A small screen still shows every condition, list and analysis button.
  board.resize(800, 700);
  QApplication::processEvents();
  EXPECT_LE(board.minimumSizeHint().width(), 800);
  EXPECT_EQ(testsupport::unreachableButtons(&board), QStringList());
  testsupport::screenshot(&board, "dashboard_800");

  // Refusals carry the house code; the cashier takes the oldest open bill.
  board.Grid()->selectRow(row);
  board.Checkin();
  EXPECT_EQ(dialogs.lastMessage(), u("1#105房号已出租,请核对!"));
  board.TenantPays();
  EXPECT_EQ(dialogs.lastMessage(), u("没有要收费的记录!"));
  testdata::Bill later;
  later.houseCode = "1#105";
  later.month = "202404";
  testdata::addBill(conn(), later, {{"istrue", true}});
  testdata::Bill older = later;
  older.month = "202403";
  testdata::addBill(conn(), older, {{"istrue", true}});
  dispatcher.RegisterForm(formcode::kCashier, [] { return new QDialog; });
  QString month;
  dialogs.onModal([&](QObject*) {
    month = dm.cdsCb.asString("thismonth");
    return 1;
  });
  board.TenantPays();
  EXPECT_EQ(month, "202403");

  // The cashier window closed the bill and moved the rent date: the line is refreshed in place.
  conn().execute("update baseinfo set zjyxq=#2024-08-31# where code='1#105' and flag=4");
  board.RefreshHouseRow();
  ASSERT_TRUE(board.Bill().locate("fw_code", "1#105"));
  EXPECT_EQ(board.CellColour(board.Bill().recNo(), "month5"), QColor(192, 192, 192));

  // Commands on a vacant line.
  ASSERT_TRUE(board.Bill().locate("fw_code", "1#107"));
  board.Grid()->selectRow(board.Bill().recNo());
  board.Checkout();
  EXPECT_EQ(dialogs.lastMessage(), u("1#107房号还没出租，请核对!"));
  board.ExtraFee();
  EXPECT_EQ(dialogs.lastMessage(), u("1#107房号还没出租,不能进行中途补交费用处理!"));
  board.PrintDeposit(false);
  EXPECT_EQ(dialogs.lastMessage(), u("没有数据打印"));
  EXPECT_EQ(board.CellColour(board.Bill().recNo(), "fw_code"), QColor(255, 0, 255));
}

}  // namespace
