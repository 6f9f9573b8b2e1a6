// lodgehome's paid-bill correction, extra-fee register and entry, and parking-fee records, each
// opened through the main window's dispatcher (the parking fees by the ledger's drill-down) and
// worked through their controls; the receipts they print.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "common/engine/form_codes.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/fees/ubfy_ui.h"
#include "common/billing/payment/usf1_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/windows/ubfy_cw_ui.h"
#include "lodgehome/windows/usel_fw_cw_ui.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;
using testsupport::child;
using testsupport::click;
using testsupport::type;

// Reads the titles from the model in column order, so a column hidden in the view would be listed
// too.
QStringList headers(QTableView* grid) {
  QStringList out;
  for (int c = 0; c < grid->model()->columnCount(); ++c) out << grid->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

// The page of the preview a print opened, kept as a PDF in LODGE_SCREENSHOTS when it is set.
ui::ScriptedDialogs::FormHandler keepPrint(QString* page, const char* pdf) {
  // The handler runs later, when the print opens its preview. It keeps only the pointer to page,
  // so the caller's string must live until that window has closed.
  return [page, pdf](QObject* f) {
    auto* preview = qobject_cast<report::TFrmPreView*>(f);
    EXPECT_NE(preview, nullptr);
    // Returns after the failed check, so a wrong window is reported and not dereferenced.
    if (!preview) return 0;
    *page = preview->report().pageText(0);
    const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
    QString error;
    if (!dir.isEmpty()) {
      EXPECT_TRUE(report::exportPdf(preview->report(), dir + "/" + pdf, &error)) << error.toStdString();
    }
    return 0;
  };
}

// House 7 "A#101" of office 一处, let to 张三, balance 120 owed, rent paid to 2025-06-01; parking
// space 51 "A#1". Today is 2025-05-18.
struct HomeFeeWindows : ::testing::Test {
  // The members are declared in the order they depend on each other: the shell refers to dm and
  // ctr and so comes last.
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;
  Tclass_ctr_form ctr;
  std::unique_ptr<home::HomeShell> shell;

  void SetUp() override {
    // The clock is set before any window exists, because windows and receipts take today's date
    // from it.
    Clock::setFixed(QDateTime(QDate(2025, 5, 18), QTime(10, 0)));
    ASSERT_TRUE(report::installDefaultTemplates());
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    testdata::House h;
    h.id = 7;
    h.state = testdata::HouseState::Let;
    h.balance = 120;
    h.rentPaidTo = QDate(2025, 6, 1);
    testdata::addHouse(*file, h, {{"expand30", u("一处")}});
    testdata::insertRow(*file, "fw_cw", {{"id", 51}, {"code", "A#1"}, {"zkhname", u("张三")}, {"expand10", true}});
    dm = std::make_unique<THomeDM>();
    dm->AttachConnection(std::move(file));
    // The house and the parking space are already in the file when the startup datasets are
    // opened.
    ASSERT_TRUE(dm->OpenStartupDatasets());
    // Operator, rights and product are set directly in place of a login. The tests change
    // OperatorName later to act as a second person.
    dm->state.Product = ProductKind::Home;
    dm->state.OperatorName = u("王五");
    dm->state.RightDataOperation = true;
    dm->state.RightReview = true;
    dm->state.RightExport = true;
    // A reference, so the names go straight into dm's settings. They are set before the shell is
    // built.
    Settings& names = dm->settings;
    names.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
    names.FeeNameTv = u("电视费");
    names.FeeNameOther = u("卫生费");
    names.CustomFeeNames = {u("网费"), u("管理费"), u("费用3"), u("费用4"), u("费用5"), u("费用6")};
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
  }
  void TearDown() override {
    // The shell goes first, while dm and ctr still exist. The clock is put back because it is
    // global and would stay fixed for the tests that follow.
    shell.reset();
    Clock::reset();
  }
  // The connection was moved into dm, so the tests reach the database through it.
  db::Connection& c() { return *dm->connection(); }
  QString q(const QString& sql) { return testdata::text(c(), sql); }

  // The next modal window, which must be the parking-fee records: shown and handed to use.
  void onFeeWindow(bool* opened, const std::function<void(TfrmBfy_cw*)>& use) {
    // The handler outlives this call, so use is copied into it and opened is passed as a pointer.
    // The flag lets the caller notice a window that never came, whose checks would otherwise be
    // skipped silently.
    dialogs.onModal([opened, use](QObject* f) {
      auto* w = dynamic_cast<TfrmBfy_cw*>(f);
      EXPECT_NE(w, nullptr);
      if (!w) return 0;
      *opened = true;
      w->show();
      use(w);
      return 0;
    });
  }
  // The space picker of a new fee answered with its first space.
  void pickSpaceWhenAsked() {
    // Must be queued before the button that opens the picker is clicked, since that click returns
    // only after the picker has been answered.
    dialogs.onModal([](QObject* p) {
      auto* picker = dynamic_cast<TfrmSel_fw_cw*>(p);
      EXPECT_NE(picker, nullptr);
      if (picker) {
        picker->show();
        picker->Pick();
      }
      return 0;
    });
  }
};

TEST_F(HomeFeeWindows, PaidBillIsCorrectedByIdAsPlainEditingAndDeletedWithoutTouchingTheHouse) {
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = "A#101";
  b.month = "202505";
  b.paid = 500;
  b.closed = true;
  // Two bills of the same house are stored. Only the first one's id is kept, so the window has to
  // show one row out of two, and one must remain after the deletion.
  const qlonglong id = testdata::addBill(c(), b, {{"yskye", 30}, {"ysje", 530}, {"cldate", QDate(2025, 5, 2)}});
  b.month = "202504";
  testdata::addBill(c(), b);
  // Read beforehand and compared at the end, to show that deleting the bill leaves the house's
  // paid-to date as it was.
  const QString paidTo = q("select zjyxq from baseinfo where id=7");

  // Set before the form is opened, as this state tells it to look up a document number and not a
  // range of dates.
  dm->state.OpenByDocNo = true;
  dm->state.CurrentFunctionCode = 112;
  bool opened = false;
  dialogs.onModal([&](QObject* f) {
    auto* w = dynamic_cast<TfrmSf1*>(f);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    opened = true;
    // Setting the number is enough to run the lookup; the grid is checked directly afterwards
    // without a query click.
    w->edt_dh->setText(QString::number(id));  // as the ledger's drill-down does
    auto* grid = child<QTableView>(w, "grid");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(headers(grid).mid(0, 4), QStringList({u("抄表月份"), u("房号"), u("单号"), u("内部编码")}));
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QString::number(id));
    // isHidden() is true only for a widget hidden on its own account. Checking isVisible() would
    // also pass if merely the parent window were not shown.
    for (const char* hidden : {"BitBtn1", "BitBtn16", "BitBtn24"}) EXPECT_TRUE(child<QPushButton>(w, hidden)->isHidden()) << hidden;

    // 500 paid becomes 480: the words follow, the balance stays.
    click(w, "btnEdit");
    type(w, "edt_ssje", "480");
    type(w, "edt_lxdh", "13900000000");
    type(w, "edt_dsf", "15");
    // Lowering the received amount from 500 to 480 must not recalculate the balance of 30 or the
    // 530 due: here the fields are edited one by one.
    EXPECT_EQ(child<QLineEdit>(w, "edt_yskye")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(w, "edt_ysje")->text(), "530");
    testsupport::screenshot(w, "home_paid_bill_correction");
    click(w, "btnSave");
    // The second field is 480 in words, rewritten together with the amount.
    EXPECT_EQ(testdata::rowText(c(), "select ssje,dxze,yskye,ysje,dsf,lxdh from cb where id=" + QString::number(id)),
              u("480/肆佰捌拾元整/30/530/15/13900000000"));

    // Reviewed by 王五, the bill is locked for 赵六 until 王五 cancels the review.
    click(w, "N2");
    // The window stays open while the operator changes, so the right to edit has to be judged at
    // each click and not when the window opens.
    dm->state.OperatorName = u("赵六");
    click(w, "btnEdit");
    click(w, "btnDel");
    // Edit and delete are each refused with the same text, hence the last two messages. Save stays
    // disabled because editing never began.
    EXPECT_EQ(dialogs.messages().mid(dialogs.messages().size() - 2),
              QStringList({u("该数据已经审核，你没有权力操作数据!"), u("该数据已经审核，你没有权力操作数据!")}));
    EXPECT_FALSE(child<QPushButton>(w, "btnSave")->isEnabled());
    dm->state.OperatorName = u("王五");
    click(w, "N4");
    dm->state.OperatorName = u("赵六");
    // The answer is queued before the click, since the deletion asks for confirmation. With the
    // review cancelled, 赵六 may now delete.
    dialogs.answerYes();
    click(w, "btnDel");
    EXPECT_TRUE(dialogs.shown().back().text.contains(u("手工纠正"))) << dialogs.shown().back().text.toStdString();
    return 0;
  });
  ctr.OpenForm(112, u("收费数据纠正"));
  ASSERT_TRUE(opened);
  // Only April's bill is left. The house keeps its paid-to date, and neither the correction nor
  // the deletion writes to log1.
  EXPECT_EQ(q("select count(*) from cb"), "1");
  EXPECT_EQ(q("select zjyxq from baseinfo where id=7"), paidTo);
  EXPECT_EQ(q("select count(*) from log1"), "0");
}

