/*
 * Drives the billing windows as an operator would, through widgets found by object name, and
 * checks the outcome in the messages and modal windows caught by the fixture's dialogs object, in
 * the rows of the test database and in the text of prepared pages. A test seeds houses, bills or
 * fees, sets the rights and the current house in dm.state, then creates and shows a window and
 * clicks. Answers and modal handlers must be set before the click that needs them. Printing is
 * also tested below the windows, from the query through the prepared report to the exported PDF.
 */
#include <gtest/gtest.h>

#include "grid_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>

#include "batch_fixture.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/fees/upl_dy_ui.h"
#include "common/billing/fees/upl_sf_ui.h"
#include "common/billing/fees/u_pljs_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/fees/ubfy_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "platform/report/preview_ui.h"
#include <QComboBox>
#include <QDateEdit>
#include "platform/report/default_templates.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"

using namespace batchtest;

namespace {

// Returns -1 when the file can't be opened, a value no page count can equal. The pattern counts
// page objects in the raw bytes: "/Type /Page" matches, while the lookahead passes over "/Type
// /Pages", the tree node above them. Latin-1 maps each byte to one character, so binary streams
// between the objects do no harm.
int pdfPageCount(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  return int(QString::fromLatin1(f.readAll()).count(page));
}

// LODGE_SCREENSHOTS keeps pictures of the windows and pages for a look at them.
void keepShot(QWidget& w, const char* name) {
  // With the variable unset or empty nothing is written, so an ordinary run leaves no pictures
  // behind.
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

class BatchWindows : public BatchDm {
 public:
  // n let houses "A#1..." each with an open bill of 800 read from the meters; the bill ids.
  QList<qlonglong> bills(int n) {
    // The ids come back in house order, so ids[i] is the bill of A#(i+1): ids[48] belongs to A#49.
    // The inserts share one transaction, committed before a window reads the bills.
    QList<qlonglong> ids;
    db::Transaction t(conn());
    for (int i = 1; i <= n; ++i) ids << bill(house(QString::number(i)), 800);
    t.commit();
    return ids;
  }
  template <class W>
  static W* child(QWidget& form, const char* name) {
    // The search covers the whole tree below the form, so a test holds only while the object names
    // stay as they are. A missing widget is reported by its name.
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void click(QWidget& form, const char* name) { child<QPushButton>(form, name)->click(); }
  // Ticks the grid's rows by clicking their tick cells' check state.
  static void tick(QWidget& form, std::initializer_list<int> rows) {
    // The tick column is taken to be the grid's last one. Rows are positions counted from 0, so
    // row 48 is A#49 while the list is unfiltered.
    QTableView* grid = child<QTableView>(form, "cxGrid1");
    QAbstractItemModel* m = grid->model();
    for (int row : rows) m->setData(m->index(row, m->columnCount() - 1), Qt::Checked, Qt::CheckStateRole);
  }
  qlonglong open() { return count("select count(*) from cb where isover=false"); }
};

// Both windows share one data module and one database, so a tick kept anywhere but in its own
// window would show up in the other one.
TEST_F(BatchWindows, ChargingActsOnlyOnWhatThisWindowTicked) {
  const QList<qlonglong> ids = bills(200);
  TfrmPl_sf mine(dm), theirs(dm);
  mine.show();
  theirs.show();
  EXPECT_EQ(child<QTableView>(mine, "cxGrid1")->model()->rowCount(), 200);
  // The other operator ticks A#49 and A#50; this one ticks A#1..A#3 and then every house whose
  // code holds "A#1" through the filter.
  tick(theirs, {48, 49});
  tick(mine, {0, 1, 2});
  child<QLineEdit>(mine, "edtCode")->setText("A#1");
  click(mine, "BitBtn1");  // 选择全部: A#1, A#10..A#19, A#100..A#199
  // The filter matches 1 + 10 + 100 = 111 houses. A#1 was ticked before and counts once, while A#2
  // and A#3 stay ticked although they don't match the filter: 111 + 2 = 113.
  EXPECT_EQ(mine.Selection().count(), 113);
  child<QLineEdit>(mine, "edtCode")->clear();
  click(mine, "BitBtn5");
  keepShot(mine, "batch_charge_window.png");

  // Without the data right, or answering No, nothing is charged and the ticks stay.
  dm.state.RightDataOperation = false;
  click(mine, "BitBtn2");
  EXPECT_EQ(dialogs.messages(), QStringList({u("你没数据操作权力，不能操作数据！")}));
  dm.state.RightDataOperation = true;
  dialogs.answerNo();
  click(mine, "BitBtn2");
  EXPECT_EQ(open(), 200);
  EXPECT_EQ(mine.Selection().count(), 113);
  // Empties the record of messages, so that the size check after the charge sees the closing
  // summary alone.
  dialogs.clear();

  dialogs.answerYes();
  click(mine, "BitBtn2");
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages()[0].contains(u("共收费 113 张单据"))) << dialogs.messages()[0].toStdString();
  // 200 - 113 = 87 bills stay open, among them A#49 and A#50 of the other window.
  EXPECT_EQ(open(), 87);
  EXPECT_EQ(child<QProgressBar>(mine, "ProgressBar1")->value(), 113);
  // The charged bills left the list; the other window's ticks are still its own and open.
  EXPECT_EQ(child<QTableView>(mine, "cxGrid1")->model()->rowCount(), 87);
  EXPECT_EQ(mine.Selection().count(), 0);
  EXPECT_EQ(theirs.Selection().ids(), QList<qlonglong>({ids[48], ids[49]}));
  EXPECT_EQ(count(QStringLiteral("select count(*) from cb where isover=false and id in (%1,%2)").arg(ids[48]).arg(ids[49])), 2);
  // Neither window's ticks went into the isqdtf column of the bills, which operators would share
  // through the database.
  EXPECT_EQ(count("select count(*) from cb where isqdtf=true"), 0);
}

TEST_F(BatchWindows, BillsPrintOnePerPageIntoOnePdf) {
  ASSERT_TRUE(report::installDefaultTemplates());
  // Of the bills of A#1 to A#5, ids[1] and ids[3] drop out below, which leaves A#1, A#3 and A#5
  // for three pages.
  const QList<qlonglong> ids = bills(5);
  // Not printed: a bill without a meter reading, and one of a house without a current tenancy.
  testdata::updateRow(conn(), "cb", ids[1], {{"iscb", false}});
  conn().execute("update client_into set istrue=false where fw_id=" +
                 text("select fw_id from cb where id=" + QString::number(ids[3])));
  // Bills and notices are two layouts over the same dataset. The query is opened anew for each, so
  // the second pass doesn't start from a cursor the first one moved.
  for (const bool notices : {false, true}) {
    SCOPED_TRACE(notices ? "notices" : "bills");
    db::Query q;
    batch::OpenPrintDataset(conn(), q, ids, dm.state.OperatorName);
    ASSERT_EQ(q.recordCount(), 3);
    report::SimplePrintEnvironment env;
    QString error;
    const auto prepared = report::prepareJob(batch::BatchPrintJob(notices), report::QueryRowSource(q), env, &error);
    ASSERT_TRUE(prepared) << error.toStdString();
    ASSERT_EQ(prepared->pageCount(), 3);
    // Looking for one house code on each page checks the order of the pages too, which follows the
    // order of the ids handed in.
    for (int page = 0; page < 3; ++page) {
      const QString code = QStringLiteral("A#%1").arg(QList<int>{1, 3, 5}[page]);
      EXPECT_TRUE(prepared->pageText(page).contains(code)) << page << prepared->pageText(page).toStdString();
    }
    const QString pdf = install.file(notices ? "notices.pdf" : "bills.pdf");
    ASSERT_TRUE(report::exportPdf(*prepared, pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 3);
    if (!qEnvironmentVariable("LODGE_SCREENSHOTS").isEmpty())
      QFile::copy(pdf, qEnvironmentVariable("LODGE_SCREENSHOTS") + "/" + QFileInfo(pdf).fileName());
  }

  // The print window with nothing ticked: the audit row first, then the message.
  TfrmPl_dysfd form(dm);
  form.show();
  click(form, "BitBtn2");
  EXPECT_EQ(dialogs.messages(), QStringList({u("没有数据打印")}));
  // The audit row is expected even though nothing was printed: it records that the command was
  // used, not that paper came out.
  EXPECT_EQ(rowText("select gn,dz,czr from log1"), u("批量打印收费单/打印/王五"));
}

TEST_F(BatchWindows, ExtraFeeVoucherShowsTheFeeAndItsCapitals) {
  ASSERT_TRUE(report::installDefaultTemplates());
  const qlonglong h = house("101", 150);
  // FillHouse takes the house from this state, so it has to be set before the entry is started.
  // With 150 brought in and an item of 500 the fee comes to 650, the 陆佰伍拾元整 looked for on the
  // page.
  dm.state.CurHouseId = QString::number(h);
  dm.state.CurHouseCode = "A#101";
  dm.state.CurHouseBalance = "150";
  db::Query row;
  extrafee::StartEntry(dm, row, Clock::now());
  extrafee::FillHouse(dm, row);
  row.setValue("yj", 500);
  extrafee::ItemChanged(row);
  ASSERT_TRUE(extrafee::Save(dm, row).posted);
  db::Query q(&conn());
  // The voucher is read back from the database by the row's id, so the page shows what was saved
  // and not what is still held in the entry row.
  q.open(extrafee::VoucherSql(row.asInt("id")));
  report::PrintJob job;
  job.templateName = "bfy.frf";
  job.noticeDialog = false;
  job.noticeMemo = false;
  report::SimplePrintEnvironment env;
  QString error;
  const auto prepared = report::prepareJob(job, report::QueryRowSource(q), env, &error);
  ASSERT_TRUE(prepared) << error.toStdString();
  ASSERT_EQ(prepared->pageCount(), 1);
  const QString page = prepared->pageText(0);
  for (const QString& expected : {QString("Bfd0000001"), QString("A#101"), u("张三"), u("陆佰伍拾元整")})
    EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (!dir.isEmpty()) {
    ASSERT_TRUE(report::exportPdf(*prepared, dir + "/bfy.pdf", &error));
  }
}

TEST_F(BatchWindows, ExtraFeeEntryTakesTheFeeThroughItsBoxesAndPrintsTheVoucher) {
  ASSERT_TRUE(report::installDefaultTemplates());
  const qlonglong h = house("101", 150);
  dm.state.CurHouseId = QString::number(h);
  dm.state.CurHouseCode = "A#101";
  dm.state.CurHouseBranch = u("一区");
  dm.state.CurHouseBalance = "150";
  dm.settings.DepositNames = {u("房屋押金"), u("门卡押金"), u("设备押金"), u("其他押金")};
  // The fee stores the id of this row and not its text, which is why the id is kept for the check
  // after saving.
  const qlonglong cash = testdata::insertRow(conn(), "baseinfo", {{"flag", 305}, {"code", u("现金")}});
  dm.dataset("cdsSflx")->open("select * from baseinfo where flag=305");
  TfrmBfy1 form(dm);
  form.show();
  QComboBox* payment = child<QComboBox>(form, "sflx_type");
  payment->setCurrentText(u("现金"));
  // Qt emits activated only for a choice made by the user. setCurrentText alone would change the
  // box without running the code that listens for the operator's choice.
  Q_EMIT payment->activated(payment->currentIndex());
  // setText doesn't emit editingFinished, so the signal is sent by hand to stand for leaving the
  // box. Without it the totals wouldn't be worked out again.
  const auto type = [&](const char* field, const QString& value) {
    QLineEdit* e = child<QLineEdit>(form, field);
    e->setText(value);
    Q_EMIT e->editingFinished();
  };
  // Before an item is typed the amount received equals the balance brought in. The items then add
  // up to 150 + 500 + 1000 + 0 = 1650, and typing 1600 over it leaves 50 in yskye.
  EXPECT_EQ(child<QLineEdit>(form, "hj")->text(), QString("150"));
  type("yj", "500");
  type("fwzj", "1000");
  type("znj", "");  // an emptied amount counts as 0
  EXPECT_EQ(child<QLineEdit>(form, "hj")->text(), QString("1650"));
  type("hj", "1600");
  EXPECT_EQ(child<QLineEdit>(form, "yskye")->text(), QString("50"));
  EXPECT_EQ(child<QLineEdit>(form, "znj")->text(), QString("0"));
  QString printed;
  // The handler runs while the modal window exists, so the page text is copied out there. Modal
  // windows of another type fail the cast and leave the text alone.
  dialogs.onModal([&printed](QObject* f) {
    if (auto* preview = qobject_cast<report::TFrmPreView*>(f)) printed = preview->report().pageText(0);
    return 0;
  });
  click(form, "btnSave");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(text("select yskye from baseinfo where id=" + QString::number(h)), QString("50"));
  EXPECT_EQ(text("select sflx_type from bfy"), QString::number(cash));
  for (const char* expected : {"Bfd0000001", "A#101", "壹仟陆佰元整", "房屋押金"})
    EXPECT_TRUE(printed.contains(u(expected))) << expected << "\n" << printed.toStdString();
  // The meter lines of the voucher are fees.
  EXPECT_TRUE(printed.contains(dm.settings.MeterNames[2] + u("费用："))) << printed.toStdString();

  // The register opened by number from the ledger lists that fee whatever its dates say.
  Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
  // Set before the register is created. With it the number in edt_dh decides what is listed,
  // although the clock now stands at 1 July.
  dm.state.OpenByDocNo = true;
  TfrmBfy records(dm);
  child<QLineEdit>(records, "edt_dh")->setText("Bfd0000001");
  records.show();
  QTableView* grid = child<QTableView>(records, "cxGrid1");
  EXPECT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(child<QLineEdit>(records, "hj")->text(), QString("1600"));
  // 收费方式 by its name.
  const QModelIndex way = grid->model()->index(0, 8);
  // Column 8 is a fixed position, so the header is checked first: if the columns are rearranged
  // the test stops being about the payment type and says so here.
  EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), u("收费方式"));
  auto* shown = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(way));
  ASSERT_NE(shown, nullptr);
  // The cell's own data needn't be the name. The delegate turns it into the text the operator
  // sees, so the text is asked of the delegate.
  EXPECT_EQ(shown->displayText(way.data(), QLocale()), u("现金"));
  keepShot(records, "extra_fee_records.png");
}

