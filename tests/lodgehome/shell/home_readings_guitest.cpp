// lodgehome's meter-reading and batch windows opened as the program opens them: 每月抄表 and
// 批量抄表 by their function codes, batch charging from the payment window's command, batch
// approval by the ledger's form code.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "common/engine/form_codes.h"
#include "common/shell/print_environment.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/fees/u_pljs_ui.h"
#include "common/billing/readings/uoperation2_ui.h"
#include "common/billing/readings/uoperation_ui.h"
#include "common/billing/fees/upl_sf_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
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

// lodgehome's shell on 2024-05-17 over two let houses "1#11" and "1#12" (monthly, settlement day
// 20, rent paid to 2024-05-20, check-in readings 1/10/100/1000); house 11 has its March ("03",
// cold water 4) and April ("4", cold water 6) bills.
struct HomeReadingWindows : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  Tclass_ctr_form ctr;
  // Built in SetUp rather than as a plain member, because the shell is to find dm with its
  // connection, rights and settings already in place.
  std::unique_ptr<home::HomeShell> shell;
  DmPrintEnvironment printEnvironment{dm};

  void SetUp() override {
    // The 17th lies three days before the settlement day and the rent date of 20 May, and makes
    // 202405 the current month in which new bills are expected.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    auto c = testdata::freshDb();
    // House 12 first: the clients take the ids after the houses.
    for (int id : {12, 11}) {
      testdata::House h;
      h.id = id;
      h.building = QStringLiteral("1");
      h.room = QString::number(id);
      h.rent = 1000;
      h.rentPaidTo = QDate(2024, 5, 20);
      h.tenant = id == 11 ? u("张三") : u("李四");
      h.state = testdata::HouseState::Let;
      testdata::addHouse(*c, h,
                         {{"expand10", true}, {"expand30", u("一区")}, {"z1", 12}, {"z2", 3}, {"z3", 0.6}, {"z4", 4},
                          {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}});
    }
    // There is no where clause, so both tenants get the same check-in readings. They are the
    // previous readings for house 12, which has no bills yet.
    c->execute("update client_into set jfdate=20,rs=1,ls=10,df=100,mq=1000,cs_cb_date='2024-01-20',startdate='2024-01-20'");
    // n raises the cold-water reading by 5 a bill: March 10 + 5 = 15, April 10 + 10 = 20. The use
    // in lsyl is set apart from this as 4 and 6, so a chart worked out from the readings (5 and 5)
    // would not pass.
    int n = 0;
    for (const auto& [month, cbMonth, cold] : {std::tuple{"202403", "03", 4.0}, std::tuple{"202404", "4", 6.0}}) {
      testdata::Bill b;
      b.houseId = 11;
      b.houseCode = QStringLiteral("1#11");
      b.month = QLatin1String(month);
      b.closed = true;
      testdata::addBill(*c, b,
                        {{"istrue", true}, {"iscb", true}, {"cb_year", "2024"}, {"cb_month", cbMonth}, {"lsyl", cold},
                         {"rs", 1.0}, {"ls", 10.0 + (++n) * 5}, {"df", 100.0}, {"mq", 1000.0}});
    }
    // The order matters: the startup datasets need the attached connection, and the shell further
    // down is created over the finished state.
    dm.AttachConnection(std::move(c));
    ASSERT_TRUE(dm.OpenStartupDatasets());
    dm.state.Product = ProductKind::Home;
    dm.state.OperatorName = u("王五");
    dm.state.RightDataOperation = true;
    dm.state.RightExport = true;
    dm.settings.UtilitiesMonthly = QStringLiteral("0");
    dm.settings.BillIncludesRent = QStringLiteral("1");
    // The names go by position: hot water, cold water, electricity, gas. The grid heading 冷水前刻度
    // expected below uses the second.
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
    shell = std::make_unique<home::HomeShell>(dm, ctr);
    ASSERT_TRUE(report::installDefaultTemplates());
    report::setPrintEnvironment(&printEnvironment);
  }
  void TearDown() override {
    // The print environment is registered globally by pointer, so it is withdrawn before the
    // member dies. The shell goes next, while dm and ctr, to which it was given references, still
    // exist.
    report::setPrintEnvironment(nullptr);
    shell.reset();
    Clock::reset();
  }

  QString text(const QString& sql) { return testdata::text(*dm.connection(), sql); }
  // Runs a function as the menu would. A failed ASSERT returns only from this helper and not from
  // the calling test, which is why the tests check afterwards that their window opened.
  void dispatch(const char* action) {
    QAction* a = shell->window().Action(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
};

// Flattens the chart's bars into one list, set by set, skipping series of other kinds. A chart
// without bars gives an empty list.
QList<double> barValues(QChart* chart) {
  QList<double> values;
  for (QAbstractSeries* s : chart->series())
    if (auto* bars = qobject_cast<QBarSeries*>(s))
      for (QBarSet* set : bars->barSets())
        for (int i = 0; i < set->count(); ++i) values << set->at(i);
  return values;
}

// 每月抄表 (code 27): lodgehome's buttons and grid; picking a house charts its year's cold water
// and electricity; the saved reading goes on from April's, without a document number.
TEST_F(HomeReadingWindows, SingleReadingOpensByItsCodeAndSavesWithoutDocumentNumber) {
  // The checks on the window live in a callback. Without this flag, a window that never opened
  // would skip them all and the test would pass.
  bool opened = false;
  dialogs.onModal([&](QObject* o) {
    auto* f = dynamic_cast<TfrmOperation*>(o);
    // The ASSERT macros work only in functions returning void and this callback returns int, so
    // the check is an EXPECT followed by an explicit return.
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    opened = true;
    EXPECT_EQ(f->windowTitle(), u("每月抄表"));
    EXPECT_EQ(child<QPushButton>(f, "btnAdd")->text(), u("单个抄表"));
    // isHidden tells whether the widget itself was hidden, whereas isVisible would also be false
    // merely because the window is not shown.
    for (const char* hidden : {"BitBtn3", "BitBtn5", "btnBatch"}) EXPECT_TRUE(child<QPushButton>(f, hidden)->isHidden()) << hidden;
    EXPECT_FALSE(child<QTabWidget>(f, "PageControl1")->isTabVisible(1));
    QAbstractItemModel* grid = child<QTableView>(f, "cxGrid1")->model();
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), u("管理处"));
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), u("单号"));
    EXPECT_EQ(grid->headerData(12, Qt::Horizontal).toString(), u("冷水前刻度"));

    // The entry is started first, then the house is picked by its code, which fills in the month
    // and the previous readings.
    f->btnAddClick();
    f->SpeedButton5Click(QStringLiteral("1#11"));
    EXPECT_EQ(child<QSpinBox>(f, "RzSpinEdit2")->value(), 5);
    EXPECT_EQ(child<QLineEdit>(f, "edt_upls")->text(), QString("20"));  // April's cold-water reading
    // "03" and "4" are the months 3 and 4 of the house's cold-water chart.
    EXPECT_EQ(barValues(f->chart(1)), (QList<double>{4, 6}));
    EXPECT_TRUE(barValues(f->chart(0)).isEmpty());
    // Each new reading lies above the previous one. Cold water goes from 20 to 27, which gives the
    // use of 7 checked in the saved row.
    testsupport::type(f, "edt_rs", "3");
    testsupport::type(f, "edt_ls", "27");
    testsupport::type(f, "edt_df", "150");
    testsupport::type(f, "edt_mq", "1001");
    testsupport::screenshot(f, "home_single_reading");
    f->btnSaveClick();
    // The add button becoming available again is the sign that the entry was saved; otherwise the
    // last message is printed as the reason.
    EXPECT_TRUE(child<QPushButton>(f, "btnAdd")->isEnabled()) << dialogs.lastMessage().toStdString();
    // A quote typed into the filter is looked for as text.
    child<QLineEdit>(f, "edtFindCode")->setText(QStringLiteral("1#1'1"));
    testsupport::click(f, "BitBtn2");
    EXPECT_EQ(f->bills().recordCount(), 0);
    child<QLineEdit>(f, "edtFindCode")->setText(QStringLiteral("1#11"));
    testsupport::click(f, "BitBtn2");
    // House 11 has three bills in cb by now, counting March and April, yet the window lists just
    // one.
    EXPECT_EQ(f->bills().recordCount(), 1);
    // The bill's notice: lodgehome's product line at its foot.
    QString page;
    // A second handler is registered inside the first, before the click, to receive the preview
    // that the notice opens. It only copies the page text, since the preview is gone by the time
    // the text is checked.
    dialogs.onModal([&page](QObject* form) {
      auto* preview = dynamic_cast<report::TFrmPreView*>(form);
      EXPECT_NE(preview, nullptr);
      if (preview) page = preview->report().pageText(0);
      return 0;
    });
    testsupport::click(f, "BitBtn1");
    EXPECT_TRUE(page.contains(bill::kHomeFooter)) << page.toStdString();
    // lodgehome keeps no document numbers: the notice is numbered by the bill's id.
    EXPECT_TRUE(page.contains(u("单号：") + f->bills().asString("id"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("1#11"))) << page.toStdString();
    return 0;
  });
  dispatch("act_sf_cb");
  EXPECT_TRUE(opened);
  // A missing document number is written as "-" so that null shows up in the compared text. The
  // rest is month, previous reading, new reading, use and operator.
  EXPECT_EQ(testdata::rowText(*dm.connection(),
                              "select iif(isnull(dj_h),'-',dj_h),cb_month,upls,ls,lsyl,oprman_cb from cb where thismonth='202405'"),
            u("-/05/20/27/7/王五"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 27);
}

