#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QValueAxis>

#include "lodgedesk/engine/dm_fixture.h"
#include "common/engine/form_codes.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/analysis_forms_ui.h"
#include "common/reports/u_mlfx_ui.h"
#include "common/reports/u_srzcfx_ui.h"
#include "common/reports/u_ysf_ui.h"
#include "common/reports/uxzfx_ui.h"
#include "common/shell/ctr_form.h"
#include "support/test_data.h"
#include "support/window_support.h"

using testdata::u;

namespace {

using testsupport::child;
using testsupport::screenshot;

// Two houses of 30 and 10 square metres: A#101 never let, A#102 let from 16 April 2024.
class VacancyWindows : public DataModuleTest {
 protected:
  VacancyWindows() {
    testdata::House h;
    h.room = "101";
    testdata::addHouse(conn(), h, {{"expand7", "A"}, {"expand1", "30"}});
    h.room = "102";
    const qlonglong let = testdata::addHouse(conn(), h, {{"expand7", "A"}, {"expand1", "10"}});
    testdata::insertRow(conn(), "client_into", {{"fw_id", let}, {"startdate", QDate(2024, 4, 16)}});
    RegisterAnalysisForms(dispatcher, dm);
  }
  Tclass_ctr_form dispatcher;
};

TEST_F(VacancyWindows, TheRatioChartPlotsEachMonthAndTheDayGridMarksTheVacantDays) {
  QList<QPointF> points;
  QStringList codes, totals;
  QString footer;
  QColor vacantDay, letDay;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_xzmjfx*>(form);
    child<QSpinBox>(w, "edtYear")->setValue(2024);
    child<QSpinBox>(w, "edtMonth1")->setValue(5);
    child<QSpinBox>(w, "edtMonth2")->setValue(3);
    child<QPushButton>(w, "BitBtn2")->click();  // from after to: refused
    child<QSpinBox>(w, "edtMonth1")->setValue(3);
    child<QSpinBox>(w, "edtMonth2")->setValue(5);
    child<QPushButton>(w, "BitBtn2")->click();
    points = w->series()->points();
    // The month bar ends on the last month, the house bar on the last house of that month.
    EXPECT_EQ(child<QProgressBar>(w, "ProgressBar1")->value(), 5);
    auto* houses = child<QProgressBar>(w, "ProgressBar2");
    EXPECT_EQ(houses->maximum(), testdata::text(conn(), "select count(*) from baseinfo where flag=4").toInt());
    EXPECT_EQ(houses->value(), houses->maximum());
    screenshot(w, "vacant_area_ratio");
    child<QPushButton>(w, "BitBtn1")->click();  // the day grid of the last month analysed
    return 0;
  });
  dialogs.onModal([&](QObject* form) {
    auto* grid = child<QTableView>(form, "cxGrid");
    child<QSpinBox>(form, "edtYear")->setValue(2024);
    child<QSpinBox>(form, "edtMonth")->setValue(4);
    child<QPushButton>(form, "BitBtn2")->click();
    auto* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      codes << m->index(r, 1).data().toString();
      totals << m->index(r, 33).data().toString();
    }
    auto* delegate = static_cast<CellColourDelegate*>(grid->itemDelegate());
    vacantDay = delegate->colourOf(m->index(1, 16));  // A#102, 15 April (day d in column d + 1)
    letDay = delegate->colourOf(m->index(1, 17));     // A#102, 16 April
    footer = child<QLabel>(form, "lblFooter")->text();
    screenshot(static_cast<QWidget*>(form), "vacancy_days");
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kVacantArea, u("每月面积闲置")), 0);

  EXPECT_EQ(dialogs.messages(), QStringList{u("前面月份不能大于后面的结束月份!")});
  // March: both empty, 40 of 40.01; April: 30 all month + 10 for 15 of 30 days; May: 30.
  ASSERT_EQ(points.size(), 3);
  EXPECT_EQ(points[0], QPointF(3, 100));
  EXPECT_EQ(points[1], QPointF(4, 87));
  EXPECT_EQ(points[2], QPointF(5, 75));
  EXPECT_EQ(codes, (QStringList{u("A#101"), u("A#102")}));
  EXPECT_EQ(totals, (QStringList{"30", "15"}));
  EXPECT_EQ(vacantDay, QColor(Qt::red));
  EXPECT_FALSE(letDay.isValid());
  EXPECT_EQ(footer, u("房间数：2    合计闲置天数：45"));
}

