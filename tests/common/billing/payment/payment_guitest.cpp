#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "bill_rows.h"
#include "billing_support.h"
#include "grid_checks.h"
#include "support/window_support.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/u_mx_tp_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/bills/u_kd_ui.h"
#include "common/billing/payment/usf1_ui.h"
#include "common/shell/ctr_form.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/engine/doorcard.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "platform/core/paths.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/printing.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"
#include "platform/devices/camera.h"
#include "platform/devices/jpeg.h"
#include "platform/devices/simulated_card_reader.h"
#include "platform/ui/cell_colours.h"
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>

using namespace billrows;

namespace {

class PaymentWindow : public BillingDm {
 protected:
  PaymentWindow() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionCode = 28;
    dm.state.CurrentFunctionTitle = u("租户交钱");
    billId = payableBill(conn(), 1060, {{"fwcode", "N-101"}, {"lsfy", 30}, {"ydfy", 30}, {"fwzj_new", 1000}});
    testdata::Bill other;
    other.houseId = 8;
    other.houseCode = QStringLiteral("2#201");
    testdata::addBill(conn(), other, {{"istrue", true}, {"fwcode", "N-201"}});
  }
  template <class W>
  static W* child(QObject* form, const char* name) {
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void typeAndLeave(QObject* form, const char* name, const QString& text) {
    QLineEdit* e = child<QLineEdit>(form, name);
    e->setText(text);
    Q_EMIT e->editingFinished();
  }
  static void click(QObject* form, const char* name) { child<QPushButton>(form, name)->click(); }
  QString billValue(const char* column) {
    return conn().scalar(QStringLiteral("select %1 from cb where id=%2").arg(column).arg(billId)).toString();
  }

  qlonglong billId = 0;
  db::Query bills;
};

TEST_F(PaymentWindow, CorrectsAndPaysABillThroughTheWidgets) {
  TfrmSf window(dm, bills);
  EXPECT_EQ(window.grid->model()->rowCount(), 2);
  typeAndLeave(&window, "edtFh", "1#1");
  click(&window, "BitBtn5");
  ASSERT_EQ(window.grid->model()->rowCount(), 1);
  EXPECT_FALSE(window.gbCharge->isEnabled());

  // Edit: every charge edit recomputes at once; the payment type recomputes the rent.
  click(&window, "btnEdit");
  EXPECT_TRUE(window.gbCharge->isEnabled());
  EXPECT_FALSE(window.BitBtn7->isEnabled());
  typeAndLeave(&window, "edt_lsfy", "50");
  EXPECT_EQ(child<QLabel>(&window, "lblZj")->text(), QString("1080.00"));
  typeAndLeave(&window, "edt_znj", "");  // an empty box becomes 0
  EXPECT_EQ(child<QLineEdit>(&window, "edt_znj")->text(), QString("0"));
  typeAndLeave(&window, "edt_dsf", "abc");
  EXPECT_EQ(dialogs.messages().last(), u("输入不正确,请输入数值型!"));
  typeAndLeave(&window, "edt_dsf", "20");
  EXPECT_EQ(child<QLabel>(&window, "lblZj")->text(), QString("1100.00"));
  // The house's TV fee of 20 a month goes with the months the new type charges.
  update(conn(), "baseinfo", 7, "expand13", 20);
  window.RzDBComboBox1->setCurrentText(u("季度交租"));
  window.RzDBComboBox1Exit();
  EXPECT_EQ(child<QLineEdit>(&window, "edt_fwzj")->text(), QString("3000"));
  EXPECT_EQ(child<QLineEdit>(&window, "edt_dsf")->text(), QString("60"));
  EXPECT_EQ(child<QLabel>(&window, "lblZj")->text(), QString("3140.00"));
  window.RzDBComboBox1->setCurrentText(u("月交租"));
  window.RzDBComboBox1Exit();
  click(&window, "btnSave");
  EXPECT_FALSE(window.gbCharge->isEnabled());
  EXPECT_EQ(Money::fromText(billValue("ysje")), Money::fromYuan(1100));
  EXPECT_EQ(billValue("dxze"), u("壹仟壹佰元整"));
  EXPECT_EQ(conn().scalar("select dz from log1").toString(), u("修改"));

  // "收费": the cashier takes 1000 of 1100 in the first way of paying, preselected; the bill
  // leaves the list.
  const qlonglong cash = testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("现金")}});
  testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("转账")}});
  dialogs.onModal([](QObject* form) {
    auto* cashier = dynamic_cast<TfrmSf_sub*>(form);
    EXPECT_NE(cashier, nullptr);
    if (!cashier) return 0;
    EXPECT_EQ(cashier->windowTitle(), u("财务收费"));
    EXPECT_EQ(cashier->Due(), Money::fromYuan(1100));
    EXPECT_EQ(child<QLineEdit>(form, "edtCldate")->text(), QString("2024-05-18"));
    EXPECT_EQ(child<QComboBox>(form, "cbSflx")->currentText(), u("现金"));
    child<QLineEdit>(form, "RzDBEdit26")->setText("1000");  // confirmed without leaving the box
    click(form, "btnOk");
    return static_cast<int>(cashier->result());
  });
  click(&window, "BitBtn7");
  EXPECT_EQ(billValue("isover"), QString("true"));
  EXPECT_EQ(Money::fromText(billValue("yskye")), Money::fromYuan(100));
  EXPECT_EQ(billValue("dxze"), u("壹仟元整"));
  EXPECT_EQ(billValue("sflx_type").toLongLong(), cash);
  EXPECT_EQ(Money::fromText(conn().scalar("select yskye from baseinfo where id=7").toString()), Money::fromYuan(100));
  EXPECT_EQ(window.grid->model()->rowCount(), 0);
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

