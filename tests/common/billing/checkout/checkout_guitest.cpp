/*
 * Drives the check-out windows through their widgets and then reads the database to see what they
 * stored. A test fills the tables and the shared data-module state, queues a handler for each
 * modal dialog it expects, and only then triggers the command, because a modal dialog blocks the
 * click or call that opens it until its handler has finished. The handlers type, check the
 * recomputed labels and return the dialog's result. The flows covered are check-out, a check-out
 * stopped by an open bill, correction of stored records, a move to another house and a change of
 * tenant.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QTableView>

#include "bill_rows.h"
#include "billing_support.h"
#include "grid_checks.h"
#include "support/window_support.h"
#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/checkout/uhzh_ui.h"
#include "common/billing/checkout/usftf1_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/ufw_ui.h"
#include "platform/report/default_templates.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"

using namespace billrows;

namespace {

using namespace testsupport;

// Saves a picture of the window beside the test when LODGE_SHOTS names a folder.
void checkoutShot(QWidget* w, const char* file) {
  // Without the variable nothing is drawn or written, so the result of a test does not depend on
  // it.
  const QString dir = qEnvironmentVariable("LODGE_SHOTS");
  if (dir.isEmpty()) return;
  w->adjustSize();
  w->grab().save(dir + QLatin1Char('/') + QLatin1String(file));
}

// GoogleTest builds a new fixture object for every test, so the constructor's rows and settings
// are applied before each test body. They give house 7 (1#101) a current stay, 31, with a deposit
// of 500, an extra fee that holds another 100, and a balance of 20 owed.
class CheckoutWindow : public BillingDm {
 public:
  CheckoutWindow() {
    // Saving is refused without this right; the tenant test below switches it off to show that.
    dm.state.RightDataOperation = true;
    dm.settings.DepositNames = {u("房屋押金"), u("门卡押金"), u("设备押金"), u("其他押金")};
    dm.settings.FeeNameTv = u("电视费");
    dm.settings.FeeNameOther = u("卫生费");
    dm.settings.CustomFeeNames = {u("网费"), u("停车费"), u("物业费"), u("费用4"), u("费用5"), u("费用6")};
    update(conn(), "baseinfo", 21, "expand8", 7);
    testdata::updateRow(conn(), "client_into", 31, {{"sbyj", 500}, {"yj1", 500}});
    testdata::updateRow(conn(), "baseinfo", 7, {{"yskye", 20}, {"expand18", u("房屋出租")}});
    // Filed under the stay's contract HT-31, so its deposit counts with the stay's own: 500 + 100
    // = 600 at check-out.
    testdata::addExtraFee(conn(), 7, "1#101",
                          {{"khname", u("张三")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 1)}, {"yj", 100}, {"dj_h", "Bfd0000003"}});
    // The id is fixed because a check-out record stores the payment way as this row's id, which
    // the first test compares.
    testdata::insertRow(conn(), "baseinfo", {{"id", 305001}, {"flag", 305}, {"code", u("现金")}});
  }
};

TEST_F(CheckoutWindow, TheHouseWindowChecksOutTheSelectedTenantThroughBothWindows) {
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  // The check-out command works on the selected row, so the house has to be current before the
  // button is clicked.
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  // The payment ways as a new installation has them, after 现金: listed as entered, as everywhere.
  for (const auto& [id, way] : {std::pair{305002, "银行转账"}, {305003, "微信"}, {305004, "支付宝"}})
    testdata::insertRow(conn(), "baseinfo", {{"id", id}, {"flag", 305}, {"code", u(way)}});

  // Both handlers are queued before the one click that opens both dialogs; they are used in the
  // order they were added, readings first and check-out window second.
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(qobject_cast<QWidget*>(form)->windowTitle(), u("退房水电刻度录入"));
    EXPECT_EQ(child<QLineEdit>(form, "edt_upls")->text(), "100");
    EXPECT_EQ(child<QLabel>(form, "lblHouse")->text(), u("房号：1#101"));
    EXPECT_EQ(child<QLabel>(form, "lblLastDate")->text(), u("最后抄表时间：2024-03-20"));
    type(form, "edt_ls", "110");   // 10 units of cold water at 3
    type(form, "edt_df", "1050");  // 50 units of electricity at 0.6
    checkoutShot(qobject_cast<QWidget*>(form), "checkout_readings.png");
    click(form, "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(child<QLineEdit>(form, "edt_lsfy")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(form, "edt_ydfy")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(form, "edt_yj1")->text(), "600");  // with the extra fee's deposit
    EXPECT_EQ(child<QTableView>(form, "gridExtraFees")->model()->rowCount(), 1);
    // 600 - 20 balance - 60 meters.
    EXPECT_EQ(child<QLabel>(form, "lbl_tfje")->text(), "520.00");
    // Other charges of 200 bring the refund from 520 to 320, and the deposit of 50 typed next
    // raises it to 370.
    type(form, "edt_thfz", "200");
    type(form, "edt_yj2", "50");  // a deposit typed in counts at once
    EXPECT_EQ(child<QLabel>(form, "lbl_tfje")->text(), "370.00");
    type(form, "edt_wyj", "abc");  // refused by the numeric check, the refund stays
    EXPECT_EQ(child<QLabel>(form, "lbl_tfje")->text(), "370.00");
    // Emptied again after the refused text, so the record stores a penalty of zero.
    type(form, "edt_wyj", "");
    auto* payWay = child<QComboBox>(form, "cb_sflx_type");
    QStringList ways;
    // Starts at 1 to leave the combo's first entry out of the comparison; the payment ways follow
    // it.
    for (int i = 1; i < payWay->count(); ++i) ways << payWay->itemText(i);
    EXPECT_EQ(ways, (QStringList{u("现金"), u("银行转账"), u("微信"), u("支付宝")}));
    payWay->setCurrentIndex(payWay->findText(u("现金")));
    checkoutShot(qobject_cast<QWidget*>(form), "checkout_window.png");
    click(form, "BitBtn7");
    return qobject_cast<QDialog*>(form)->result();
  });
  click(&houses, "btnCheckout");

  // The refusal of "abc" was raised inside the second dialog; the messages collected there can
  // still be read after it has closed.
  EXPECT_TRUE(dialogs.messages().contains(u("输入不正确,请输入数值型!")));
  db::Query tf(&conn());
  tf.open("select * from tf");
  ASSERT_EQ(tf.recordCount(), 1);
  EXPECT_EQ(tf.asString("dj_h"), "Tfd0000001");
  EXPECT_EQ(tf.asMoney("tfje"), Money::fromYuan(370));
  // 500 from the stay, 100 from the extra fee and the 50 typed in the window.
  EXPECT_EQ(tf.asMoney("yj"), Money::fromYuan(650));
  EXPECT_EQ(tf.asMoney("wyj"), Money());
  EXPECT_EQ(tf.asInt("sflx_type"), 305001);
  // Saving the record also frees the house and ends the stay; the two flags are checked separately
  // because they are in different tables.
  EXPECT_EQ(testdata::text(conn(), "select expand10 from baseinfo where id=7"), "False");
  EXPECT_EQ(testdata::text(conn(), "select istrue from client_into where id=31"), "False");

  // The sheet of the record, as "确定" prints it when dy_tf is "1".
  report::installDefaultTemplates();
  QString error;
  // Takes its values from the query still open on the saved record, so the sheet shows what was
  // stored and not what the window displayed.
  const auto sheet = report::prepareJob(CheckoutPrintJob(), report::QueryRowSource(tf), report::printEnvironment(), &error);
  ASSERT_TRUE(sheet) << error.toStdString();
  ASSERT_EQ(sheet->pageCount(), 1);
  const QString page = sheet->pageText(0);
  // 叁佰柒拾元整 is the refund of 370 written out in words, printed beside the figure 370.00.
  for (const char* e : {"Tfd0000001", "1#101", "张三", "叁佰柒拾元整", "370.00", "650.00"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(e))) << e << "\n" << page.toStdString();
  const QString pdf = install.file("Check-out.pdf");
  ASSERT_TRUE(report::exportPdf(*sheet, pdf, &error)) << error.toStdString();
  const QString dir = qEnvironmentVariable("LODGE_SHOTS");
  if (!dir.isEmpty()) QFile::copy(pdf, dir + "/Check-out.pdf");
}

// A house with an open bill is not checked out; lodgedesk then opens the payment window on the
// house's bills, lodgehome only says why.
TEST_F(CheckoutWindow, AnUnpaidBillKeepsTheRecordOpenAndOnlyLodgedeskGoesToPayment) {
  // The bill is read but not paid, which is what blocks the check-out.
  testdata::Bill open;
  open.houseId = 7;
  open.houseCode = "1#101";
  testdata::addBill(conn(), open, {{"istrue", true}, {"rs", 5}, {"ls", 100}, {"df", 1000}, {"mq", 0}});
  QStringList paymentOpenedFor;
  // The replacement opener only notes the house code, so no payment window appears. It refers to a
  // local list and is therefore taken out again at the end of the test.
  SetPaymentWindowOpener([&paymentOpenedFor](const QString& houseCode) { paymentOpenedFor << houseCode; });
  // One row for each program: the houses the payment window should be opened for, and the function
  // code expected afterwards. Starting from 14, lodgedesk ends on 28 while lodgehome stays on 14.
  const struct {
    ProductKind product;
    QStringList payment;
    int functionAfter;
  } cases[] = {{ProductKind::Desk, {"1#101"}, 28}, {ProductKind::Home, {}, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    // The state is set anew in each pass, because the lodgedesk pass leaves another function code
    // behind.
    dm.state.Product = c.product;
    dm.state.CurHouseId = "7";
    dm.state.CurHouseCode = "1#101";
    dm.state.CurrentFunctionCode = 14;
    paymentOpenedFor.clear();
    // The message list is compared as a whole below, so messages of the previous pass must not
    // remain in it.
    dialogs.clear();
    TfrmSfTf window(dm);
    // The readings dialog comes up inside FormShow, so its handler has to be queued before that
    // call.
    dialogs.onModal([](QObject* form) {
      click(form, "btnOk");
      return qobject_cast<QDialog*>(form)->result();
    });
    ASSERT_TRUE(window.FormShow());
    click(&window, "BitBtn7");
    EXPECT_EQ(dialogs.messages(), QStringList{u("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!")});
    EXPECT_EQ(paymentOpenedFor, c.payment);
    EXPECT_EQ(dm.state.CurrentFunctionCode, c.functionAfter);
    // The refused record is still being inserted, so the operator can settle the bill and save
    // again; nothing has reached tf and the bill is still open.
    EXPECT_EQ(window.record().state(), db::Query::State::Insert);
    EXPECT_EQ(conn().scalar("select count(*) from tf").toInt(), 0);
    EXPECT_EQ(conn().scalar("select count(*) from cb where isover=false and istrue=true").toInt(), 1);
  }
  // Drops the opener that refers to this test's local list, so that a later test cannot call it.
  SetPaymentWindowOpener(nullptr);
}

}  // namespace

namespace {

TEST_F(CheckoutWindow, CheckoutRecordsAreCorrectedThroughTheWindow) {
  testdata::addCheckout(conn(), 7, "1#101", {{"dj_h", "Tfd0000012"}, {"tfdate", "2024-02-01"}, {"lxr", u("张三")},
                                              {"jzlx", u("月交租")}, {"yj", 500}, {"yj1", 500}, {"tfje", 500}});
  // The name in js_man marks this record as approved by someone other than the operator, which
  // locks it in the last part of the test.
  testdata::addCheckout(conn(), 8, "3#202", {{"dj_h", "Tfd0000013"}, {"lxr", u("李四")}, {"js_man", u("别人")}});
  dm.state.CurrentFunctionTitle = u("退房信息纠正");
  // Opened from the ledger on one document.
  dm.state.OpenByDocNo = true;
  TfrmSfTf1 window(dm);
  // Entered before the window is shown, so the first listing already holds just this one of the
  // two records; the refresh below has to keep that filter.
  child<QLineEdit>(&window, "edt_dh")->setText("Tfd0000012");
  window.show();
  auto* grid = child<QTableView>(&window, "grid");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  click(&window, "BitBtn5");
  EXPECT_EQ(grid->model()->rowCount(), 1);
  EXPECT_FALSE(child<QPushButton>(&window, "btnSave")->isEnabled());

  click(&window, "btnEdit");
  EXPECT_TRUE(child<QPushButton>(&window, "btnSave")->isEnabled());
  // The second deposit raises the deposit total and the refund alike, from 500 to 700, since this
  // record has nothing to deduct.
  type(&window, "edt_yj2", "200");
  EXPECT_EQ(child<QLabel>(&window, "lbl_tfje")->text(), "700.00");
  checkoutShot(&window, "checkout_records.png");
  click(&window, "btnSave");
  EXPECT_EQ(testdata::text(conn(), "select tfje from tf where dj_h='Tfd0000012'"), "700");
  EXPECT_EQ(testdata::text(conn(), "select yj from tf where dj_h='Tfd0000012'"), "700");

  // The reading dialog corrects readings only.
  dialogs.onModal([](QObject* form) {
    type(form, "edt_lskd", "130");
    type(form, "edt_lsyl1", "30");
    click(form, "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  click(&window, "BitBtn2");
  EXPECT_EQ(testdata::text(conn(), "select lskd from tf where dj_h='Tfd0000012'"), "130");
  // The new cold-water reading and usage are stored, but the refund stays at 700: this dialog does
  // not recompute any money.
  EXPECT_EQ(testdata::text(conn(), "select tfje from tf where dj_h='Tfd0000012'"), "700");
  EXPECT_EQ(conn().scalar(u("select count(*) from log1 where dz='修改退房水电刻度'")).toInt(), 1);

  // Another operator's approved record stays locked.
  dm.state.OpenByDocNo = false;
  child<QLineEdit>(&window, "edt_dh")->clear();
  // Searches by part of the house code: "3#" is found in 3#202 but not in 1#101, so one record is
  // left.
  child<QLineEdit>(&window, "edt_find")->setText("3#");
  click(&window, "BitBtn5");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  click(&window, "btnEdit");
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经审核，你没有权力操作数据!"));
  EXPECT_FALSE(child<QPushButton>(&window, "btnSave")->isEnabled());
}

}  // namespace

namespace {

// The records' grid: the operator's hidden columns, 收费日期 kept off, the chooser and the export
// of the list; the payment type from the 21 types and the payment way are corrected.
TEST_F(CheckoutWindow, CheckoutRecordsGridPiecesPaymentTypeAndWay) {
  // Added before the window is built so that 转账 can be picked there; its id is kept for the check
  // of the stored value at the end.
  const qlonglong transfer = testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("转账")}});
  testdata::addCheckout(conn(), 7, "1#101", {{"dj_h", "Tfd0000012"}, {"lxr", u("张三")}, {"jzlx", u("月交租")},
                                              {"sflx_type", 305001}});
  // The hidden column is stored for the operator, window and grid before the window is built,
  // which then has to apply it.
  gridchecks::hideForOperator(dm, "frmSfTf1", "grid", u("违约金"));
  TfrmSfTf1 window(dm);
  window.show();
  auto* grid = child<QTableView>(&window, "grid");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_FALSE(gridchecks::columnShown(grid, u("违约金")));
  EXPECT_FALSE(gridchecks::columnShown(grid, u("收费日期")));
  // A column that nothing hides, so the two checks above cannot pass merely because no column is
  // shown.
  EXPECT_TRUE(gridchecks::columnShown(grid, u("应收租金")));
  gridchecks::expectColumnChooser(dialogs, window, grid, "N6");
  dm.state.RightExport = false;
  click(&window, "btnExcel");
  EXPECT_EQ(dialogs.lastMessage(), u("没有导出权力！"));
  window.findChild<QAction*>("N2")->trigger();
  // One refusal from the button and one from the menu action: both ways to export check the right.
  EXPECT_EQ(dialogs.messages().count(u("没有导出权力！")), 2);

  auto* cycle = child<QComboBox>(&window, "cmb_jzlx");
  EXPECT_EQ(cycle->count(), 21);
  EXPECT_EQ(cycle->currentText(), u("月交租"));
  EXPECT_EQ(child<QComboBox>(&window, "cmb_sflx_type")->currentText(), u("现金"));
  click(&window, "btnEdit");
  cycle->setCurrentText(u("十一月交租"));
  child<QComboBox>(&window, "cmb_sflx_type")->setCurrentText(u("转账"));
  click(&window, "btnSave");
  // The payment type is stored as its text, the payment way as the id of its baseinfo row.
  EXPECT_EQ(testdata::text(conn(), "select jzlx from tf where dj_h='Tfd0000012'"), u("十一月交租"));
  EXPECT_EQ(testdata::text(conn(), "select sflx_type from tf where dj_h='Tfd0000012'"), QString::number(transfer));
}

TEST_F(CheckoutWindow, TheHouseWindowMovesTheTenancyToAVacantHouse) {
  testdata::House h;
  h.id = 8;
  h.building = "1";
  h.room = "102";
  testdata::addHouse(conn(), h);
  // The final readings of the last check-out from house 8. The move takes them as the new stay's
  // starting readings, so the 70 for cold water reappears in the dialog and in the stay.
  testdata::addCheckout(conn(), 8, "1#102", {{"rskd", 7}, {"lskd", 70}, {"dbkd", 700}, {"mqkd", 7}});
  QString pick = "7";
  // Replaces the house selection window by setting the current house directly. It reads pick by
  // reference, so the handler below can change the answer between two clicks.
  SetHousePicker([this, &pick] {
    dm.state.CurHouseId = pick;
    dm.state.CurHouseCode = pick == "7" ? "1#101" : "1#102";
  });
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  dialogs.onModal([this, &pick](QObject* form) {
    EXPECT_EQ(qobject_cast<QWidget*>(form)->windowTitle(), u("平行换房处理"));
    EXPECT_EQ(child<QLineEdit>(form, "edt_lxr")->text(), u("张三"));
    EXPECT_EQ(child<QLineEdit>(form, "edt_yskye")->text(), "20.00");
    click(form, "SpeedButton5");  // the let house itself is refused
    EXPECT_EQ(dialogs.lastMessage(), u("该房间已经有人住，请选择其他房间！"));
    pick = "8";
    click(form, "SpeedButton5");
    EXPECT_EQ(child<QLineEdit>(form, "edt_new_code")->text(), "1#102");
    EXPECT_EQ(child<QLineEdit>(form, "edt_ls")->text(), "70");
    type(form, "edt_memo", u("搬到隔壁"));
    checkoutShot(qobject_cast<QWidget*>(form), "room_change.png");
    click(form, "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  click(&houses, "btnRoomChange");
  // Removes the picker, which refers to this test's local variable.
  SetHousePicker({});
  EXPECT_EQ(testdata::text(conn(), "select fw_id from client_into where istrue=true"), "8");
  EXPECT_EQ(testdata::text(conn(), "select ls from client_into where istrue=true"), "70");
  EXPECT_EQ(testdata::text(conn(), "select yskye from baseinfo where id=8"), "20");
  EXPECT_EQ(testdata::text(conn(), "select expand10 from baseinfo where id=7"), "False");
  // The stay's deposit 500 and the 100 its extra fee took move with it.
  EXPECT_EQ(testdata::text(conn(), "select tfje from tf where fw_id=7"), "600");
  EXPECT_EQ(testdata::text(conn(), "select sbyj from client_into where istrue=true"), "600");
}

}  // namespace

namespace {

// Works through ChangeTenantOfHouse and EditTenantOfHouse directly, without the house window. The
// stay keeps its id 31 throughout; only the client it points to and the copied name, phone and
// identity number change.
TEST_F(CheckoutWindow, ANewTenantIsTypedInAndTakesOverTheStay) {
  dialogs.onModal([this](QObject* form) {
    EXPECT_EQ(qobject_cast<QWidget*>(form)->windowTitle(), u("请输入新的租户资料"));
    // The refused save leaves the dialog open, so the same handler can go on filling it in.
    click(form, "btnSave");  // nothing typed yet
    EXPECT_EQ(dialogs.lastMessage(), u("客户名称不能为空!"));
    type(form, "edt_name", u("赵六"));
    // Digits 7 to 14, 19900517, are the birthday, and the 17th digit, 2, is even, which stands for
    // a woman. The window fills both boxes from the number.
    type(form, "edt_expand2", "110101199005170024");  // a woman born on 1990-05-17
    EXPECT_EQ(child<QLineEdit>(form, "edt_expand9")->text(), "1990-05-17");
    EXPECT_EQ(child<QComboBox>(form, "cbSex")->currentText(), u("女"));
    type(form, "edt_expand4", "13900000001");
    checkoutShot(qobject_cast<QWidget*>(form), "new_tenant.png");
    click(form, "btnSave");
    return qobject_cast<QDialog*>(form)->result();
  });
  ChangeTenantOfHouse(dm, "7", "1#101");
  db::Query stay(&conn());
  stay.open("select * from client_into where id=31");
  EXPECT_EQ(stay.asString("zkhname"), u("赵六"));
  EXPECT_EQ(stay.asString("lxdh"), "13900000001");
  EXPECT_EQ(stay.asString("sfzh"), "110101199005170024");
  // Sex and birthday are kept on the client's own row, reached through the stay's kh_id.
  EXPECT_EQ(testdata::text(conn(), "select expand1 from baseinfo where id=" + stay.asString("kh_id")), u("女"));
  EXPECT_EQ(testdata::text(conn(), "select expand9 from baseinfo where id=" + stay.asString("kh_id")), "1990-05-17");

  // The edit of the (new) tenant reaches the stay too, and is refused without the data right.
  dm.state.RightDataOperation = false;
  dialogs.onModal([](QObject* form) {
    type(form, "edt_expand4", "13911112222");
    click(form, "btnSave");
    // The save was refused and the dialog is still open, so it has to be closed explicitly.
    click(form, "btnClose");
    return qobject_cast<QDialog*>(form)->result();
  });
  EditTenantOfHouse(dm, "1#101");
  EXPECT_EQ(dialogs.lastMessage(), u("你没数据操作权力，不能操作数据！"));
  EXPECT_EQ(testdata::text(conn(), "select lxdh from client_into where id=31"), "13900000001");
  dm.state.RightDataOperation = true;
  // The same edit with the right restored, showing that only the missing right stopped it and that
  // the new phone number is copied to the stay.
  dialogs.onModal([](QObject* form) {
    type(form, "edt_expand4", "13911112222");
    click(form, "btnSave");
    return qobject_cast<QDialog*>(form)->result();
  });
  EditTenantOfHouse(dm, "1#101");
  EXPECT_EQ(testdata::text(conn(), "select lxdh from client_into where id=31"), "13911112222");
}

}  // namespace