// Rent falling due: a monthly house paid to March and a quarterly one paid to November of the
// year before, both opened from the dashboard's code.
TEST_F(DataModuleTest, TheRentFallingDueChartPlotsTheMonthTotals) {
  Tclass_ctr_form dispatcher;
  RegisterAnalysisForms(dispatcher, dm);
  const auto let = [&](const char* room, const char* cycle, QDate paidTo) {
    testdata::House h;
    h.room = u(room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = paidTo;
    const qlonglong id = testdata::addHouse(conn(), h, {{"expand5", 1000}});
    conn().execute(u("update client_into set jzlx='%1',enddate='2024-12-31' where fw_id=%2").arg(u(cycle)).arg(id));
  };
  let("101", "月交租", QDate(2024, 3, 31));
  let("102", "季度交租", QDate(2023, 11, 30));
  QList<QPointF> points;
  QString footer;
  int rows = 0;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_ysf*>(form);
    EXPECT_EQ(child<QSpinBox>(w, "edtYear")->value(), 2024);
    child<QPushButton>(w, "BitBtn22")->click();
    points = w->series()->points();
    rows = child<QTableView>(w, "cxGrid")->model()->rowCount();
    footer = child<QLabel>(w, "lblFooter")->text();
    screenshot(w, "rent_falling_due");
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kPrepaidYear, u("本年预收情况")), 0);
  // Monthly 1000 in April to November; quarterly 3000 in January, April and July (October would
  // fall after the contract's last cycle).
  const double expected[12] = {3000, 0, 0, 4000, 1000, 1000, 4000, 1000, 1000, 1000, 1000, 0};
  ASSERT_EQ(points.size(), 12);
  for (int m = 0; m < 12; ++m) EXPECT_EQ(points[m], QPointF(m + 1, expected[m])) << m + 1;
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(footer.startsWith(u("房间数：2"))) << footer.toStdString();
  EXPECT_TRUE(footer.endsWith(u("预收总额 17000"))) << footer.toStdString();
}

// A year without amounts keeps a readable scale of whole yuan (not 0, 0, 1, 1, 1).
TEST_F(DataModuleTest, TheRentFallingDueChartOfAnEmptyYearKeepsAScale) {
  Tclass_ctr_form dispatcher;
  RegisterAnalysisForms(dispatcher, dm);
  double top = 0;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_ysf*>(form);
    child<QPushButton>(w, "BitBtn22")->click();
    for (QAbstractAxis* axis : w->series()->attachedAxes())
      if (axis->orientation() == Qt::Vertical) top = static_cast<QValueAxis*>(axis)->max();
    return 0;
  });
  dispatcher.OpenForm(formcode::kPrepaidYear, u("本年预收情况"));
  EXPECT_GE(top, 100);
}

// Gross profit through the dashboard's "毛利分析图" code: a bill in March and an expense in May.
TEST_F(DataModuleTest, TheGrossProfitChartHasOneBarPerMonth) {
  Tclass_ctr_form dispatcher;
  RegisterAnalysisForms(dispatcher, dm);
  const qlonglong h = testdata::addHouse(conn());
  testdata::addBill(conn(), {h, "A#101", "202403", u("张三"), 800, 800}, {{"cbdatetime", QDate(2024, 3, 20)}});
  testdata::insertRow(conn(), "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 5, 8)}, {"expand12", 120}});
  QList<double> values;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_mlfx*>(form);
    child<QPushButton>(w, "BitBtn22")->click();
    for (int i = 0; i < w->bars()->count(); ++i) values << w->bars()->at(i);
    screenshot(w, "gross_profit");
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kGrossProfit, u("毛利分析图")), 0);
  EXPECT_EQ(values, (QList<double>{0, 0, 800, 0, -120, 0, 0, 0, 0, 0, 0, 0}));
}

// Income and expense of the current month (March 2024): a check-in on the 1st, an expense on the 5th.
TEST_F(DataModuleTest, TheIncomeExpenseChartHasBothLinesOverTheDays) {
  Tclass_ctr_form dispatcher;
  RegisterAnalysisForms(dispatcher, dm);
  const qlonglong h = testdata::addHouse(conn());
  testdata::insertRow(conn(), "client_into", {{"fw_id", h}, {"kdrq", QDate(2024, 3, 1)}, {"hj", 2800}});
  testdata::insertRow(conn(), "baseinfo", {{"flag", 23}, {"expand9", QDate(2024, 3, 5)}, {"expand12", 300}});
  QList<QPointF> in, out;
  QString footer;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_srzcfx*>(form);
    child<QPushButton>(w, "BitBtn22")->click();
    in = w->income()->points();
    out = w->expense()->points();
    footer = child<QLabel>(w, "lblFooter")->text();
    screenshot(w, "income_expense");
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kIncomeExpense, u("收支分析图")), 0);
  EXPECT_EQ(in, (QList<QPointF>{{1, 2800}, {5, 0}}));
  EXPECT_EQ(out, (QList<QPointF>{{1, 0}, {5, 300}}));
  EXPECT_EQ(footer, u("收入合计：2800.00    支出合计：300.00"));
}

}  // namespace