// A change of payment type moves the bill's paid-until date to the engine's date, whatever the
// settlement day: days 1 to 9 come from the engine unpadded.
TEST_F(PaymentWindow, APaymentTypeChangeMovesThePaidUntilDateForEverySettlementDay) {
  struct Case {
    ProductKind product;
    const char* from;
    const char* to;
    int settleDay;
    QDate billDate, paidUntil, expected;
  };
  const Case cases[] = {
      {ProductKind::Desk, "季度交租", "月交租", 5, QDate(2013, 11, 30), QDate(2014, 2, 9), QDate(2013, 12, 5)},
      {ProductKind::Home, "季度交租", "月交租", 5, QDate(2013, 11, 30), QDate(2014, 2, 9), QDate(2013, 12, 5)},
      {ProductKind::Desk, "月交租", "季度交租", 9, QDate(2024, 5, 10), QDate(2024, 6, 9), QDate(2024, 8, 9)},
      {ProductKind::Home, "月交租", "双月交租", 1, QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 3, 1)},
      {ProductKind::Desk, "季度交租", "月交租", 20, QDate(2024, 5, 10), QDate(2024, 8, 20), QDate(2024, 5, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " day " + std::to_string(c.settleDay));
    dm.state.Product = c.product;
    conn().execute(QStringLiteral("update cb set jzlx='%1',jfdate=%2,cbdatetime='%3',zjyxq='%4' where id=%5")
                       .arg(u(c.from))
                       .arg(c.settleDay)
                       .arg(c.billDate.toString(Qt::ISODate), c.paidUntil.toString(Qt::ISODate))
                       .arg(billId));
    // The bill was read where the house was paid to: its rent begins there.
    testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq", c.billDate}});
    TfrmSf window(dm, bills);
    typeAndLeave(&window, "edtFh", "1#1");
    click(&window, "BitBtn5");
    click(&window, "btnEdit");
    window.RzDBComboBox1->setCurrentText(u(c.to));
    Q_EMIT window.RzDBComboBox1->lineEdit()->editingFinished();
    EXPECT_EQ(bills.asDate("zjyxq"), c.expected);
    if (window.edtZjyxq) EXPECT_EQ(window.edtZjyxq->text(), c.expected.toString(Qt::ISODate));  // lodgehome shows it
    click(&window, "btnSave");
    EXPECT_EQ(billValue("zjyxq"), c.expected.toString(Qt::ISODate));
  }
}

// A type change that would reach into the month of a later bill of the stay is refused with its
// message, and the bill keeps its type, rent and date.
TEST_F(PaymentWindow, ATypeChangeIntoALaterBillsMonthIsRefused) {
  payableBill(conn(), 1000, {{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"cbdatetime", "2024-06-20"}});
  TfrmSf window(dm, bills);
  typeAndLeave(&window, "edtFh", "1#101");
  click(&window, "BitBtn5");
  ASSERT_TRUE(bills.locate("id", billId));
  click(&window, "btnEdit");
  window.RzDBComboBox1->setCurrentText(u("季度交租"));
  Q_EMIT window.RzDBComboBox1->lineEdit()->editingFinished();
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_EQ(dialogs.messages().last(),
            u("该房号202406月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的交租方式！"));
  EXPECT_EQ(bills.asString("jzlx"), u("月交租"));
  EXPECT_EQ(bills.asDate("zjyxq"), QDate(2024, 6, 20));
  EXPECT_EQ(bills.asMoney("fwzj"), Money::fromYuan(1000));
}