// 批量抄表 (code 9): the current month's list without month boxes, then the bills of the sheet.
TEST_F(HomeReadingWindows, BatchReadingListsTheMonthAndMakesItsBills) {
  bool opened = false;
  dialogs.onModal([&](QObject* o) {
    auto* f = dynamic_cast<TfrmOperation2*>(o);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    opened = true;
    // The month cannot be chosen here, so the list has to take it from the clock.
    EXPECT_TRUE(child<QSpinBox>(f, "RzSpinEdit1")->isHidden());
    f->btnRefreshClick();
    EXPECT_EQ(dialogs.lastMessage(), u("查询完毕！"));
    EXPECT_EQ(f->list().recordCount(), 2);
    // Stands in for typing into the sheet. The list starts from the previous readings, so house 11
    // goes from 20 to 23 and house 12 from its check-in reading 10 to 13: a use of 3 each. The
    // window's dataset must be reopened to see the change.
    dm.connection()->execute("update plcb set ls=ls+3");
    f->list().reopen();
    testsupport::screenshot(f, "home_batch_reading");
    f->BitBtn2Click();
    EXPECT_EQ(dialogs.lastMessage(), u("处理完毕！"));
    EXPECT_EQ(child<QPlainTextEdit>(f, "Memo1")->toPlainText(), QString());
    return 0;
  });
  dispatch("act_plcb");
  EXPECT_TRUE(opened);
  EXPECT_EQ(testdata::column(*dm.connection(), "select lsyl from cb where thismonth='202405' order by fw_id", "lsyl"),
            QStringList({"3", "3"}));
  // Null and empty text both count as having no document number.
  EXPECT_EQ(text("select count(*) from cb where thismonth='202405' and iif(isnull(dj_h),'',dj_h)=''"), QString("2"));
}