// A statement that fails behind a command of the register reaches the program's exception
// barrier: the message is shown, the window stays open and usable, and the row is as it was read.
TEST_F(BatchWindows, AFailingReviewLeavesTheRegisterOpenAndUsable) {
  const qlonglong h = house("101");
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", QDate(2024, 5, 18)}, {"dj_h", "Bfd0000001"}});
  dm.state.RightReview = true;
  dm.state.OpenByDocNo = true;
  TfrmBfy records(dm);
  child<QLineEdit>(records, "edt_dh")->setText("Bfd0000001");
  records.show();
  ASSERT_EQ(child<QTableView>(records, "cxGrid1")->model()->rowCount(), 1);
  conn().executeNative("create trigger refuse_review before update of js_man on bfy "
                       "begin select raise(abort, 'review refused'); end");
  auto* review = child<QPushButton>(records, "N2");
  // The click is queued so that it runs inside the event loop, where the program's barrier can
  // catch the exception. A direct click() would be called from the test itself. The loop below
  // ends at the first message, or after 50 rounds if none comes.
  QTimer::singleShot(0, review, &QPushButton::click);
  for (int i = 0; i < 50 && dialogs.messages().isEmpty(); ++i) QApplication::processEvents();
  EXPECT_EQ(dialogs.messages(), QStringList{u("操作未能完成：\nreview refused")});
  EXPECT_TRUE(records.isVisible());
  EXPECT_TRUE(review->isEnabled());
  EXPECT_EQ(text("select iif(isnull(js_man),'',js_man) from bfy"), QString());

  conn().executeNative("drop trigger refuse_review");
  // With the trigger gone the same window and the same row are used again, which shows that the
  // failed attempt left no edit hanging.
  review->click();
  EXPECT_EQ(dialogs.lastMessage(), u("审核成功！"));
  EXPECT_EQ(text("select js_man from bfy"), u("王五"));
}

