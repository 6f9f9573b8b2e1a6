// lodgehome's charge ledger: every kind of May's documents, parking fees included, each line's
// drill-down into its window by the document's id, and the monthly report's parking rows.
#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "common/engine/form_codes.h"
#include "common/engine/settings.h"
#include "common/shell/print_environment.h"
#include "common/billing/fees/batch_print.h"
#include "common/reports/ucharge_reports_ui.h"
#include "common/reports/uqry_ui.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "common/reports/ustat_mx_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/scripted_dialogs.h"
#include "stats_fixture.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;

struct HomeLedgerWindow : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    homestats::AddMayDocuments(*file);
    dm = std::make_unique<THomeDM>();
    dm->AttachConnection(std::move(file));
  }

  void queryMay(TfrmStat_mx& ledger) {
    ledger.dtStart->setDate(QDate(2025, 5, 1));
    ledger.dtEnd->setDate(QDate(2025, 5, 31));
    ledger.BitBtn22Click();
  }
  QString field(TfrmStat_mx& ledger, int row, const char* name) {
    return db::displayText(ledger.Bill().valueAt(row, ledger.Bill().fieldIndex(QString::fromLatin1(name))));
  }
};

TEST_F(HomeLedgerWindow, EveryLineOpensItsWindowByTheDocumentsId) {
  // Each window the drill-down can open records how it was asked.
  Tclass_ctr_form ctr;
  struct Opened {
    int form;
    QString number;
    int code;
    bool byDocNo;
    QString caption;
  };
  std::vector<Opened> opened;
  for (int form : {26, 84, 17, 4, 87, 112, formcode::kExtraFeeRecords, formcode::kParkingFeeRecords})
    ctr.RegisterForm(form, [form] {
      auto* d = new QDialog;
      d->setObjectName(QString::number(form));
      d->setWindowTitle(u("原标题"));
      (new QLineEdit(d))->setObjectName("edt_dh");
      return d;
    });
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
    grid->setCurrentIndex(grid->model()->index(r, 0));
    opened.clear();
    dialogs.onModal(record);
    ledger.ToolButton5Click();
    ASSERT_EQ(opened.size(), 1u) << field(ledger, r, "czy").toStdString();
    EXPECT_EQ(opened[0].number, field(ledger, r, "dh"));
    EXPECT_EQ(opened[0].caption, u("原标题"));  // the windows keep their captions
    byKind[field(ledger, r, "czy")] = opened[0];
    EXPECT_EQ(dm->state.CurrentFunctionCode, 2);
    EXPECT_FALSE(dm->state.OpenByDocNo);
  }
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
  ASSERT_EQ(byKind.size(), expected.size());
  for (const auto& [kind, want] : expected) {
    SCOPED_TRACE(kind.toStdString());
    ASSERT_TRUE(byKind.count(kind));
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
  dialogs.onModal([&](QObject* form) {
    auto* ledger = dynamic_cast<TfrmStat_mx*>(form);
    EXPECT_NE(ledger, nullptr);
    if (!ledger) return 0;
    ledger->show();
    for (auto* b : ledger->findChildren<QToolButton*>())
      if (b->isVisible() && b->objectName().startsWith("ToolButton")) shown << b->text();
    queryMay(*ledger);
    for (int r = 0; r < ledger->Bill().recordCount(); ++r) kinds << field(*ledger, r, "czy");
    office = ledger->findChild<QTableView*>()->model()->headerData(1, Qt::Horizontal).toString();
    testsupport::screenshot(ledger, "home_ledger");
    // A house filter narrows the lines, not the fill.
    ledger->edtCheck->setText("A#101");
    ledger->BitBtn22Click();
    EXPECT_EQ(testdata::text(*dm->connection(), "select count(*) from dzday where czy='车位费'"), "1");
    for (int r = 0; r < ledger->Bill().recordCount(); ++r) EXPECT_EQ(field(*ledger, r, "fw_code"), "A#101");
    return 0;
  });
  shell.window().Action("act_stat_mx")->trigger();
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
  for (int r = 0; r < ledger.Bill().recordCount(); ++r)
    if (field(ledger, r, "czy") == u("车位费")) grid->setCurrentIndex(grid->model()->index(r, 0));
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
  QString space;
  for (int r = 0; r < report.Bill().recordCount(); ++r)
    if (db::displayText(report.Bill().valueAt(r, report.Bill().fieldIndex("fw_code"))) == "P1")
      space = db::displayText(report.Bill().valueAt(r, report.Bill().fieldIndex("glc"))) + "|" +
              db::moneyText(report.Bill().valueAt(r, report.Bill().fieldIndex("month5"))) + "|" +
              db::moneyText(report.Bill().valueAt(r, report.Bill().fieldIndex("month4")));
  EXPECT_EQ(space, "|200.00|0.00");
  EXPECT_EQ(report.Grid()->model()->headerData(0, Qt::Horizontal).toString(), u("管理处"));
  testsupport::screenshot(&report, "home_monthly_report");
}