// Batch charging as the payment window opens it: filtered by office, this window's ticks only.
TEST_F(HomeReadingWindows, BatchChargingChargesTheTickedBillsOfThisWindow) {
  testdata::Bill b;
  b.houseId = 12;
  b.houseCode = QStringLiteral("1#12");
  b.month = QStringLiteral("202405");
  b.tenant = u("李四");
  // This bill is ticked in the table as well (isqdtf), but unlike the second one it carries the
  // office 一区, so the office filter can tell them apart.
  const qlonglong open = testdata::addBill(*dm.connection(), b,
                                           {{"istrue", true}, {"iscb", true}, {"zjyxq", "2024-06-20"}, {"glc", u("一区")},
                                            {"isqdtf", true}});
  b.houseId = 11;
  b.houseCode = QStringLiteral("1#11");
  b.tenant = u("张三");
  // Ticked in the table by some other window: not this one's.
  const qlonglong other = testdata::addBill(*dm.connection(), b,
                                            {{"istrue", true}, {"iscb", true}, {"zjyxq", "2024-06-20"}, {"isqdtf", true}});
  bool opened = false;
  dialogs.onModal([&](QObject* o) {
    auto* f = dynamic_cast<TfrmPl_sf*>(o);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    opened = true;
    f->show();
    EXPECT_FALSE(child<QLineEdit>(f, "edtGlc")->isHidden());
    auto* grid = child<QTableView>(f, "cxGrid1");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), u("管理处"));
    // Both bills have their tick stored in the table, so a count of 0 shows that the window starts
    // with a selection of its own.
    EXPECT_EQ(f->Selection().count(), 0);
    // The filter is set before selecting, because 选择全部 takes only the bills of the office entered
    // here.
    child<QLineEdit>(f, "edtGlc")->setText(u("一区"));
    f->BitBtn1Click();  // 选择全部 of the office
    EXPECT_EQ(f->Selection().ids(), QList<qlonglong>{open});
    testsupport::screenshot(f, "home_batch_charge");
    // The answer has to be ready before the click, as the charge asks for confirmation while the
    // click is still running.
    dialogs.answerYes();
    f->BitBtn2Click();
    EXPECT_TRUE(dialogs.lastMessage().startsWith(u("批量收费处理完毕！共收费 1 张单据。"))) << dialogs.lastMessage().toStdString();
    f->close();
    return 0;
  });
  OpenBatchCharge(dm);
  EXPECT_TRUE(opened);
  EXPECT_EQ(text(QStringLiteral("select isover from cb where id=%1").arg(open)), QString("True"));
  EXPECT_EQ(text(QStringLiteral("select isover from cb where id=%1").arg(other)), QString("False"));
  // Charging also moves the house's rent date on, from 2024-05-20 to the zjyxq of the charged
  // bill.
  EXPECT_EQ(text("select zjyxq from baseinfo where id=12"), QString("2024-06-20"));
}

