// lodgehome's charge ledger: every kind of May's documents, parking fees included, each line's
// drill-down into its window by the document's id, and the monthly report's parking rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "common/engine/form_codes.h"
#include "common/engine/settings.h"
#include "lodgedesk/reports/ucharge_reports_ui.h"
#include "lodgedesk/reports/ustat_mx_ui.h"
#include "lodgehome/core/dm_home.h"
#include "lodgehome/core/home_shell_ui.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/scripted_dialogs.h"
#include "stats_fixture.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;

// Seeds a temporary fw.mdb with May's documents before the data module exists, then hands the open
// connection over, so every test starts from the same data. Members are destroyed in reverse
// order: dm goes first, while the scripted dialogs and the temporary install still exist.
struct HomeLedgerWindow : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null dm.
    ASSERT_TRUE(file);
    homestats::AddMayDocuments(*file);
    dm = std::make_unique<THomeDM>();
    // The connection moves into the data module and file is null from here on; tests reach the
    // data through dm->connection().
    dm->AttachConnection(std::move(file));
  }

  // Sets both ends of the range before calling the query handler directly, because the lines read
  // from Bill() afterwards are those of the last query.
  void queryMay(TfrmStat_mx& ledger) {
    ledger.dtStart->setDate(QDate(2025, 5, 1));
    ledger.dtEnd->setDate(QDate(2025, 5, 31));
    ledger.BitBtn22Click();
  }
  // Finds the column by name and returns the displayed text, so expectations do not depend on
  // column order or on the stored type.
  QString field(TfrmStat_mx& ledger, int row, const char* name) {
    return db::displayText(ledger.Bill().valueAt(row, ledger.Bill().fieldIndex(QString::fromLatin1(name))));
  }
};

TEST_F(HomeLedgerWindow, EveryLineOpensItsWindowByTheDocumentsId) {
  // Each window the drill-down can open records how it was asked.
  Tclass_ctr_form ctr;
  // A copy of what the window was given while it was open. It has to be a copy because the
  // function code and OpenByDocNo have other values once the drill-down returns.
  struct Opened {
    int form;
    QString number;
    int code;
    bool byDocNo;
    QString caption;
  };
  std::vector<Opened> opened;
  // Stub windows stand in for the real ones. Each factory captures form by value, since it runs
  // long after the loop variable is gone, and stores the number as the object name so that record
  // can tell which window came up.
  for (int form : {26, 84, 17, 4, 87, 112, formcode::kExtraFeeRecords, formcode::kParkingFeeRecords})
    ctr.RegisterForm(form, [form] {
      auto* d = new QDialog;
      d->setObjectName(QString::number(form));
      d->setWindowTitle(u("原标题"));
      (new QLineEdit(d))->setObjectName("edt_dh");
      return d;
    });
  // Runs while the stub is modal, the one moment when the document number, the function code and
  // the OpenByDocNo flag can all be seen together.
  auto record = [&](QObject* form) {
    auto* d = qobject_cast<QDialog*>(form);
    opened.push_back({form->objectName().toInt(), form->findChild<QLineEdit*>("edt_dh")->text(),
                      dm->state.CurrentFunctionCode, dm->state.OpenByDocNo, d->windowTitle()});
    return 0;
  };
  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  queryMay(ledger);
  QTableView* grid = ledger.findChild<QTableView*>();
  std::map<QString, Opened> byKind;
  for (int r = 0; r < ledger.Bill().recordCount(); ++r) {
    // The drill-down works on the grid's current row, so the row is selected first; row r of the
    // grid is taken to be row r of Bill().
    grid->setCurrentIndex(grid->model()->index(r, 0));
    opened.clear();
    dialogs.onModal(record);
    ledger.ToolButton5Click();
    // Exactly one window per line. It must be fatal, because opened[0] below would otherwise read
    // past the end of an empty vector.
    ASSERT_EQ(opened.size(), 1u) << field(ledger, r, "czy").toStdString();
    EXPECT_EQ(opened[0].number, field(ledger, r, "dh"));
    EXPECT_EQ(opened[0].caption, u("原标题"));  // the windows keep their captions
    // A later line of the same kind overwrites an earlier one; the number and caption were already
    // checked for each line above.
    byKind[field(ledger, r, "czy")] = opened[0];
    // Whatever code the window saw, the state reads 2 and false again after the drill-down, so one
    // line's settings cannot leak into the next.
    EXPECT_EQ(dm->state.CurrentFunctionCode, 2);
    EXPECT_FALSE(dm->state.OpenByDocNo);
  }
  // The tuple holds form, function code and OpenByDocNo. Form and code may differ: an extra fee
  // opens its own records window under code 112, while a parking fee's window sees 2, the value
  // the state also holds between drill-downs.
  const std::map<QString, std::tuple<int, int, bool>> expected = {
      {u("入住"), {26, 26, true}},
      {u("车位费"), {formcode::kParkingFeeRecords, 2, false}},
      {u("其他支出"), {84, 84, false}},
      {u("其他收入"), {17, 17, false}},
      {u("定金"), {4, 4, false}},
      {u("退房"), {87, 87, false}},
      {u("收租水电"), {112, 112, true}},
      {u("中途补费"), {formcode::kExtraFeeRecords, 112, true}},
  };
  // Equal sizes together with the lookup of each expected kind below prove that no kind is missing
  // and none is extra.
  ASSERT_EQ(byKind.size(), expected.size());
  for (const auto& [kind, want] : expected) {
    SCOPED_TRACE(kind.toStdString());
    ASSERT_TRUE(byKind.count(kind));
    // operator[] would insert an empty entry for a missing kind, which is why the count is
    // asserted first.
    const Opened& o = byKind[kind];
    EXPECT_EQ(std::tuple(o.form, o.code, o.byDocNo), want);
  }
  // The parking fee's line: its receipt id and amount.
  EXPECT_EQ(testdata::text(*dm->connection(), "select cstr(ssje) from dzday where czy='车位费'"), "200");
}