// The open bills' grid: the operator's hidden columns and the column chooser, the footer sums,
// the rent period in yellow and an overdue bill in the alert colour, the rent-step panel.
TEST_F(PaymentWindow, GridFooterColoursChooserAndRentStepPanel) {
  dm.settings.UseRentIncrease = "1";
  gridchecks::hideForOperator(dm, "frmSf", "grid", u("联系电话"));
  conn().execute("update cb set zjyxq_ys='2024-05-17', dz_month1=1, dz_day1=12, dz_newzj=1200 where id=" +
                 QString::number(billId));
  TfrmSf window(dm, bills);
  window.show();
  ASSERT_EQ(window.grid->model()->rowCount(), 2);
  EXPECT_FALSE(gridchecks::columnShown(window.grid, u("联系电话")));
  EXPECT_TRUE(gridchecks::columnShown(window.grid, u("房租")));
  gridchecks::expectColumnChooser(dialogs, window, window.grid, "N1");

  // The footer: the count and the sums of the listed bills.
  const QString footer = child<QLabel>(&window, "lblFooter")->text();
  auto sum = [&](const char* column) {
    return Money::fromVariant(conn().scalar(QStringLiteral("select sum(%1) from cb where isover=false").arg(column)))
        .toText();
  };
  for (const QString& part : {u("记录数：2"), u("应收金额：") + sum("ysje"), u("房租：") + sum("fwzj"),
                              u("冷水费用：") + sum("lsfy"), u("电表费用：") + sum("ydfy"), u("滞纳金：") + sum("znj")})
    EXPECT_TRUE(footer.contains(part)) << part.toStdString() << " in " << footer.toStdString();
  EXPECT_TRUE(footer.contains(u("应收金额：1")));  // not empty: 1060 and more
  // On a screen 1024 wide the sixteen sums wrap between items, never inside one.
  window.resize(1024, 700);
  QApplication::processEvents();
  EXPECT_EQ(testsupport::brokenFooterRows(child<QLabel>(&window, "lblFooter")), QStringList());
  // The page by client sums its columns the same way.
  window.pages->setCurrentIndex(1);
  const QString byClient = child<QLabel>(&window, "lblFooter")->text();
  EXPECT_TRUE(byClient.contains(u("应收金额：") + sum("ysje"))) << byClient.toStdString();
  EXPECT_TRUE(byClient.contains(u("冷水费用：") + sum("lsfy"))) << byClient.toStdString();
  window.pages->setCurrentIndex(0);

  // Colours: the rent period yellow, the overdue bill's other cells pink, the other bill plain.
  auto* colours = dynamic_cast<ui::CellColourDelegate*>(window.grid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  auto colour = [&](int row, const QString& caption) {
    for (int c = 0; c < window.grid->model()->columnCount(); ++c)
      if (window.grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
        return colours->colourOf(window.grid->model()->index(row, c));
    return QColor();
  };
  int overdue = -1;
  for (int r = 0; r < 2; ++r)
    if (window.grid->model()->index(r, 2).data().toString() == QString("1#101")) overdue = r;
  ASSERT_GE(overdue, 0);
  EXPECT_EQ(colour(overdue, u("收租开始日期")), QColor(0xFF, 0xFF, 0x80));
  EXPECT_EQ(colour(overdue, u("房号")), QColor(0xF1, 0xC9, 0xD5));
  EXPECT_FALSE(colour(1 - overdue, u("房号")).isValid());

  EXPECT_TRUE(child<QWidget>(&window, "lblStep")->isVisible());
  window.grid->selectRow(overdue);
  const QString step = child<QLabel>(&window, "lblStep")->text();
  EXPECT_TRUE(step.contains(u("递增前月/天：1/12"))) << step.toStdString();
  EXPECT_TRUE(step.contains(u("/1200"))) << step.toStdString();
}

// A row stored with costs finer than the fen totals its costs as shown: two costs of 4.005 show
// 4.01 each and make 8.02, the sum of what the window shows.
TEST_F(PaymentWindow, AMeterCostFinerThanTheFenCountsAsShown) {
  conn().execute("update cb set rsfy=4.005, lsfy=4.005, ydfy=0 where id=" + QString::number(billId));
  TfrmSf window(dm, bills);
  typeAndLeave(&window, "edtFh", "1#101");
  click(&window, "BitBtn5");
  click(&window, "btnEdit");
  QLineEdit* hot = child<QLineEdit>(&window, "edt_rsfy");
  EXPECT_EQ(hot->text(), QString("4.01"));
  typeAndLeave(&window, "edt_rsfy", hot->text());
  EXPECT_EQ(child<QLabel>(&window, "lblZj")->text(), QString("1008.02"));
  typeAndLeave(&window, "edt_rsfy", "5");  // a typed cost counts as typed
  EXPECT_EQ(child<QLabel>(&window, "lblZj")->text(), QString("1009.01"));
  click(&window, "btnCancel");
}

TEST_F(PaymentWindow, RefusalsAndCardSearch) {
  TfrmSf window(dm, bills);
  // A reading locked by another operator can be neither edited nor have its periods changed.
  conn().execute("update cb set cb_jsr='李四'");
  click(&window, "btnRefresh");
  window.grid->selectRow(0);
  click(&window, "btnEdit");
  EXPECT_EQ(dialogs.messages().last(), u("该数据已经加锁，你没有权力操作数据!"));
  click(&window, "BitBtn16");
  EXPECT_EQ(dialogs.messages().last(), u("该数据已经加锁，你没有权力操作数据!"));
  click(&window, "btnDel");
  EXPECT_EQ(dialogs.messages().last(), u("该抄表数据已经加锁，你没有权力删除数据!"));
  EXPECT_FALSE(window.gbCharge->isEnabled());

  dm.state.RightDataOperation = false;
  click(&window, "BitBtn7");
  EXPECT_EQ(dialogs.messages().last(), u("你没数据操作权力，不能操作数据！"));
  EXPECT_EQ(billValue("isover"), QString("false"));

  // The door card of house 2#201 lists its open bills.
  conn().execute("update cb set fwcode='201' where fw_code='2#201'");
  devices::SimulatedCardReader reader;
  ASSERT_TRUE(reader.holdCard("0A1B2C3D"));
  IssueDoorCard("201", reader);
  window.setCardReader(&reader);
  click(&window, "BitBtn15");
  EXPECT_EQ(child<QLineEdit>(&window, "edtBm")->text(), QString("201"));
  ASSERT_EQ(window.grid->model()->rowCount(), 1);
  EXPECT_EQ(bills.asString("fw_code"), QString("2#201"));
}

TEST_F(PaymentWindow, PaidBillsReviewLockAndDeleteWithRollBack) {
  conn().execute("update cb set isover=true, ssje=1000, yskye=60, js_man='李四' where id=" + QString::number(billId));
  conn().execute("update baseinfo set yskye=60 where id=7");
  TfrmSf1 window(dm, bills);
  ASSERT_EQ(window.grid->model()->rowCount(), 1);  // May 2024, the month of today

  // Approved by another operator: no edit, no readings, no periods, no delete.
  for (const char* command : {"btnEdit", "BitBtn1", "BitBtn16", "btnDel"}) {
    dialogs.clear();
    click(&window, command);
    EXPECT_EQ(dialogs.messages(), QStringList(u("该数据已经审核，你没有权力操作数据!"))) << command;
  }
  EXPECT_FALSE(window.gbCharge->isEnabled());

  // Its approver corrects a fee: the balance follows, the amount paid stays.
  dm.state.OperatorName = u("李四");
  click(&window, "btnEdit");
  ASSERT_TRUE(window.gbCharge->isEnabled());
  typeAndLeave(&window, "edt_lsfy", "70");
  // A mistyped paid-up-to date is refused, not stored as none.
  const QString paidTo = billValue("zjyxq");
  child<QLineEdit>(&window, "edt_zjyxq")->setText("2024-13-40");
  dialogs.clear();
  click(&window, "btnSave");
  EXPECT_EQ(dialogs.messages(), QStringList(u("日期输入不正确，请按 yyyy-mm-dd 输入！")));
  EXPECT_TRUE(window.gbCharge->isEnabled());
  EXPECT_EQ(billValue("zjyxq"), paidTo);
  child<QLineEdit>(&window, "edt_zjyxq")->setText(paidTo);
  click(&window, "btnSave");
  EXPECT_EQ(Money::fromText(billValue("ysje")), Money::fromYuan(1100));
  EXPECT_EQ(Money::fromText(billValue("yskye")), Money::fromYuan(100));
  EXPECT_EQ(Money::fromText(billValue("ssje")), Money::fromYuan(1000));
  // The house's balance moves by the bill's change, 60 to 100, with the correction's audit row.
  EXPECT_EQ(Money::fromText(conn().scalar("select yskye from baseinfo where id=7").toString()), Money::fromYuan(100));
  EXPECT_EQ(conn().scalar("select dz from log1 order by id desc").toString(), u("修改"));

  // Deleting the latest paid bill rolls the house back to its reading date, with an audit row.
  conn().execute("update baseinfo set zjyxq='2024-06-20' where id=7");
  dialogs.answerYes();
  click(&window, "btnDel");
  EXPECT_EQ(conn().scalar("select count(*) from cb where id=" + QString::number(billId)).toInt(), 0);
  EXPECT_EQ(conn().scalar("select zjyxq from baseinfo where id=7").toString(), QString("2024-05-20"));
  EXPECT_EQ(conn().scalar("select dz from log1 order by id desc").toString(), u("删除"));
  EXPECT_EQ(window.grid->model()->rowCount(), 0);
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

// The paid bills' grid: hidden columns and the chooser, the count, the colours, the payment way
// by name; the payment way and the contract number are corrected in the edit box.
TEST_F(PaymentWindow, PaidBillsGridPiecesAndPaymentWayAndContractEdits) {
  const qlonglong cash = testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("现金")}});
  const qlonglong transfer = testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("转账")}});
  conn().execute(QStringLiteral("update cb set isover=true, ssje=1060, hth='HT-1', sflx_type=%1 where id=%2")
                     .arg(cash)
                     .arg(billId));
  testdata::Bill old;
  old.houseId = 7;
  old.houseCode = QStringLiteral("1#101");
  old.month = QStringLiteral("202405");
  old.closed = true;
  testdata::addBill(conn(), old, {{"istrue", false}});
  gridchecks::hideForOperator(dm, "frmSf1", "grid", u("联系电话"));
  TfrmSf1 window(dm, bills);
  window.show();
  ASSERT_EQ(window.grid->model()->rowCount(), 2);
  EXPECT_FALSE(gridchecks::columnShown(window.grid, u("联系电话")));
  gridchecks::expectColumnChooser(dialogs, window, window.grid, "N6");
  EXPECT_EQ(child<QLabel>(&window, "lblFooter")->text(), u("记录数：2"));

  auto* cells = dynamic_cast<ui::CellColourDelegate*>(window.grid->itemDelegate());
  ASSERT_NE(cells, nullptr);
  auto column = [&](const QString& caption) {
    for (int c = 0; c < window.grid->model()->columnCount(); ++c)
      if (window.grid->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
    return -1;
  };
  const int current = bills.asInt("id") == billId ? bills.recNo() : 1 - bills.recNo();
  const QAbstractItemModel* m = window.grid->model();
  EXPECT_EQ(cells->textOf(m->index(current, column(u("收费方式")))), u("现金"));
  EXPECT_EQ(cells->colourOf(m->index(current, column(u("收租结束日期")))), QColor(0xFF, 0xFF, 0x80));
  EXPECT_FALSE(cells->colourOf(m->index(current, column(u("房号")))).isValid());
  EXPECT_EQ(cells->colourOf(m->index(1 - current, column(u("房号")))), QColor(0xC0, 0xDC, 0xC0));

  window.grid->selectRow(current);
  click(&window, "btnEdit");
  EXPECT_EQ(child<QComboBox>(&window, "cmb_sflx_type")->currentText(), u("现金"));
  EXPECT_EQ(child<QLineEdit>(&window, "edt_hth")->text(), QString("HT-1"));
  child<QComboBox>(&window, "cmb_sflx_type")->setCurrentText(u("转账"));
  child<QLineEdit>(&window, "edt_hth")->setText("HT-2");
  click(&window, "btnSave");
  EXPECT_EQ(billValue("sflx_type").toLongLong(), transfer);
  EXPECT_EQ(billValue("hth"), QString("HT-2"));
}