// The extra fees' grid hides the operator's columns and offers the column chooser.
TEST_F(BatchWindows, ExtraFeeRegisterHiddenColumnsAndChooser) {
  // The column is hidden before the window is created, so the window finds the setting when it
  // builds its grid.
  gridchecks::hideForOperator(dm, "frmBfy", "cxGrid1", u("本次结余"));
  TfrmBfy records(dm);
  records.show();
  auto* grid = child<QTableView>(records, "cxGrid1");
  EXPECT_FALSE(gridchecks::columnShown(grid, u("本次结余")));
  EXPECT_TRUE(gridchecks::columnShown(grid, u("实收金额")));
  gridchecks::expectColumnChooser(dialogs, records, grid, "N7");
}

TEST_F(BatchWindows, HouseWindowCommandHandsOverTheLetHouseWithItsBalanceOfNow) {
  // The let house is inserted first and the list is ordered by id, so row 0 is the let house and
  // row 1 the vacant one.
  const qlonglong let = house("101", 30);
  testdata::House vacant;
  vacant.room = "102";
  testdata::addHouse(conn(), vacant);
  db::Query houses(&conn());
  houses.open("select * from baseinfo where flag=4 order by id");
  dm.state.RightExtraFees = true;
  houses.moveTo(1);
  OpenExtraFeeOfHouse(dm, houses);
  EXPECT_EQ(dialogs.messages(), QStringList({u("A#102房号还没出租，不能补交费用，请核对！")}));

  houses.moveTo(0);
  conn().execute("update baseinfo set yskye=45 where id=" + QString::number(let));  // moved since the list was read
  QString shownBalance;
  // The entry window is shown inside the handler so that its boxes are filled before the balance
  // is read. The list still holds 30, so a 45 in the box can only come from a fresh read of the
  // house.
  dialogs.onModal([&](QObject* f) {
    if (auto* entry = dynamic_cast<TfrmBfy1*>(f)) {
      entry->show();
      shownBalance = entry->findChild<QLineEdit*>("up_yskye")->text();
    }
    return 0;
  });
  OpenExtraFeeOfHouse(dm, houses);
  EXPECT_EQ(dm.state.CurHouseCode, QString("A#101"));
  EXPECT_EQ(dm.state.CurHouseBalance, QString("45"));
  EXPECT_EQ(shownBalance, QString("45"));
}