TEST_F(HomeLedgerWindow, TheLedgerOpensFromTheMainWindowWithLodgehomesToolbar) {
  Tclass_ctr_form ctr;
  home::HomeShell shell(*dm, ctr);
  QStringList shown, kinds;
  QString office;
  // The ledger exists only while its action runs, so the callback does the work inside it and
  // copies texts into shown, kinds and office for the checks after the trigger.
  dialogs.onModal([&](QObject* form) {
    auto* ledger = dynamic_cast<TfrmStat_mx*>(form);
    EXPECT_NE(ledger, nullptr);
    // ASSERT macros need a function returning void and this lambda returns int, so a wrong form is
    // reported by EXPECT and left by hand.
    if (!ledger) return 0;
    // isVisible() is true only when all of a widget's parents are shown, so without this call no
    // button would be collected.
    ledger->show();
    for (auto* b : ledger->findChildren<QToolButton*>())
      if (b->isVisible() && b->objectName().startsWith("ToolButton")) shown << b->text();
    queryMay(*ledger);
    for (int r = 0; r < ledger->Bill().recordCount(); ++r) kinds << field(*ledger, r, "czy");
    office = ledger->findChild<QTableView*>()->model()->headerData(1, Qt::Horizontal).toString();
    testsupport::screenshot(ledger, "home_ledger");
    // A house filter narrows the lines, not the fill.
    ledger->edtCheck->setText("A#101");
    // The house filter takes effect with a new query. The two checks then look at different
    // places: dzday still holds the parking line, while Bill() gives A#101 alone.
    ledger->BitBtn22Click();
    EXPECT_EQ(testdata::text(*dm->connection(), "select count(*) from dzday where czy='车位费'"), "1");
    for (int r = 0; r < ledger->Bill().recordCount(); ++r) EXPECT_EQ(field(*ledger, r, "fw_code"), "A#101");
    return 0;
  });
  shell.window().Action("act_stat_mx")->trigger();
  // findChildren promises no toolbar order, so the captions are sorted and the expected list is
  // written in code point order.
  shown.sort();
  EXPECT_EQ(shown, (QStringList{u("导出数据"), u("批量数据审核"), u("查看单据详细")}));
  EXPECT_TRUE(kinds.contains(u("车位费")));
  EXPECT_EQ(office, u("管理处"));
}