TEST_F(PaymentWindow, DocumentPictureTakenSavedAndShown) {
  // Seconds come before minutes in the name.
  EXPECT_EQ(DocumentPicturePath("Sfd0000012", QDateTime(QDate(2026, 12, 10), QTime(14, 5, 30))),
            QString("image_dj/Sfd0000012_20261210143005.jpg"));
  devices::setCameraFactory([] { return std::make_unique<devices::SimulatedCamera>(true); });

  // Closed without saving: no path.
  dm.state.PhotoPath = "old";
  {
    Tfrm_mx_tp camera(dm);
    camera.setProperty("DocNo", "Sfd0000005");
    camera.show();
    EXPECT_TRUE(dm.state.PhotoPath.isEmpty());
    click(&camera, "BitBtn1");
    click(&camera, "BitBtn4");
  }
  EXPECT_TRUE(dm.state.PhotoPath.isEmpty());
  EXPECT_FALSE(QDir(paths::installFile("image_dj")).exists() &&
               !QDir(paths::installFile("image_dj")).entryList(QDir::Files).isEmpty());

  // Without the data right nothing is saved; with it the picture lands in image_dj (made when missing).
  Tfrm_mx_tp camera(dm);
  camera.DocNo = "Sfd0000005";
  camera.show();
  click(&camera, "BitBtn1");
  dm.state.RightDataOperation = false;
  click(&camera, "BitBtn3");
  EXPECT_EQ(dialogs.messages().last(), u("你没数据操作权力，不能操作数据！"));
  EXPECT_TRUE(dm.state.PhotoPath.isEmpty());
  dm.state.RightDataOperation = true;
  click(&camera, "BitBtn3");
  EXPECT_EQ(dm.state.PhotoPath, DocumentPicturePath("Sfd0000005", Clock::now()));
  QFile file(paths::installFile(dm.state.PhotoPath));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(devices::DecodeJpeg(file.readAll()).isNull());

  Tfrm_dj_tp viewer;
  viewer.setProperty("PicturePath", dm.state.PhotoPath);
  EXPECT_TRUE(viewer.FormShow());
  EXPECT_FALSE(viewer.picture->pixmap().isNull());
  viewer.PicturePath = "image_dj/missing.jpg";
  EXPECT_FALSE(viewer.FormShow());
  devices::setCameraFactory(nullptr);
}