TEST_F(HomeFeeWindows, ExtraFeeIsTakenAtTheHouseAndCorrectedInTheRegisterByItsId) {
  // The entry form takes the house from this state, so it has to be filled before the form opens.
  dm->state.CurHouseId = "7";
  dm->state.CurHouseCode = "A#101";
  dm->state.CurHouseBranch = u("一处");
  dm->state.CurHouseBalance = "120";
  QString receipt;
  dialogs.onModal([&](QObject* f) {
    auto* entry = dynamic_cast<TfrmBfy1*>(f);
    EXPECT_NE(entry, nullptr);
    if (!entry) return 0;
    entry->show();
    EXPECT_EQ(entry->findChild<QLineEdit*>("yj1"), nullptr);  // one deposit
    EXPECT_EQ(entry->findChild<QLineEdit*>("dj_h"), nullptr);  // no document number
    // The form starts from the 120 the house already owes. A deposit of 500 raises the amount to
    // 620, and paying 600 of that leaves a balance of 20.
    EXPECT_EQ(child<QLineEdit>(entry, "hj")->text(), "120");
    type(entry, "yj", "500");
    EXPECT_EQ(child<QLineEdit>(entry, "hj")->text(), "620");
    type(entry, "hj", "600");
    EXPECT_EQ(child<QLineEdit>(entry, "yskye")->text(), "20");
    testsupport::screenshot(entry, "home_extra_fee_entry");
    click(entry, "btnSave");
    return 0;
  });
  // Queued second, for the receipt that saving opens from inside the entry window. The handlers
  // are used in the order they were added.
  dialogs.onModal(keepPrint(&receipt, "home_bfy.pdf"));
  ctr.OpenForm(formcode::kExtraFeeEntry, u("中途补交费用"));
  const QString id = q("select id from bfy");
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "20");
  // The receipt must show the amount paid, 600 in words, and not the 620 that was due. The texts
  // checked after these belong on no receipt of this kind.
  for (const QString& expected : {u("单号：") + id, u("管理处："), u("押金："), u("陆佰元整"), QString("A#101"), bill::kHomeFooter})
    EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString() << "\n" << receipt.toStdString();
  for (const QString& absent : {u("门卡押金"), u("合同号"), u("楼栋号")})
    EXPECT_FALSE(receipt.contains(absent)) << absent.toStdString();

  // The ledger's drill-down a month later: the fee by its id, whatever the dates.
  Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(9, 0)));
  // The fee is dated 18 May, a month before the new today, so it can be found only by its id.
  dm->state.OpenByDocNo = true;
  dialogs.onModal([&](QObject* f) {
    auto* records = dynamic_cast<TfrmBfy*>(f);
    EXPECT_NE(records, nullptr);
    if (!records) return 0;
    records->edt_dh->setText(id);
    records->show();
    auto* grid = child<QTableView>(records, "cxGrid1");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(headers(grid).mid(0, 4), QStringList({u("收费日期"), u("管理处"), u("单号"), u("房号")}));
    EXPECT_TRUE(headers(grid).contains(u("押金")));
    EXPECT_FALSE(headers(grid).contains(u("门卡押金")));
    EXPECT_TRUE(child<QLabel>(records, "lblNote")->text().contains(u("【房屋信息强行变更】")));
    // A correction of an amount moves the house by the change of the fee's balance (300 more
    // owed); deleting the fee takes back all it moved.
    click(records, "btnEdit");
    // Adding 300 of rent moves the house from 20 to 320. The fee has then changed the balance by
    // -100 + 300 = 200 in all, and deleting it takes those 200 back: 320 - 200 = 120, the balance
    // at the start.
    type(records, "fwzj", "300");
    click(records, "btnSave");
    EXPECT_EQ(q("select yskye from baseinfo where id=7"), "320");
    testsupport::screenshot(records, "home_extra_fee_records");
    dialogs.answerYes();
    click(records, "btnDel");
    return 0;
  });
  ctr.OpenForm(formcode::kExtraFeeRecords, u("中途补交费用"));
  EXPECT_EQ(q("select count(*) from bfy"), "0");
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "120");
  // The entry and the correction are logged in log1; the deletion adds no line there.
  EXPECT_EQ(testdata::column(c(), "select dz from log1 order by id", "dz"), QStringList({u("新增"), u("修改")}));
}