TEST_F(HomeLedgerWindow, ADrillDownIntoAWindowNotBuiltSaysSo) {
  Tclass_ctr_form ctr;  // nothing registered
  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  queryMay(ledger);
  QTableView* grid = ledger.findChild<QTableView*>();
  // Leaves the grid on the parking line, whose window has no factory in the empty ctr.
  for (int r = 0; r < ledger.Bill().recordCount(); ++r)
    if (field(ledger, r, "czy") == u("车位费")) grid->setCurrentIndex(grid->model()->index(r, 0));
  // Drops whatever was said before, so the single message counted below belongs to the drill-down.
  dialogs.clear();
  ledger.ToolButton5Click();
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages().first().contains(u("车位费用管理")));
}

TEST_F(HomeLedgerWindow, TheMonthlyReportGivesEachParkingSpaceARow) {
  Tclass_ctr_form ctr;
  TfrmStat_mx2 report(*dm, ctr);
  report.year->setValue(2025);
  report.BitBtn1Click();
  // Stays empty when no row has fw_code P1, and the comparison below then fails.
  QString space;
  for (int r = 0; r < report.Bill().recordCount(); ++r)
    if (db::displayText(report.Bill().valueAt(r, report.Bill().fieldIndex("fw_code"))) == "P1")
      space = db::displayText(report.Bill().valueAt(r, report.Bill().fieldIndex("glc"))) + "|" +
              db::moneyText(report.Bill().valueAt(r, report.Bill().fieldIndex("month5"))) + "|" +
              db::moneyText(report.Bill().valueAt(r, report.Bill().fieldIndex("month4")));
  // The parts are glc, month5 and month4: no office for the parking space, the fee of 200 in May
  // and nothing in April.
  EXPECT_EQ(space, "|200.00|0.00");
  EXPECT_EQ(report.Grid()->model()->headerData(0, Qt::Horizontal).toString(), u("管理处"));
  testsupport::screenshot(&report, "home_monthly_report");
}

// The daily report fills by payment day or, in lodgehome, by the day the money fell due.
TEST_F(HomeLedgerWindow, TheDailyReportQueriesByPaymentOrDueDate) {
  Tclass_ctr_form ctr;
  TfrmStat_mx1 report(*dm, ctr);
  // Shown before the dates are set, so that the first showing's own query is over and the figures
  // below come from the clicks.
  report.show();  // its first showing queries the current month
  report.dtStart->setDate(QDate(2025, 5, 1));
  report.dtEnd->setDate(QDate(2025, 5, 31));
  // Reads Bill() afresh on each call, so the same lambda serves the query by payment day and the
  // one by due day.
  auto received = [&] {
    double sum = 0;
    for (int r = 0; r < report.Bill().recordCount(); ++r)
      sum += report.Bill().valueAt(r, report.Bill().fieldIndex("ssje")).toDouble();
    return sum;
  };
  // By payment day: check-in 1800, parking 200, expense -80, income 60, deposit 300, refunds
  // -900, April's bill paid in May 850, extra fee 50.
  report.BitBtn1Click();
  EXPECT_DOUBLE_EQ(received(), 2280);
  // By due day: the check-in starting in May paid in April (2500) and May's bill (900) in place
  // of April's.
  testsupport::screenshot(&report, "home_daily_report");
  ASSERT_NE(report.findChild<QPushButton*>("BitBtn2"), nullptr);
  report.findChild<QPushButton*>("BitBtn2")->click();
  // 2280 less April's 850, plus 2500 and 900, gives 4830.
  EXPECT_DOUBLE_EQ(received(), 4830);
  // lodgehome's report has no deposit columns.
  auto* grid = report.findChild<QTableView*>();
  // Hidden columns stay in the model, so they are found by their header text and then looked up in
  // the view.
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString().startsWith(u("押金")))
      EXPECT_TRUE(grid->isColumnHidden(c)) << c;
}

}  // namespace
