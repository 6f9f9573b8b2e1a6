/*
 * Drives the report windows as a user would: fills the database, clicks buttons, then reads the
 * grid, the footer, the colours and the messages. Modal forms are answered by a handler given to
 * dialogs.onModal, which has to be set before the action that opens the form, because that action
 * returns only after the form is closed. Several windows query when they are shown, so tests call
 * show and processEvents before looking at rows. Two tests slip a command into a running build to
 * prove that it is ignored. Screenshots and a PDF are written only if LODGE_SCREENSHOTS names a
 * folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QSpinBox>
#include <QTableView>

#include "tests/common/billing/bill_rows.h"
#include "lodgedesk/engine/dm_fixture.h"
#include "cs_library/csAllClass.h"
#include "common/billing/bills/u_kd_ui.h"
#include "common/reports/ucharge_reports_ui.h"
#include "common/reports/band_strip_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/uqry_ui.h"
#include "common/reports/ustat_mx3_1_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/ukzt.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "support/window_support.h"

using testdata::u;

namespace {

// Does nothing without the environment variable. The events are processed between show and grab so
// that the layout is finished in the picture. The window is hidden again afterwards, so a caller
// that needs it visible must show it once more.
void reportShot(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w->resize(1400, 760);
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + "/" + name + ".png");
  w->hide();
}

// Finds a row by its displayed house code and returns -1 if there is none. Tests use it because
// row positions may change with each query.
int rowOf(const db::Query& q, const QString& code) {
  for (int r = 0; r < q.recordCount(); ++r)
    if (db::displayText(q.valueAt(r, q.fieldIndex("fw_code"))) == code) return r;
  return -1;
}

// The overview on the let house 1#101 of the bill tests (rent paid up to 2024-05-20, today the
// 18th of May) and a vacant house beside it.
class OverviewWindow : public billrows::BillingDm {
 protected:
  OverviewWindow() {
    testdata::House v;
    v.building = "1";
    v.room = "102";
    testdata::addHouse(conn(), v);
    // The expand4 value equals the building of the houses; the first test expects edtCheck to
    // offer exactly one entry.
    testdata::insertRow(conn(), "baseinfo", {{"flag", 16}, {"expand4", "1"}});
  }
  // Windows are handed this dispatcher, and as a fixture member it outlives the windows created
  // inside a test.
  Tclass_ctr_form dispatcher;
};

TEST_F(OverviewWindow, QueriesPaintsAndSettlesTheSelectedHouseOnce) {
  TfrmStat_mx3_1 w(dm, dispatcher);
  // Year and month open on today's date, 18 May 2024.
  EXPECT_EQ(w.RzSpinEdit1->value(), 2024);
  EXPECT_EQ(w.RzSpinEdit2->value(), 5);
  EXPECT_EQ(w.edtCheck->count(), 1);
  // click() runs the query before it returns, so the rows can be read on the next line.
  w.findChild<QPushButton*>("BitBtn1")->click();
  ASSERT_EQ(w.Bill().recordCount(), 2);
  const int let = rowOf(w.Bill(), "1#101"), vacant = rowOf(w.Bill(), "1#102");
  ASSERT_GE(let, 0);
  EXPECT_EQ(db::displayText(w.Bill().valueAt(let, w.Bill().fieldIndex("nbbm"))), u("未收"));
  EXPECT_EQ(db::displayText(w.Bill().valueAt(let, w.Bill().fieldIndex("byws"))), "1000");
  EXPECT_EQ(w.CellColour(let, "nbbm"), QColor(255, 255, 0));
  EXPECT_EQ(w.CellColour(let, "byws"), QColor(255, 0, 0));
  EXPECT_EQ(w.CellColour(let, "month5"), QColor(192, 192, 192));  // covered up to May
  EXPECT_EQ(w.CellColour(vacant, "nbbm"), QColor(255, 0, 255));
  EXPECT_EQ(w.CellColour(let, "zjyxq_ys"), QColor(0, 128, 0));  // reminder 05-15 <= 05-18 <= 05-20
  EXPECT_TRUE(w.findChild<QLabel*>("Footer")->text().contains(u("房间数：2")));
  // Footer sums of the money columns; 预收租金 and 已入住 kept off; the bands over their columns.
  const QString footer = w.findChild<QLabel*>("Footer")->text();
  for (const char* part : {"未收金额：1000.00", "已收金额：0.00", "每月租金：", "应收租金：", "滞纳金："})
    EXPECT_TRUE(footer.contains(u(part))) << part << " in " << footer.toStdString();
  // Looks a column up by its header caption. A caption without a column counts as not shown.
  auto shown = [&](const char* caption) {
    for (int c = 0; c < w.Grid()->model()->columnCount(); ++c)
      if (w.Grid()->model()->headerData(c, Qt::Horizontal).toString() == u(caption)) return !w.Grid()->isColumnHidden(c);
    return false;
  };
  EXPECT_FALSE(shown("预收租金"));
  EXPECT_FALSE(shown("已入住"));
  EXPECT_TRUE(shown("欠费租金"));
  auto* bands = w.findChild<BandStrip*>("BandStrip");
  ASSERT_NE(bands, nullptr);
  QStringList captions;
  for (const BandStrip::Band& b : bands->bands()) captions << b.caption;
  EXPECT_EQ(captions, (QStringList{u("基础资料"), u("年度收租情况"), u("其他情况"), u("详细信息"), u("费用详细情况")}));
  // Band and header positions are only meaningful once the window has been laid out, hence show
  // and processEvents first.
  w.show();
  QApplication::processEvents();
  // The year's band spans the twelve month columns: it starts where 一月 starts.
  const QRect year = bands->bandRect(1);
  // Both sides are taken relative to the first column, which cancels any difference between where
  // the strip and the header begin. Column 4 is 一月.
  EXPECT_EQ(year.left() - bands->bandRect(0).left(), w.Grid()->horizontalHeader()->sectionViewportPosition(4) -
                                                         w.Grid()->horizontalHeader()->sectionViewportPosition(0));
  // Twelve month columns, each 36 pixels wide.
  EXPECT_EQ(year.width(), 12 * 36);
  w.hide();

  // The quick settle makes the month's bill through the reading entry; a second run makes none.
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(let, 0));
  int readings = 0;
  // Stands in for the operator: enters a reading, presses OK and passes on the result which that
  // click gave the form. The counter shows how often the reading entry was opened.
  dialogs.onModal([&](QObject* form) {
    ++readings;
    auto* kd = dynamic_cast<Tfrm_kd*>(form);
    EXPECT_NE(kd, nullptr);
    form->findChild<QLineEdit*>("edt_ls")->setText("110");
    form->findChild<QPushButton*>("btnOk")->click();
    return static_cast<int>(kd->result());
  });
  w.N7Click();
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(testdata::text(conn(), "select count(*) from cb where fw_code='1#101' and thismonth='202405'"), "1");
  EXPECT_EQ(dm.state.CurrentFunctionCode, 28);
  // The second run is refused before the reading entry opens: the counter stays at 1, and cb still
  // holds one bill.
  w.N7Click();
  EXPECT_EQ(readings, 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(u("账单已经存在"))) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(testdata::text(conn(), "select count(*) from cb"), "1");
  // The capitals of the bill follow its final total.
  EXPECT_EQ(testdata::text(conn(), "select dxze from cb"),
            GetAllClass().FormBase.MoneyToChinese(testdata::text(conn(), "select ysje from cb")));

  // Refusals: the vacant house, and an operator without the right.
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(vacant, 0));
  w.N7Click();
  EXPECT_EQ(dialogs.lastMessage(), u("1#102房号还没出租，不能结算租金水电费用，请核对！"));
  // The vacant house is still selected, yet the message changes to the missing right, so the right
  // is checked before the state of the house.
  dm.state.RightSettleCharges = false;
  w.N7Click();
  EXPECT_EQ(dialogs.lastMessage(), u("你没有每月抄表权力，不能进行操作！"));

  // A later month: the unpaid months up to the query month turn red, later ones stay blank.
  w.RzSpinEdit2->setValue(7);
  w.findChild<QPushButton*>("BitBtn1")->click();
  // The query has rebuilt the rows, so the row number found earlier can no longer be relied on.
  const int later = rowOf(w.Bill(), "1#101");
  EXPECT_EQ(w.CellColour(later, "month5"), QColor(192, 192, 192));
  EXPECT_EQ(w.CellColour(later, "month6"), QColor(255, 0, 0));
  EXPECT_EQ(w.CellColour(later, "month7"), QColor(255, 0, 0));
  EXPECT_FALSE(w.CellColour(later, "month8").isValid());
  // Back to May, so that the next query runs for the month of the fixture's date.
  w.RzSpinEdit2->setValue(5);

  // By rent collected, and the ledger of the house opened one year back.
  w.findChild<QPushButton*>("BitBtn2")->click();
  EXPECT_EQ(w.Bill().recordCount(), 2);
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(rowOf(w.Bill(), "1#101"), 0));
  // The expectations on the ledger sit in the handler and would be skipped if no form opened; this
  // flag turns that into a failure.
  bool ledgerShown = false;
  dialogs.onModal([&](QObject* form) {
    auto* ledger = dynamic_cast<TfrmStat_mx*>(form);
    EXPECT_NE(ledger, nullptr);
    if (ledger) {
      // One year before today, 18 May 2024.
      EXPECT_EQ(ledger->dtStart->date(), QDate(2023, 5, 18));
      EXPECT_EQ(ledger->edtCheck->text(), "1#101");
      EXPECT_EQ(ledger->Edit1->text(), u("张三"));
    }
    ledgerShown = true;
    return 0;
  });
  // Replaces the handler set for the reading entry; the ledger can only be inspected in here, as
  // it is gone once N1Click returns.
  w.N1Click();
  EXPECT_TRUE(ledgerShown);
}

// The quick settle asked for while the overview is being rebuilt does not run inside the
// rebuild's transaction: the window takes no command until the rebuild is done.
TEST_F(OverviewWindow, NoQuickSettleWhileTheOverviewIsBuilt) {
  TfrmStat_mx3_1 w(dm, dispatcher);
  int readings = 0;
  dialogs.onModal([&](QObject*) {
    ++readings;
    return 0;
  });
  // Starts as true, so the test also fails if the timer did not fire during the rebuild.
  bool gridEnabled = true;
  // A zero timer waits until events are next processed. Since it is queued before the click, it
  // fires in the middle of the rebuild, at the point where a user's command could get in.
  QTimer::singleShot(0, &w, [&] {
    gridEnabled = w.Grid()->isEnabled();
    w.N7Click();
  });
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_FALSE(gridEnabled);
  EXPECT_EQ(readings, 0);
  EXPECT_TRUE(w.Grid()->isEnabled());
  EXPECT_EQ(testdata::text(conn(), "select count(*) from cb"), "0");
}

TEST_F(OverviewWindow, TheThirtyFirstInAShortMonthStillQueries) {
  // The clock has to be set before the window is created, because the window takes its starting
  // date from it. Day 31 does not exist in February, so the query date is expected to fall back to
  // the 29th, the last day of that month in 2024.
  Clock::setFixed(QDateTime(QDate(2024, 5, 31), QTime(9, 0)));
  TfrmStat_mx3_1 w(dm, dispatcher);
  w.RzSpinEdit2->setValue(2);
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(w.QueryDate(), QDate(2024, 2, 29));
  EXPECT_EQ(w.Bill().recordCount(), 2);
}

// A screenshot of the overview over 300 houses (only when screenshots are asked for).
TEST_F(OverviewWindow, ThreeHundredHousesScreenshot) {
  if (qEnvironmentVariable("LODGE_SCREENSHOTS").isEmpty()) GTEST_SKIP() << "no screenshot folder";
  // Fifty rooms per building give buildings 2 to 7 and rooms 100 to 149, so no house code repeats
  // or meets the two houses of building 1. Together that makes 302 rows.
  for (int i = 0; i < 300; ++i) {
    testdata::House h;
    h.building = QString::number(2 + i / 50);
    h.room = QString::number(100 + i % 50);
    // Divisibility by five is tested first: house 15 is vacant although it also divides by three,
    // house 3 is overdue and house 1 is let.
    h.state = i % 5 == 0 ? testdata::HouseState::Vacant
                         : (i % 3 == 0 ? testdata::HouseState::Overdue : testdata::HouseState::Let);
    h.rent = 600 + (i % 7) * 100;
    h.tenant = u("租客") + QString::number(i);
    testdata::addHouse(conn(), h);
  }
  TfrmStat_mx3_1 w(dm, dispatcher);
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(w.Bill().recordCount(), 302);
  reportShot(&w, "house_overview");
}

// Expected values in these tests assume today is 15 March 2024, for example the daily report
// starting on 1 March and the operation log showing only entries of the 15th.
class MonthlyReportWindow : public DataModuleTest {
 protected:
  Tclass_ctr_form dispatcher;
};

TEST_F(MonthlyReportWindow, ListsTheYearPerHouseWithLookupsAndDrillsIntoTheLedger) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rent = 1200;
  const qlonglong house = testdata::addHouse(conn(), h);
  exec("update client_into set sbyj=2400 where fw_id=" + QString::number(house));
  testdata::Bill b;
  b.houseCode = "A#101";
  b.closed = true;
  b.paid = 1200;
  // Both bills have the same billing month and differ only in cldate, so it is cldate that puts
  // them under 一月 and 三月.
  testdata::addBill(conn(), b, {{"cldate", QDate(2024, 1, 20)}, {"glc", u("总公司")}});
  testdata::addBill(conn(), b, {{"cldate", QDate(2024, 3, 20)}, {"glc", u("总公司")}});
  // An expense of 150 in March without a house. It gets a row of its own, named 其他支出, with a
  // negative amount.
  testdata::insertRow(conn(), "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 3, 1)}, {"expand12", 150}});

  TfrmStat_mx2 w(dm, dispatcher);
  EXPECT_EQ(w.year->value(), 2024);
  EXPECT_EQ(w.Bill().isOpen(), false);  // empty until queried
  w.findChild<QPushButton*>("BitBtn1")->click();
  ASSERT_EQ(w.Bill().recordCount(), 2);
  // Reads the text from the grid's model and not from the query, so looked-up values and number
  // formats are checked as well.
  auto cell = [&](int row, int column) { return w.Grid()->model()->index(row, column).data().toString(); };
  const int a = rowOf(w.Bill(), "A#101");
  ASSERT_GE(a, 0);
  EXPECT_EQ(cell(a, 2), "1200.00");        // 每月租金 looked up from the house
  EXPECT_EQ(cell(a, 3), "2400.00");        // 入住押金 from the current tenancy
  EXPECT_EQ(cell(a, 4), u("张三"));
  EXPECT_EQ(cell(a, 8), "2400.00");        // 合计
  EXPECT_EQ(cell(a, 9), "1200.00");        // 一月
  EXPECT_EQ(cell(a, 11), "1200.00");       // 三月
  EXPECT_EQ(cell(rowOf(w.Bill(), u("其他支出")), 11), "-150.00");
  // 2400 of rent less the 150 of expense.
  EXPECT_TRUE(w.Footer()->text().contains(u("合计：2250.00"))) << w.Footer()->text().toStdString();
  EXPECT_TRUE(dialogs.messages().isEmpty());
  reportShot(&w, "monthly_report");
  // Shown on a 1366x768 screen the footer breaks between the months, never inside "12月：0.00".
  w.resize(1366, 700);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(testsupport::brokenFooterRows(w.Footer()), QStringList());
  EXPECT_TRUE(w.Footer()->text().contains(u("12月：0.00")));

  // The filter on the house code also removes the expense row, which leaves the single house.
  w.edtCheck->setText("A#");
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(w.Bill().recordCount(), 1);
  bool ledgerShown = false;
  dialogs.onModal([&](QObject* form) {
    auto* ledger = dynamic_cast<TfrmStat_mx*>(form);
    EXPECT_NE(ledger, nullptr);
    if (ledger) {
      // The ledger opens on the whole year of the report, not on a period around today.
      EXPECT_EQ(ledger->dtStart->date(), QDate(2024, 1, 1));
      EXPECT_EQ(ledger->dtEnd->date(), QDate(2024, 12, 31));
      EXPECT_EQ(ledger->edtCheck->text(), "A#101");
    }
    ledgerShown = true;
    return 0;
  });
  w.DetailClick();
  EXPECT_TRUE(ledgerShown);
}

// A second click on "查询" while the report is being built does not run the build again inside
// the first one (which counted the later months twice).
TEST_F(MonthlyReportWindow, ASecondClickWhileBuildingRunsNothingInsideTheFirst) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  testdata::addHouse(conn(), h);
  testdata::Bill b;
  b.houseCode = "A#101";
  b.closed = true;
  b.paid = 1000;
  for (int month : {1, 2, 3}) testdata::addBill(conn(), b, {{"cldate", QDate(2024, month, 20)}, {"glc", u("总公司")}});
  TfrmStat_mx2 w(dm, dispatcher);
  auto* run = w.findChild<QPushButton*>("BitBtn1");
  // True from the start, so a timer that did not fire during the build would fail the test.
  bool enabledWhileBuilding = true;
  // Queued before the click, this runs while the first build is processing events. Qt ignores
  // click() on a disabled button, which is what keeps the second build from starting.
  QTimer::singleShot(0, &w, [&] {
    enabledWhileBuilding = run->isEnabled() || w.Grid()->isEnabled();
    run->click();
  });
  run->click();
  EXPECT_FALSE(enabledWhileBuilding);
  EXPECT_TRUE(run->isEnabled());
  // Three payments of 1000, each counted once; a nested build would raise this total.
  EXPECT_TRUE(w.Footer()->text().contains(u("合计：3000.00"))) << w.Footer()->text().toStdString();
}

TEST_F(MonthlyReportWindow, EveryReportCodeOpensItsWindow) {
  // The handlers have to be registered before any code can be opened.
  RegisterReportForms(dispatcher, dm);
  for (int code : {119, 115, 110, 52, 53, 90, 113, 201, 177, 197}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(dispatcher.HasHandler(code));
    // Stays empty if no form is opened, which the check after OpenForm then reports.
    QString name;
    dialogs.onModal([&](QObject* form) {
      name = form->objectName();
      return 0;
    });
    EXPECT_EQ(dispatcher.OpenForm(code, "t"), 0);
    EXPECT_FALSE(name.isEmpty());
  }
  // The daily report queries when shown; a start after the end is refused.
  TfrmStat_mx1 daily(dm, dispatcher);
  // No button is pressed here: showing the window is enough to open the query.
  daily.show();
  QApplication::processEvents();
  EXPECT_EQ(daily.dtStart->date(), QDate(2024, 3, 1));
  EXPECT_TRUE(daily.Bill().isOpen());
  reportShot(&daily, "daily_report");
  daily.dtStart->setDate(QDate(2024, 3, 20));
  daily.dtEnd->setDate(QDate(2024, 3, 19));
  daily.BitBtn1Click();
  EXPECT_EQ(dialogs.lastMessage(), u("开始日期不能大于结束日期！"));

  // A day with only a check-out shows a negative receipt; its detail is the ledger of that day.
  testdata::addCheckout(conn(), 0, "A#101", {{"tfdate", QDate(2024, 3, 8)}, {"tfje", 300}, {"thfz", 0}});
  // The end date is still 19 March from the refused query, so moving the start back gives a valid
  // range that includes the 8th.
  daily.dtStart->setDate(QDate(2024, 3, 1));
  daily.BitBtn1Click();
  ASSERT_EQ(daily.Bill().recordCount(), 1);
  EXPECT_EQ(daily.Bill().asString("ssje"), "-300");
  // The footer sums every money column, the fees and other income and expense too.
  const QString footer = daily.Footer()->text();
  for (const char* part : {"财务实收金额：-300.00", "租金：", "定金：0.00", "违约金：", "滞纳金：", "其他收入：", "其他支出："})
    EXPECT_TRUE(footer.contains(u(part))) << part << " in " << footer.toStdString();
  // The name of this fee comes from the settings, so the expected label is built from the same
  // value instead of a fixed text.
  EXPECT_TRUE(footer.contains(dm.settings.FeeNameTv + u("："))) << footer.toStdString();
  EXPECT_EQ(testsupport::brokenFooterRows(daily.Footer()), QStringList());
  // Both begin as invalid dates, so the comparison fails if no ledger is opened.
  QDate from, to;
  dialogs.onModal([&](QObject* form) {
    if (auto* ledger = dynamic_cast<TfrmStat_mx*>(form)) {
      from = ledger->dtStart->date();
      to = ledger->dtEnd->date();
    }
    return 0;
  });
  daily.DetailClick();
  EXPECT_EQ(from, QDate(2024, 3, 8));
  EXPECT_EQ(to, QDate(2024, 3, 8));
}

TEST_F(MonthlyReportWindow, TheConsoleOpensTheOperationLogOfToday) {
  RegisterReportForms(dispatcher, dm);
  testdata::insertRow(conn(), "log1", {{"gn", u("入住")}, {"fw_code", "A#101"}, {"czdate", QDateTime(QDate(2024, 3, 15), QTime(8, 0))}});
  // Yesterday's entry, which must not be counted.
  testdata::insertRow(conn(), "log1", {{"gn", u("退房")}, {"fw_code", "A#102"}, {"czdate", QDateTime(QDate(2024, 3, 14), QTime(8, 0))}});
  bool rightData = true;
  TfrmKzt console(conn(), rightData);
  // -1 tells a window that was never opened from one that opened without rows.
  int rows = -1;
  QString caption;
  dialogs.onModal([&](QObject* form) {
    auto* log = dynamic_cast<TfrmQry_list*>(form);
    EXPECT_NE(log, nullptr);
    if (log) {
      // The handler gets the form before it is visible; showing it here lets it run its query, so
      // the rows can be counted.
      log->show();
      QApplication::processEvents();
      rows = log->Bill().recordCount();
      caption = log->windowTitle();
    }
    return 0;
  });
  console.findChild<QPushButton*>("BitBtn4")->click();
  EXPECT_EQ(rows, 1);  // today's entries
  EXPECT_EQ(caption, u("查看操作日志"));
  // The opener is held by the class and not by this console, so it would outlast the test. An
  // empty one is put in its place.
  TfrmKzt::SetOpener(TfrmKzt::Opener::OperationLog, {});
}

// The dispatcher opens the lists and the approval windows under their own class names; the
// readings list names each reading's client by its client id.
TEST_F(MonthlyReportWindow, ListsAreFoundByTheirNamesAndReadingsNameTheClient) {
  RegisterReportForms(dispatcher, dm);
  testdata::Client client;
  client.name = u("张三");
  const qlonglong clientId = testdata::addClient(conn(), client);
  testdata::Bill b;
  b.houseCode = "A#101";
  b.month = Clock::today().toString("yyyyMM");
  // The contact name on the bill differs from the client's name on purpose; only a lookup through
  // kh_id can give 张三.
  testdata::addBill(conn(), b, {{"kh_id", clientId}, {"lxr", u("别名")}});
  QString shownClient;
  bool readingsList = false;
  dialogs.onModal([&](QObject* form) {
    auto* list = dynamic_cast<TfrmQry_cb*>(form);
    readingsList = list != nullptr;
    if (list) {
      list->show();
      QApplication::processEvents();
      QAbstractItemModel* m = list->Grid()->model();
      // The column is found by its caption, and the text is taken from the delegate, not from the
      // model. The static_cast requires the grid's delegate to be a CellColourDelegate.
      for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == u("客户名称"))
          shownClient = static_cast<CellColourDelegate*>(list->Grid()->itemDelegate())->textOf(m->index(0, c));
    }
    return 0;
  });
  dispatcher.OpenForm(52, u("抄表数据浏览"));
  EXPECT_TRUE(readingsList);
  EXPECT_EQ(shownClient, u("张三"));

  // Each code is paired with a test for the exact class it should open. A window created only as a
  // common base class would fail the dynamic_cast.
  const std::pair<int, std::function<bool(QObject*)>> others[] = {
      {53, [](QObject* f) { return dynamic_cast<TfrmQry_money*>(f) != nullptr; }},
      {90, [](QObject* f) { return dynamic_cast<TfrmQry_tf*>(f) != nullptr; }},
      {113, [](QObject* f) { return dynamic_cast<TfrmQry_rz*>(f) != nullptr; }},
      {201, [](QObject* f) { return dynamic_cast<TfrmQry_fwsb*>(f) != nullptr; }},
      {177, [](QObject* f) { return dynamic_cast<TfrmTscl1*>(f) != nullptr; }},
      {197, [](QObject* f) { return dynamic_cast<TfrmTscl2*>(f) != nullptr; }}};
  for (const auto& [code, isIt] : others) {
    bool found = false;
    // isIt is a structured binding, which a lambda cannot capture by reference in C++17, so it is
    // copied into test.
    dialogs.onModal([&, test = isIt](QObject* form) {
      found = test(form);
      return 0;
    });
    dispatcher.OpenForm(code, QStringLiteral("list"));
    EXPECT_TRUE(found) << code;
  }
}

TEST_F(MonthlyReportWindow, TheBillListRefusesAReprintOfNothing) {
  TfrmQry_list bills(dm, QryKind::Bills);
  bills.show();
  QApplication::processEvents();
  EXPECT_EQ(bills.Bill().recordCount(), 0);
  reportShot(&bills, "bill_list");
  EXPECT_TRUE(bills.findChild<QPushButton*>("btnRefresh")->isHidden());  // the group's 查询显示 queries
  // With no rows there is nothing to print, and the button must answer with a message instead of
  // opening a preview.
  bills.findChild<QPushButton*>("btnSfd")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("没有数据打印"));
  // The end of the range keeps its opening value, which lies before April 2024, so the range is
  // now reversed.
  bills.yearFrom->setValue(2024);
  bills.monthFrom->setValue(4);
  bills.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("开始月份不能大于结束月份!"));
}

TEST_F(MonthlyReportWindow, TheReprintOfABillOfAReLetHouseKeepsItsOwnTenancy) {
  // The reprint is laid out from a template, so the default templates must be in place before
  // printing.
  report::installDefaultTemplates();
  dm.settings.SpecialPrint1 = "1";
  dm.settings.SpecialPrint2 = "1a";
  testdata::House h;
  h.state = testdata::HouseState::Let;
  const qlonglong house = testdata::addHouse(conn(), h);
  // The old tenancy is ended before the new one is added, so the bill belongs to a contract that
  // is no longer current.
  exec("update client_into set hth='HT-OLD',startdate=#2023-01-01#,istrue=false where fw_id=" + QString::number(house));
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = "A#101";
  b.closed = true;
  testdata::addBill(conn(), b, {{"hth", "HT-OLD"}, {"fwzj", 1200}, {"rsfy", 34.5}, {"ssje", 1234.5}});
  testdata::Tenancy t;
  t.houseId = house;
  t.houseCode = "A#101";
  t.tenant = u("李四");
  t.start = QDate(2024, 3, 1);
  testdata::addTenancy(conn(), t, {{"hth", "HT-NEW"}});

  TfrmQry_list bills(dm, QryKind::Bills);
  bills.show();
  QApplication::processEvents();
  ASSERT_EQ(bills.Bill().recordCount(), 1);
  EXPECT_TRUE(bills.findChild<QPushButton*>("btnSfd2")->isVisibleTo(&bills));
  // The reprint takes the selected bill, so a row is made current first.
  bills.Grid()->setCurrentIndex(bills.Grid()->model()->index(0, 0));
  QString printed;
  // The page text has to be copied while the preview is open, as the form no longer exists for the
  // test afterwards. Returning Accepted ends the preview.
  dialogs.onModal([&](QObject* form) {
    auto* preview = qobject_cast<report::TFrmPreView*>(form);
    printed = preview->report().pageText(0);
    if (const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS"); !dir.isEmpty())
      report::exportPdf(preview->report(), dir + "/reprint.pdf", nullptr);
    return int(QDialog::Accepted);
  });
  bills.findChild<QPushButton*>("btnSfd")->click();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  // 1200 + 34.5 = 1234.50, its digits separated by two blanks where the units would stand.
  EXPECT_TRUE(printed.contains(u("壹  贰  叁  肆  伍"))) << printed.toStdString();
  // 李四 is the later tenant of the same house; his name here would mean that the wrong tenancy was
  // joined.
  EXPECT_FALSE(printed.contains(u("李四"))) << printed.toStdString();
}

TEST_F(MonthlyReportWindow, ApprovalButtonsThroughTheWindow) {
  dm.state.CurrentFunctionTitle = u("工作审批");
  TfrmTscl w(dm, false);
  w.show();
  QApplication::processEvents();
  // The list is still empty, so the approval is refused.
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("没有需要审批的工作!"));
  testdata::insertRow(conn(), "baseinfo1", {{"flag", 85}, {"code", u("请假")}, {"memo1", u("事假一天")}});
  // The window reads its records when shown, so hiding and showing it again picks up the row just
  // inserted.
  w.hide();
  w.show();
  QApplication::processEvents();
  // A mistyped approval date is refused and nothing is approved.
  w.findChild<QLineEdit*>("expand10")->setText("2024-02-30");
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("日期输入不正确，请按 yyyy-mm-dd 输入！"));
  // No log row and no approval flag: the date is checked before anything is written.
  EXPECT_EQ(testdata::text(conn(), "select count(*) from log1"), "0");
  EXPECT_NE(testdata::text(conn(), "select expand11 from baseinfo1"), "True");
  w.findChild<QLineEdit*>("expand10")->setText("2024-03-16");
  w.findChild<QPushButton*>("BitBtn1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("审批完毕!"));
  EXPECT_EQ(testdata::text(conn(), "select expand1 from baseinfo1"), u("王五"));
  // The typed date is stored, the 16th, and not today's date.
  EXPECT_EQ(testdata::text(conn(), "select expand10 from baseinfo1"), "2024-03-16");
  // One row after two clicks on an existing record, since the refused one logged nothing.
  EXPECT_EQ(testdata::text(conn(), "select count(*) from log1 where dz='修改'"), "1");
}

}  // namespace