TEST_F(HomeFeeWindows, TheLedgersParkingFeeOpensItsRecordWhereFeesAreTakenAndPrinted) {
  // Receipts 5 and 15 of earlier in May; the drill-down on 5 lists 5 alone.
  testdata::insertRow(c(), "cw_sf", {{"id", 5}, {"cw_code", "A#1"}, {"zkhname", u("张三")}, {"hj", 150}, {"expand9", QDate(2025, 5, 3)}});
  // The number 15 contains a 5, so a lookup that matched part of the number would list both
  // receipts.
  testdata::insertRow(c(), "cw_sf", {{"id", 15}, {"cw_code", "A#1"}, {"zkhname", u("张三")}, {"hj", 150}, {"expand9", QDate(2025, 5, 4)}});
  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  ledger.dtStart->setDate(QDate(2025, 5, 1));
  ledger.dtEnd->setDate(QDate(2025, 5, 31));
  // Fills the ledger for the dates set above. The row to drill into can be searched only after
  // this.
  ledger.BitBtn22Click();
  auto* lines = ledger.findChild<QTableView*>();
  int line = -1;
  // Finds the row by its document number, so the test does not depend on how the ledger sorts its
  // lines. If there is none, line stays -1 and the check below stops the test.
  for (int r = 0; r < ledger.Bill().recordCount(); ++r)
    if (db::displayText(ledger.Bill().valueAt(r, ledger.Bill().fieldIndex("dh"))) == "5") line = r;
  ASSERT_GE(line, 0);
  // The drill-down works on the current row, so it is selected before ToolButton5Click is called.
  lines->setCurrentIndex(lines->model()->index(line, 0));

  QString receipt;
  bool opened = false;
  onFeeWindow(&opened, [&](TfrmBfy_cw* w) {
    auto* grid = child<QTableView>(w, "cxGrid1");
    // The window's own start date is today, 18 May, yet the receipt of 3 May is listed: the number
    // overrides the date range.
    EXPECT_EQ(w->dtStart->date(), QDate(2025, 5, 18));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "5");

    // A new fee: the space from the picker, the amount, the save and the receipt.
    click(w, "btnAdd");
    EXPECT_FALSE(child<QPushButton>(w, "btnAdd")->isEnabled());
    // Queued just before the click that needs it. The code and tenant checked next come from the
    // picked space.
    pickSpaceWhenAsked();
    click(w, "SpeedButton1");
    EXPECT_EQ(w->edtSpace->text(), "A#1");
    EXPECT_EQ(w->edtTenant->text(), u("张三"));
    type(w, "hj", "200");
    type(w, "memo", u("五月车位费"));
    click(w, "btnSave");
    EXPECT_TRUE(child<QPushButton>(w, "btnAdd")->isEnabled());
    // Receipt 5 with 150 and the new fee of 200 make 350. Receipt 15 is still not among them.
    EXPECT_EQ(child<QLabel>(w, "lblFooter")->text(), u("记录数：2    实收金额合计：350.00"));
    // Reviewed, the fee is locked for every other operator until the review is cancelled.
    click(w, "N2");
    EXPECT_FALSE(w->edtReviewer->text().isEmpty());
    dm->state.OperatorName = u("赵六");
    click(w, "btnEdit");
    EXPECT_EQ(dialogs.lastMessage(), u("该数据已经审核，你没有权力操作数据!"));
    // While a fee is being added btnAdd is disabled, so finding it enabled shows that the refused
    // edit did not start.
    EXPECT_TRUE(child<QPushButton>(w, "btnAdd")->isEnabled());
    dm->state.OperatorName = u("王五");
    click(w, "N5");
    // Cancelling must clear the reviewer. The field may be null or empty text, and the query
    // treats both as no reviewer.
    EXPECT_EQ(q("select count(*) from cw_sf where iif(isnull(js_man),'',js_man)<>''"), "0");
    testsupport::screenshot(w, "home_parking_fees");
    dialogs.onModal(keepPrint(&receipt, "home_cwf.pdf"));
    click(w, "BitBtn1");

    dialogs.answerYes();
    // The new fee is still the current one, so it is the one deleted. Receipts 5 and 15 must both
    // be left at the end.
    click(w, "btnDel");
  });
  ledger.ToolButton5Click();
  ASSERT_TRUE(opened);
  // Checked after the window has closed, so a confirmation that was never asked for does not pass
  // unnoticed.
  EXPECT_TRUE(dialogs.allAnswersUsed());
  // The receipt was printed before the deletion. It carries the 200 in words and the date of the
  // fixed clock.
  for (const QString& expected :
       {QString("A#1"), u("张三"), u("贰佰元整"), u("五月车位费"), QString("2025-05-18"), bill::kHomeFooter})
    EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString() << "\n" << receipt.toStdString();
  EXPECT_EQ(testdata::column(c(), "select id from cw_sf order by id", "id"), QStringList({"5", "15"}));
  EXPECT_EQ(testdata::rowText(c(), "select gn,dz,fw_code from log1"), u("车位费用管理/新增/A#1"));
}