TEST_F(BatchWindows, BatchApprovalTakesTheOpenersPeriod) {
  // Only the fee of 30 April is both in the period and unapproved. The one of 10 April already
  // carries an approver, and the one of 2 May is too late.
  const qlonglong h = house("101");
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-04-30"}});
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-04-10"}, {"js_man", u("上传")}});
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-02"}});
  Tfrm_pljs form(dm);
  // The opener hands its period over as dynamic properties, set before the window is shown. The
  // date box checked below then has the opener's first day.
  form.setProperty("DateFrom", QDate(2024, 4, 1));
  form.setProperty("DateTo", QDate(2024, 4, 30));
  form.show();
  EXPECT_EQ(child<QDateEdit>(form, "dtFrom")->date(), QDate(2024, 4, 1));
  click(form, "btnOk");
  EXPECT_EQ(dialogs.messages(), QStringList({u("批量审核成功！共审核 1 条数据。")}));
  EXPECT_EQ(child<QProgressBar>(form, "ProgressBar1")->value(), 7);
  EXPECT_EQ(testdata::column(conn(), "select js_man from bfy order by id", "js_man"),
            QStringList({u("王五"), u("上传"), QString()}));
}

// The reading window's "打印通知单" opens the batch notice window through the dispatcher.
TEST_F(BatchWindows, TheNoticeCodeOpensTheBatchNoticeWindow) {
  Tclass_ctr_form ctr;
  RegisterExtraFeeForms(ctr, dm);
  // Only the object name is noted and 0 is returned, so the test covers the way from the code to
  // the right window, not what the window does.
  QString opened;
  dialogs.onModal([&opened](QObject* f) {
    opened = f->objectName();
    return 0;
  });
  ctr.OpenForm(formcode::kBatchNotices, u("批量选择要打印收费单"));
  EXPECT_EQ(opened, QStringLiteral("frmPl_dytzd"));
}

}  // namespace