// The daily report fills by payment day or, in lodgehome, by the day the money fell due.
TEST_F(HomeLedgerWindow, TheDailyReportQueriesByPaymentOrDueDate) {
  Tclass_ctr_form ctr;
  TfrmStat_mx1 report(*dm, ctr);
  report.show();  // its first showing queries the current month
  report.dtStart->setDate(QDate(2025, 5, 1));
  report.dtEnd->setDate(QDate(2025, 5, 31));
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
  EXPECT_DOUBLE_EQ(received(), 4830);
}

// A month of check-ins with deposits, one paid in part, a bill paid in part, a bill paid in
// full, an extra fee with a deposit paid in part, a check-out, other expense and income and a parking fee: each day's columns
// add up to its 合计金额, and the deposits show in the report's one deposit column as in the
// ledger behind it.
TEST_F(HomeLedgerWindow, EveryColumnOfTheDailyReportShowsItsMoneyAndTheyAddUp) {
  db::Connection& c = *dm->connection();
  const QDate july2(2025, 7, 2), july5(2025, 7, 5), july7(2025, 7, 7);
  testdata::insertRow(c, "client_into", {{"fw_code", "A#201"}, {"glc", u("一处")}, {"kdrq", july2}, {"startdate", july2},
                                         {"sbyj", 1500}, {"yj1", 1000}, {"yj2", 500}, {"yjfy", 3000}, {"rzds", 20},
                                         {"rzqt", 30}, {"field1", 50}, {"hj", 4600}, {"ysje", 4600}, {"istrue", true}});
  testdata::insertRow(c, "client_into", {{"fw_code", "A#202"}, {"glc", u("一处")}, {"kdrq", july2}, {"startdate", july2},
                                         {"sbyj", 600}, {"yj1", 600}, {"yjfy", 2000}, {"hj", 2000}, {"ysje", 2600},
                                         {"yskye", 600}, {"istrue", true}});
  // Paid 1000 of 1220, 50 of it brought in; paid in full with a late fee.
  testdata::insertRow(c, "cb", {{"fw_code", "A#101"}, {"glc", u("一处")}, {"thismonth", "202507"}, {"isover", true},
                                {"fwzj", 1000}, {"ydfy", 120}, {"lsfy", 30}, {"dsf", 20}, {"up_yskye", 50},
                                {"ysje", 1220}, {"ssje", 1000}, {"yskye", 220}, {"cldate", july5}});
  testdata::insertRow(c, "cb", {{"fw_code", "A#105"}, {"glc", u("一处")}, {"thismonth", "202507"}, {"isover", true},
                                {"fwzj", 700}, {"znj", 7}, {"ysje", 707}, {"ssje", 707}, {"yskye", 0}, {"cldate", july5}});
  // An extra fee of 500 with 40 brought in, 400 of the 540 paid.
  testdata::insertRow(c, "bfy", {{"code", "A#101"}, {"glc", u("一处")}, {"yj", 300}, {"fwzj", 200}, {"hj", 400},
                                 {"up_yskye", 40}, {"yskye", 140}, {"expand9", july7}});
  // Deposit 1000 back less rent 300, a penalty of 100 and electricity 50.
  testdata::insertRow(c, "tf", {{"fw_code", "A#103"}, {"glc", u("一处")}, {"yj", 1000}, {"thfz", 300}, {"wyj", 100},
                                {"ydfy", 50}, {"yskye", 0}, {"tfje", 550}, {"tfdate", july7}, {"cldate", july7}});
  testdata::insertRow(c, "baseinfo", {{"flag", 23}, {"name", u("修理")}, {"expand12", 80}, {"expand9", july7}});
  testdata::insertRow(c, "baseinfo", {{"flag", 8}, {"code", "A#101"}, {"expand12", 60}, {"expand9", july7}});
  testdata::insertRow(c, "cw_sf", {{"cw_code", "P1"}, {"hj", 150}, {"expand9", july7}});

  dm->settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
  dm->settings.FeeNameTv = u("电视费");
  dm->settings.FeeNameOther = u("卫生费");
  dm->settings.CustomFeeNames = {u("网费"), u("管理费"), u("停车费"), u("空调费"), u("垃圾费"), u("杂费")};
  Tclass_ctr_form ctr;
  TfrmStat_mx1 report(*dm, ctr);
  report.show();
  report.dtStart->setDate(QDate(2025, 7, 1));
  report.dtEnd->setDate(QDate(2025, 7, 31));
  report.BitBtn1Click();
  auto* grid = report.findChild<QTableView*>();
  db::Query& q = report.Bill();
  // The money columns that make up the amount due, other expense counted against it, each shown.
  const QStringList parts = {"zj",     "cqgf",   "dj",     "wyj",    "rsf", "lsf", "df",  "mqf", "dsf", "qtf",
                             "field1", "field2", "field3", "field4", "field5", "field6", "znj", "pcf", "wh"};
  const Settings& st = dm->appSettings();
  QStringList captions = {u("租金"), u("押金"), u("定金"), u("违约金")};
  for (const QString& meter : st.MeterNames) captions << meter + u("费");
  captions << st.FeeNameTv << st.FeeNameOther;
  for (const QString& fee : st.CustomFeeNames) captions << fee;
  captions << u("滞纳金") << u("其他收入") << u("其他支出");
  QStringList shown;
  for (int col = 0; col < grid->model()->columnCount(); ++col)
    if (!grid->isColumnHidden(col)) shown << grid->model()->headerData(col, Qt::Horizontal).toString();
  for (const QString& caption : captions) EXPECT_EQ(shown.count(caption), 1) << caption.toStdString();
  ASSERT_EQ(q.recordCount(), 4);  // July 2nd, 5th and 7th, and the 7th of the money without office
  Money allDue, deposits;
  for (int r = 0; r < q.recordCount(); ++r) {
    Money sum;
    for (const QString& part : parts) {
      const Money m = Money::fromYuan(q.valueAt(r, q.fieldIndex(part)).toDouble());
      sum += part == "wh" ? Money() - m : m;
    }
    const Money due = Money::fromYuan(q.valueAt(r, q.fieldIndex("ysje")).toDouble());
    EXPECT_EQ(sum, due) << r;
    allDue += due;
    deposits += Money::fromYuan(q.valueAt(r, q.fieldIndex("cqgf")).toDouble());
  }
  // Check-ins 4600 + 2600, bills 1170 + 707, extra fee 500, check-out -550, expense -80, income
  // 60, parking 150; deposits 1500 + 600 + 300 - 1000.
  EXPECT_EQ(allDue, Money::fromYuan(9157));
  EXPECT_EQ(deposits, Money::fromYuan(1400));
  const QString footer = report.Footer()->text();
  EXPECT_TRUE(footer.contains(u("合计金额：9157.00"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(u("押金：1400.00"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(u("其他收入：210.00"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(u("其他支出：80.00"))) << footer.toStdString();
  EXPECT_FALSE(footer.contains(u("房屋押金"))) << footer.toStdString();
  testsupport::screenshot(&report, "home_daily_report_july");

  // The charge ledger behind the report holds the same deposits.
  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  ledger.dtStart->setDate(QDate(2025, 7, 1));
  ledger.dtEnd->setDate(QDate(2025, 7, 31));
  ledger.BitBtn22Click();
  Money ledgerDeposits;
  for (int r = 0; r < ledger.Bill().recordCount(); ++r)
    ledgerDeposits += Money::fromYuan(ledger.Bill().valueAt(r, ledger.Bill().fieldIndex("cqgf")).toDouble());
  EXPECT_EQ(ledgerDeposits, deposits);
}

// Every day of the daily report has its amount due less the previous balance, bills and
// check-outs that recorded no balance included.
TEST_F(HomeLedgerWindow, EveryDayOfTheDailyReportHasItsAmountDue) {
  // An operator's hidden columns of lodgedesk's report are not applied here.
  dm->state.OperatorName = u("安");
  dm->connection()->execute(u("insert into cxgrid_fields(formname,cxgridname,fields_name,istrue,czy) "
                               "values('frmStat_mx1','cxGrid','合计金额',false,'安')"));
  Tclass_ctr_form ctr;
  TfrmStat_mx1 report(*dm, ctr);
  report.show();
  EXPECT_FALSE(report.findChild<QTableView*>()->isColumnHidden(2));
  report.dtStart->setDate(QDate(2025, 5, 1));
  report.dtEnd->setDate(QDate(2025, 5, 31));
  report.BitBtn1Click();
  auto* grid = report.findChild<QTableView*>();
  ASSERT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), u("合计金额"));
  std::map<QString, QString> due;
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    due[grid->model()->index(r, 1).data().toString()] = grid->model()->index(r, 2).data().toString();
    // No document of the month carried a balance: each day's difference is 0, never empty.
    EXPECT_EQ(grid->model()->index(r, 6).data().toString(), "0.00") << r;
  }
  const std::map<QString, QString> expected = {
      {"2025-05-02", "850.00"},  {"2025-05-05", "-80.00"},  {"2025-05-06", "60.00"},
      {"2025-05-07", "300.00"},  {"2025-05-08", "50.00"},   {"2025-05-09", "200.00"},
      {"2025-05-10", "1800.00"}, {"2025-05-20", "-600.00"}, {"2025-05-25", "-300.00"}};
  EXPECT_EQ(due, expected);
  EXPECT_TRUE(report.Footer()->text().contains(u("合计金额：2280.00"))) << report.Footer()->text().toStdString();
}

// The ledger's 合计金额 is there for the export but hidden; the charge type shows by its name,
// the house's type and the current contract's start are looked up by house code.
TEST_F(HomeLedgerWindow, TheLedgerLooksUpChargeTypeHouseTypeAndContractStart) {
  db::Connection& c = *dm->connection();
  const qlonglong way = testdata::insertRow(c, "baseinfo", {{"flag", 305}, {"code", u("银行转帐")}});
  c.execute(QStringLiteral("update client_into set sflx_type=%1 where fw_code='A#104'").arg(way));
  c.execute(u("update baseinfo set fwlx='两室一厅' where flag=4 and code='A#104'"));
  Tclass_ctr_form ctr;
  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  ledger.show();
  queryMay(ledger);
  QTableView* grid = ledger.findChild<QTableView*>();
  QAbstractItemModel* m = grid->model();
  auto column = [&](const QString& caption) {
    for (int col = 0; col < m->columnCount(); ++col)
      if (m->headerData(col, Qt::Horizontal).toString() == caption) return col;
    return -1;
  };
  const int total = column(u("合计金额"));
  ASSERT_GE(total, 0);
  EXPECT_TRUE(grid->isColumnHidden(total));
  struct Line {
    QString way, type, start, total;
  };
  std::map<QString, Line> byKind;
  for (int r = 0; r < m->rowCount(); ++r) {
    auto text = [&](const char* caption) { return m->index(r, column(u(caption))).data().toString(); };
    byKind[field(ledger, r, "czy") + field(ledger, r, "fw_code")] = {text("收费方式"), text("房型"), text("合同开始日期"),
                                                                     text("合计金额")};
  }
  const Line checkin = byKind[u("入住A#104")];
  EXPECT_EQ(checkin.way, u("银行转帐"));
  EXPECT_EQ(checkin.type, u("两室一厅"));
  EXPECT_EQ(checkin.start, "2025-05-10");
  EXPECT_EQ(checkin.total, "1800.00");
  // A house without a current contract shows no start; a bill with no previous balance its due.
  const Line bill = byKind[u("收租水电A#101")];
  EXPECT_EQ(bill.start, "");
  EXPECT_EQ(bill.total, "850.00");
  EXPECT_TRUE(ledger.findChild<QLabel*>("Footer")->text().startsWith(u("记录数：9")))
      << ledger.findChild<QLabel*>("Footer")->text().toStdString();
  testsupport::screenshot(&ledger, "home_ledger_lookups");
  // The filter boxes offer no pick lists.
  Q_EMIT ledger.edtCheck->textEdited("A#1");
  Q_EMIT ledger.Edit1->textEdited(u("甲"));
  for (auto* list : ledger.findChildren<QListWidget*>()) EXPECT_FALSE(list->isVisible()) << list->objectName().toStdString();
}

// The monthly report by due date puts a check-in in the month its contract starts and a bill in
// the month its reading period ends; the parking fee keeps its payment month.
TEST_F(HomeLedgerWindow, TheMonthlyReportByDueDateMovesCheckinsAndBills) {
  Tclass_ctr_form ctr;
  TfrmStat_mx2 report(*dm, ctr);
  report.year->setValue(2025);
  auto figures = [&] {
    std::map<QString, QString> out;
    for (int r = 0; r < report.Bill().recordCount(); ++r) {
      QStringList months;
      for (int k = 4; k <= 6; ++k)
        months << db::moneyText(report.Bill().valueAt(r, report.Bill().fieldIndex(QStringLiteral("month%1").arg(k))));
      out[db::displayText(report.Bill().valueAt(r, report.Bill().fieldIndex("fw_code")))] = months.join('|');
    }
    return out;
  };
  report.BitBtn1Click();
  const auto byPayment = figures();
  auto* byDueButton = report.findChild<QPushButton*>("BitBtn2");
  ASSERT_NE(byDueButton, nullptr);
  EXPECT_FALSE(byDueButton->isHidden());
  byDueButton->click();
  const auto byDue = figures();
  struct Case {
    const char* house;
    const char* paid;  // April|May|June by payment date
    const char* due;   // the same by due date
  };
  for (const Case& c : {Case{"A#101", "0.00|610.00|900.00", "850.00|660.00|0.00"},
                        Case{"A#102", "2500.00|300.00|0.00", "0.00|2800.00|0.00"},
                        Case{"P1", "0.00|200.00|0.00", "0.00|200.00|0.00"}}) {
    SCOPED_TRACE(c.house);
    EXPECT_EQ(byPayment.at(c.house), c.paid);
    EXPECT_EQ(byDue.at(c.house), c.due);
  }
  testsupport::screenshot(&report, "home_monthly_report_by_due_date");
}

// The bill list reprints lodgehome's bills: the notice by the bill alone on bill.frf, the receipt
// with the house's current contract on bill3.frf, each numbered by the bill's id, with the notice
// and the product line; a house no longer let has no receipt to reprint.
TEST_F(HomeLedgerWindow, TheBillListReprintsTheNoticeAndTheReceipt) {
  db::Connection& c = *dm->connection();
  ASSERT_TRUE(report::installDefaultTemplates());
  DmPrintEnvironment environment(*dm);
  report::setPrintEnvironment(&environment);
  dm->state.PrintNotice = u("公告：月底前交清");
  auto houseId = [&](const char* code) {
    return testdata::text(c, QStringLiteral("select cstr(id) from baseinfo where flag=4 and code='%1'").arg(code));
  };
  // The let house A#104 and its paid May bill; A#101's April bill, its tenant gone.
  c.execute(QStringLiteral("update client_into set fw_id=%1 where fw_code='A#104'").arg(houseId("A#104")));
  c.execute(QStringLiteral("update cb set fw_id=%1 where fw_code='A#101'").arg(houseId("A#101")));
  const qlonglong let = testdata::insertRow(
      c, "cb", {{"fw_id", houseId("A#104").toLongLong()}, {"fw_code", "A#104"}, {"glc", u("一处")}, {"lxr", u("丁")},
                {"thismonth", "202505"}, {"isover", true}, {"ysje", 1234}, {"ssje", 1234}, {"fwzj", 1234},
                {"bszj", 999}, {"cldate", QDate(2025, 5, 30)}, {"bm_id", 4}});
  const QString gone = testdata::text(c, "select cstr(id) from cb where fw_code='A#101' and thismonth='202504'");

  TfrmQry_money list(*dm);
  list.show();
  list.yearFrom->setValue(2025);
  list.monthFrom->setValue(4);
  list.yearTo->setValue(2025);
  list.monthTo->setValue(5);
  list.Refresh();
  QAbstractItemModel* m = list.Grid()->model();
  for (int col = 0; col < m->columnCount(); ++col) EXPECT_NE(m->headerData(col, Qt::Horizontal).toString(), u("合同租金"));
  for (const char* button : {"btnTzd", "btnSfd"}) EXPECT_TRUE(list.findChild<QPushButton*>(button)->isVisible());
  EXPECT_FALSE(list.findChild<QPushButton*>("btnSfd2")->isVisible());
  auto select = [&](const QString& id) {
    for (int r = 0; r < list.Bill().recordCount(); ++r)
      if (db::displayText(list.Bill().valueAt(r, list.Bill().fieldIndex("id"))) == id)
        list.Grid()->setCurrentIndex(m->index(r, 0));
  };
  auto print = [&](int which, const char* sample) {
    QString page, templateTitle;
    dialogs.onModal([&](QObject* form) {
      auto* preview = dynamic_cast<report::TFrmPreView*>(form);
      EXPECT_NE(preview, nullptr);
      if (!preview) return 0;
      page = preview->report().pageText(0);
      QString error;
      const QString pdf = install.file(QString::fromLatin1(sample));
      EXPECT_TRUE(report::exportPdf(preview->report(), pdf, &error)) << error.toStdString();
      testsupport::KeepReportSample(pdf);
      return 0;
    });
    list.Reprint(which);
    return page;
  };
  select(QString::number(let));
  const QString notice = print(0, "home_reprint_notice.pdf");
  const QString receipt = print(1, "home_reprint_receipt.pdf");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
  for (const QString& page : {notice, receipt}) {
    EXPECT_TRUE(page.contains(u("单号：") + QString::number(let))) << page.toStdString();
    EXPECT_TRUE(page.contains("A#104"));
    EXPECT_TRUE(page.contains("1234"));
    EXPECT_TRUE(page.contains(u("公告：月底前交清")));
    EXPECT_TRUE(page.contains(bill::kHomeFooter));
  }
  EXPECT_TRUE(notice.contains(u("房屋租金水电收费单"))) << notice.toStdString();
  EXPECT_TRUE(receipt.contains(u("房屋租金水电收费收据"))) << receipt.toStdString();

  // A#101 is let no more: the notice still prints, the receipt has nothing to print.
  select(gone);
  const QString goneNotice = print(0, "home_reprint_notice_gone.pdf");
  EXPECT_TRUE(goneNotice.contains(u("单号：") + gone)) << goneNotice.toStdString();
  dialogs.clear();
  list.Reprint(1);
  EXPECT_EQ(dialogs.messages(), QStringList{u("没有数据打印")});
  report::setPrintEnvironment(nullptr);
}

// A year of twelve let houses: a check-in each in January, a bill each month paid early the
// next month (December's stays open on every fourth house), and three parking spaces paid monthly.
struct HomeYearReports : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;
  // Money received per house (or space) and month of payment, as the documents were written.
  std::map<QString, std::map<int, double>> received;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    db::Connection& c = *file;
    for (int i = 0; i < 12; ++i) {
      const QString code = QStringLiteral("B#%1").arg(201 + i);
      const QString office = i % 2 ? u("二处") : u("一处");
      const QString tenant = u("租户") + QString::number(i + 1);
      const qlonglong house = testdata::insertRow(
          c, "baseinfo", {{"flag", 4}, {"code", code}, {"expand30", office}, {"fwlx", u("一室一厅")}, {"bm_id", i}});
      const QDate in(2025, 1, 2 + i);
      testdata::insertRow(c, "client_into", {{"fw_id", house}, {"fw_code", code}, {"glc", office}, {"zkhname", tenant},
                                             {"startdate", in}, {"kdrq", in}, {"hj", 3000}, {"ysje", 3000},
                                             {"sbyj", 1000}, {"yjfy", 2000}, {"istrue", true}});
      received[code][1] += 3000;
      for (int m = 1; m <= 12; ++m) {
        const double due = 1000 + 10 * i;
        const bool paid = m < 12 || i % 4;
        const QDate cl = QDate(2025, m, 1).addMonths(1).addDays(4 + i % 3);
        const qlonglong bill = testdata::insertRow(
            c, "cb", {{"fw_id", house}, {"fw_code", code}, {"glc", office}, {"lxr", tenant},
                      {"thismonth", QStringLiteral("2025%1").arg(m, 2, 10, QLatin1Char('0'))}, {"isover", paid},
                      {"ysje", due}, {"fwzj", 900}, {"ydfy", due - 900},
                      {"cbdatetime", QDate(2025, m, 1).addMonths(1).addDays(-1)}, {"bm_id", i}});
        if (i % 2 == 0) c.execute(QStringLiteral("update cb set up_yskye=0 where id=%1").arg(bill));  // the odd houses' bills recorded no balance
        if (paid) {
          c.execute(QStringLiteral("update cb set ssje=%1,cldate=#%2# where id=%3")
                        .arg(due)
                        .arg(cl.toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(bill));
          if (cl.year() == 2025) received[code][cl.month()] += due;
        }
      }
    }
    for (int p = 1; p <= 3; ++p)
      for (int m = 1; m <= 12; ++m) {
        testdata::insertRow(c, "cw_sf", {{"cw_code", QStringLiteral("P%1").arg(p)}, {"zkhname", u("车主")},
                                         {"hj", 150}, {"expand9", QDate(2025, m, 9)}});
        received[QStringLiteral("P%1").arg(p)][m] += 150;
      }
    dm = std::make_unique<THomeDM>();
    dm->AttachConnection(std::move(file));
  }
};

TEST_F(HomeYearReports, TheMonthlyAndDailyReportsOfAYearAddUpToTheDocuments) {
  Tclass_ctr_form ctr;
  TfrmStat_mx2 monthly(*dm, ctr);
  monthly.resize(1366, 700);
  monthly.year->setValue(2025);
  monthly.BitBtn1Click();
  std::map<QString, std::map<int, double>> shown;
  for (int r = 0; r < monthly.Bill().recordCount(); ++r) {
    const QString house = db::displayText(monthly.Bill().valueAt(r, monthly.Bill().fieldIndex("fw_code")));
    for (int k = 1; k <= 12; ++k) {
      const double v = monthly.Bill().valueAt(r, monthly.Bill().fieldIndex(QStringLiteral("month%1").arg(k))).toDouble();
      if (v != 0) shown[house][k] = v;
    }
  }
  EXPECT_EQ(shown, received);
  testsupport::screenshot(&monthly, "home_year_monthly_report");
  monthly.BitBtn2Click();
  testsupport::screenshot(&monthly, "home_year_monthly_report_by_due_date");

  // The daily report of the year: what was received, and each day's due adds up to it here.
  TfrmStat_mx1 daily(*dm, ctr);
  daily.resize(1366, 700);
  daily.show();
  daily.dtStart->setDate(QDate(2025, 1, 1));
  daily.dtEnd->setDate(QDate(2025, 12, 31));
  daily.BitBtn1Click();
  double total = 0;
  for (const auto& [house, months] : received)
    for (const auto& [month, amount] : months) total += amount;
  double sumReceived = 0, sumDue = 0;
  for (int r = 0; r < daily.Bill().recordCount(); ++r) {
    sumReceived += daily.Bill().valueAt(r, daily.Bill().fieldIndex("ssje")).toDouble();
    sumDue += daily.Bill().valueAt(r, daily.Bill().fieldIndex("ysje")).toDouble();
  }
  EXPECT_DOUBLE_EQ(sumReceived, total);
  EXPECT_DOUBLE_EQ(sumDue, total);
  testsupport::screenshot(&daily, "home_year_daily_report");

  TfrmStat_mx ledger(*dm, dm->appSettings(), ctr);
  ledger.resize(1366, 700);
  ledger.show();
  ledger.dtStart->setDate(QDate(2025, 1, 1));
  ledger.dtEnd->setDate(QDate(2025, 12, 31));
  ledger.BitBtn22Click();
  EXPECT_EQ(ledger.Bill().recordCount(), 12 + 11 * 12 + 36);  // December's bills are paid in January
  testsupport::screenshot(&ledger, "home_year_ledger");

  TfrmQry_money bills(*dm);
  bills.resize(1366, 700);
  bills.show();
  bills.yearFrom->setValue(2025);
  bills.monthFrom->setValue(1);
  bills.yearTo->setValue(2025);
  bills.monthTo->setValue(12);
  bills.Refresh();
  EXPECT_EQ(bills.Bill().recordCount(), 12 * 12 - 3);
  testsupport::screenshot(&bills, "home_year_bill_list");
}

}  // namespace