// Batch approval as the ledger opens it, with its period, over lodgehome's eight kinds.
TEST_F(HomeReadingWindows, BatchApprovalOpensByItsFormCodeWithThePeriod) {
  // The entry is dated 10 May, the same day as both ends of the period given below, so it is found
  // only if both ends are included.
  testdata::insertRow(*dm.connection(), "cw_sf", {{"id", 1}, {"cw_code", "P1"}, {"hj", 100}, {"expand9", "2024-05-10"}});
  bool opened = false;
  dialogs.onModal([&](QObject* o) {
    auto* f = dynamic_cast<Tfrm_pljs*>(o);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    opened = true;
    f->show();
    EXPECT_EQ(child<QProgressBar>(f, "ProgressBar1")->maximum(), 8);
    testsupport::screenshot(f, "home_batch_approval");
    f->btnOkClick();
    EXPECT_EQ(dialogs.lastMessage(), u("批量审核成功！共审核 1 条数据。"));
    return 0;
  });
  // The callback sets the period as properties on the form before the window is run, so btnOkClick
  // already works with these dates.
  ctr.OpenForm(formcode::kBatchApproval, u("批量审核处理"), [](QDialog* form) {
    form->setProperty("DateFrom", QDate(2024, 5, 10));
    form->setProperty("DateTo", QDate(2024, 5, 10));
  });
  EXPECT_TRUE(opened);
  // The approver's name comes from dm.state.OperatorName, set in SetUp.
  EXPECT_EQ(text("select js_man from cw_sf where id=1"), u("王五"));
}

}  // namespace