// The four bill prints laid out over a real-looking bill and written as PDF.
TEST_F(PaymentWindow, BillPrintsRenderToPdf) {
  report::installDefaultTemplates();
  conn().execute("update baseinfo set expand20='朝南带阳台', expand1='35' where id=7");
  conn().execute(
      "update cb set lxdh='13800000000', cb_update='2024-05-21', up_cbdatetime='2024-04-21', dsf=20, swf=15, "
      "field1=10, rsfy=36, rs=8, uprs=5, ls=130, upls=120, df=1200, upydl=1100, lsfy=30, ydfy=60, up_yskye=50, "
      "zj=1221, ysje=1221, ssje=1200, yskye=21, dxze='壹仟贰佰元整', oprman_sf='王五', cldate='2024-05-18', "
      "jfdate1=20 where id=" + QString::number(billId));
  dm.settings.SpecialPrint2 = "1a";
  struct Case {
    const char* templateName;
    QString sql;
    const char* memo;  // the fee capitals' box, if any
    std::vector<const char*> expected;
  };
  QString byId;
  dm.BuildSql(24, QString::number(billId), QString(), true, byId);
  const Case cases[] = {
      {"bill.frf", byId, nullptr, {"Sfd0000005", "1#101", "张三", "1221"}},
      {"bill_1.frf", byId, "Memo_ts2", {"Sfd0000005", "1#101", "壹"}},
      {"bill_kh.frf", bill::ClientBillPrintSql("202405", u("张三"), u("王五"), Clock::now()), nullptr, {"张三", "1221"}},
      {"bill3.frf", bill::PaidBillPrintSql(billId, u("王五"), Clock::now()), nullptr,
       {"Sfd0000005", "1#101", "张三", "1200", "壹仟贰佰元整"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    db::Query rows(&conn());
    rows.open(c.sql);
    ASSERT_EQ(rows.recordCount(), 1);
    report::PrintJob job;
    job.templateName = c.templateName;
    job.noticeDialog = false;
    if (c.memo) job.memos.insert(c.memo, bill::SelectedFeesInCapitals(rows, dm.settings.SpecialPrint2));
    QString error;
    const auto prepared = report::prepareJob(job, report::QueryRowSource(rows), report::printEnvironment(), &error);
    ASSERT_TRUE(prepared) << error.toStdString();
    const QString page = prepared->pageText(0);
    for (const char* e : c.expected) EXPECT_TRUE(page.contains(QString::fromUtf8(e))) << e << "\n" << page.toStdString();
    const QString pdf = install.file(QString::fromLatin1(c.templateName) + QStringLiteral(".pdf"));
    ASSERT_TRUE(report::exportPdf(*prepared, pdf, &error)) << error.toStdString();
    EXPECT_GT(QFile(pdf).size(), 1000);
    testsupport::KeepReportSample(pdf);
  }
}

// A bill printed before it is paid shows nothing received (the open bill keeps its amount
// received equal to the amount due); once paid it shows what was received. lodgehome, which has no
// shared meters, prints its bills without their lines and keeps every other box.
TEST_F(PaymentWindow, AnOpenBillPrintsNothingReceivedAndLodgehomeHasNoSharedMeterLines) {
  conn().execute("update cb set zj=1221, ysje=1221, ssje=1221, up_yskye=50 where id=" + QString::number(billId));
  QString sql;
  dm.BuildSql(24, QString::number(billId), QString(), true, sql);
  const auto texts = [](const report::ReportTemplate& t) {
    QStringList out;
    for (const report::Band& b : t.bands)
      for (const report::ReportObject& o : b.objects) out << o.text;
    return out;
  };
  const auto receivedBox = [](const report::PreparedReport& r) {
    for (const report::PlacedObject& o : r.pages.value(0).objects)
      if (o.object->text == QLatin1String("[ssje]")) return o.text;
    return QStringLiteral("no box");
  };
  const QStringList sharedMeters = {u("分摊水费："), "[ft_sf]", u("分摊电费："), "[ft_df]"};
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    const bool home = product == ProductKind::Home;
    SCOPED_TRACE(home ? "lodgehome" : "lodgedesk");
    const QString variant = home ? report::kHomeTemplates : QString();
    for (const char* name : {"bill.frf", "bill2.frf", "bill3.frf"}) {
      SCOPED_TRACE(name);
      QString error;
      const auto own = report::parseTemplate(report::defaultTemplate(QString::fromLatin1(name), variant), &error);
      const auto desk = report::parseTemplate(report::defaultTemplate(QString::fromLatin1(name)), &error);
      ASSERT_TRUE(own && desk) << error.toStdString();
      QStringList expected = texts(*desk);
      if (home)
        for (const QString& line : sharedMeters) expected.removeOne(line);
      QStringList shown = texts(*own);
      shown.sort();
      expected.sort();
      EXPECT_EQ(shown, expected);
    }
    QString error;
    const auto bill = report::parseTemplate(report::defaultTemplate(QStringLiteral("bill.frf"), variant), &error);
    ASSERT_TRUE(bill) << error.toStdString();
    for (const bool paid : {false, true}) {
      conn().execute(QStringLiteral("update cb set isover=%1 where id=%2").arg(paid ? "true" : "false").arg(billId));
      db::Query rows(&conn());
      rows.open(sql);
      ASSERT_EQ(rows.recordCount(), 1);
      const report::PreparedReport prepared = report::prepare(*bill, *bill::BillPrintRows(rows, product));
      EXPECT_EQ(receivedBox(prepared), paid ? QStringLiteral("1221.00") : QStringLiteral("0.00")) << paid;
      EXPECT_TRUE(prepared.pageText(0).contains(QStringLiteral("1221.00")));  // the amount due stays
      if (paid || !home) continue;
      const QString pdf = install.file(QStringLiteral("unpaid-bill.pdf"));
      ASSERT_TRUE(report::exportPdf(prepared, pdf, &error)) << error.toStdString();
      testsupport::KeepReportSample(pdf);
    }
  }
}

// The client slip of the tenant page prints its bills as they stand: an unpaid bill (200 brought
// in) has received nothing and still owes its whole amount, on its line and on the total line.
TEST_F(PaymentWindow, TheClientSlipShowsNothingReceivedOnAnUnpaidBill) {
  report::installDefaultTemplates();
  conn().execute("delete from cb where id<>" + QString::number(billId));
  conn().execute("update cb set zj=1306, ysje=1306, ssje=1306, yskye=0, up_yskye=200, isover=false where id=" +
                 QString::number(billId));
  TfrmSf window(dm, bills);
  window.pages->setCurrentIndex(1);
  ASSERT_EQ(window.gridKh->model()->rowCount(), 1);
  QHash<QString, QString> boxes;
  QString page;
  dialogs.onModal([&](QObject* f) {
    if (auto* preview = qobject_cast<report::TFrmPreView*>(f)) {
      for (const report::PlacedObject& o : preview->report().pages.value(0).objects) boxes[o.object->text] = o.text;
      page = preview->report().pageText(0);
    }
    return 0;
  });
  click(&window, "BitBtn14");
  ASSERT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.contains(u("客户收费单"))) << page.toStdString();
  // box: what it prints
  const std::pair<const char*, const char*> expected[] = {
      {"[ysje]", "1306.00"}, {"[SUM(ysje)]", "1306.00"}, {"[ssje]", "0.00"},
      {"[SUM(ssje)]", "0.00"}, {"[yskye]", "1306.00"}, {"[SUM(yskye)]", "1306.00"}};
  for (const auto& [box, text] : expected) EXPECT_EQ(boxes.value(QString::fromLatin1(box)), QString::fromLatin1(text)) << box;
}