// Closing a shown entry window while the cursor is in an amount box must not run the box's exit
// code on a window already half gone.
TEST_F(BatchWindows, EntryWindowsFreedWithTheCursorInAnAmountBox) {
  const qlonglong h = house("101", 150);
  dm.state.CurHouseId = QString::number(h);
  dm.state.CurHouseCode = "A#101";
  dm.state.CurHouseBalance = "150";
  const auto freeWhileTyping = [](QWidget* w, const char* box) {
    w->show();
    // A widget has keyboard focus only in the active window, so the window is activated before
    // setFocus. The hasFocus check proves that the cursor really is in the box at the moment of
    // deletion.
    QApplication::setActiveWindow(w);
    QLineEdit* e = child<QLineEdit>(*w, box);
    e->setFocus();
    e->setText("12");
    EXPECT_TRUE(e->hasFocus());
    delete w;
  };
  freeWhileTyping(new TfrmBfy1(dm), "hj");
  auto* checkout = new TfrmSfTf(dm);
  // FormShow of the check-out window opens a modal form first. Pressing its btnOk and handing back
  // its own result lets the check-out go on as after an operator's choice.
  dialogs.onModal([](QObject* form) {
    click(*qobject_cast<QWidget*>(form), "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  checkout->FormShow();
  freeWhileTyping(checkout, "edt_yj1");
}