// An amount box that holds no number ("1O0" with the letter O) stops the save, names the box and
// stores nothing; once it holds a number the same save goes through.
TEST_F(HomeFeeWindows, AnAmountThatIsNoNumberIsNeverSavedAsZero) {
  dm->state.CurHouseId = "7";
  dm->state.CurHouseCode = "A#101";
  dm->state.CurHouseBranch = u("一处");
  dm->state.CurHouseBalance = "120";
  dialogs.onModal([&](QObject* f) {
    auto* entry = dynamic_cast<TfrmBfy1*>(f);
    EXPECT_NE(entry, nullptr);
    if (!entry) return 0;
    entry->show();
    // A valid rent beside the bad deposit: the save must refuse the whole entry and not store the
    // part that can be read.
    type(entry, "fwzj", "500");
    type(entry, "yj", u("1O00"));
    click(entry, "btnSave");
    EXPECT_EQ(dialogs.lastMessage(), u("押金输入不正确,请输入数值型!"));
    // Both the fee and the house's balance are checked, because saving writes to both.
    EXPECT_EQ(q("select count(*) from bfy"), "0");
    EXPECT_EQ(q("select yskye from baseinfo where id=7"), "120");
    // Typed but never left: taken as leaving the box would.
    child<QLineEdit>(entry, "yj")->setText("1000");
    // Added only now, because the refused save opens no receipt and the second one does.
    dialogs.onModal([](QObject*) { return 0; });  // the receipt
    click(entry, "btnSave");
    return 0;
  });
  ctr.OpenForm(formcode::kExtraFeeEntry, u("中途补交费用"));
  // 120 owed + 1000 deposit + 500 rent = 1620, taken in full, so a balance of 0 remains.
  EXPECT_EQ(testdata::rowText(c(), "select yj,fwzj,hj,yskye from bfy"), "1000/500/1620/0");

  bool opened = false;
  // The parking-fee window must follow the same rule: the message names its own amount box, and no
  // row is written.
  onFeeWindow(&opened, [&](TfrmBfy_cw* w) {
    click(w, "btnAdd");
    pickSpaceWhenAsked();
    click(w, "SpeedButton1");
    type(w, "hj", u("1O0"));
    click(w, "btnSave");
    EXPECT_EQ(dialogs.lastMessage(), u("实收金额输入不正确,请输入数值型!"));
    EXPECT_EQ(q("select count(*) from cw_sf"), "0");
    EXPECT_TRUE(child<QPushButton>(w, "btnSave")->isEnabled());  // still editing, nothing lost
    // Only the amount is typed again. The space picked before the refused save must still be there
    // for this one to succeed.
    type(w, "hj", "100");
    click(w, "btnSave");
  });
  ctr.OpenForm(formcode::kParkingFeeRecords, u("车位费用管理"));
  ASSERT_TRUE(opened);
  // The amount and its wording are stored together, both from the corrected entry.
  EXPECT_EQ(testdata::rowText(c(), "select hj,dxze from cw_sf"), u("100/壹佰元整"));
}

}  // namespace