// The payment notice of a settled May bill (house paid to 20 June, reminder 5 days) names the day
// to pay by in both programs.
TEST_F(PaymentWindow, ThePaymentNoticeNamesTheDayToPayBy) {
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    const bool home = product == ProductKind::Home;
    SCOPED_TRACE(home ? "lodgehome" : "lodgedesk");
    conn().execute("delete from cb");
    dm.state.Product = product;
    const bill::SettleStart s = bill::StartSettle(dm, bills, "7");
    ASSERT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
    const char* meters[] = {"rs", "ls", "df", "mq"};
    const double readings[] = {6, 110, 1100, 1};
    for (int m = 0; m < 4; ++m) bills.setValue(meters[m], readings[m]);
    const bill::SettleResult r = bill::FinishSettle(dm, bills, "7", s.month);
    ASSERT_TRUE(r.posted) << r.message.toStdString();

    db::Query q;
    batch::OpenPrintDataset(conn(), q, {r.billId}, dm.state.OperatorName, product);
    ASSERT_EQ(q.recordCount(), 1);
    QString error;
    const auto notice = report::parseTemplate(
        report::defaultTemplate(QStringLiteral("bill2.frf"), home ? report::kHomeTemplates : QString()), &error);
    ASSERT_TRUE(notice) << error.toStdString();
    const report::PreparedReport prepared = report::prepare(*notice, *bill::BillPrintRows(q, product));
    const QString page = prepared.pageText(0);
    for (const char* expected : {"应收日期：", "请于2024-06-15前到管理处缴清费用"})
      EXPECT_TRUE(page.contains(u(expected))) << expected << "\n" << page.toStdString();
    if (!home) continue;
    const QString pdf = install.file(QStringLiteral("home-notice.pdf"));
    ASSERT_TRUE(report::exportPdf(prepared, pdf, &error)) << error.toStdString();
    testsupport::KeepReportSample(pdf);
  }
}

// "结算租金水电及收费" of the house window makes the bill and opens the payment window on it.
TEST_F(PaymentWindow, SettlingOpensThePaymentWindowOnTheNewBill) {
  conn().execute("delete from cb");
  Tclass_ctr_form dispatcher;
  InstallPaymentWindows(dispatcher, dm);
  dialogs.onModal([](QObject* form) {
    auto* entry = dynamic_cast<Tfrm_kd*>(form);
    EXPECT_NE(entry, nullptr);
    if (!entry) return 0;
    for (auto [name, value] : {std::pair{"edt_rs", "6"}, {"edt_ls", "110"}, {"edt_df", "1100"}, {"edt_mq", "1"}})
      child<QLineEdit>(form, name)->setText(value);
    click(form, "btnOk");
    return static_cast<int>(entry->result());
  });
  QString shownHouse;
  int shownBills = -1;
  dialogs.onModal([&](QObject* form) {
    auto* payment = dynamic_cast<TfrmSf*>(form);
    EXPECT_NE(payment, nullptr);
    if (!payment) return 0;
    shownHouse = payment->edtFh->text();
    shownBills = payment->grid->model()->rowCount();
    return 0;
  });
  SettleHouseCharges(dm, "7");
  SetPaymentWindowOpener(nullptr);
  EXPECT_EQ(shownHouse, QString("1#101"));
  EXPECT_EQ(shownBills, 1);
  EXPECT_EQ(conn().scalar("select count(*) from cb where isover=false").toInt(), 1);
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

}  // namespace
