/*
 * Drives the profit analysis window through its widgets. Test rows go into the database first;
 * then the action act_ylfx opens the window as a modal dialog, and the test's steps run inside it.
 * The steps switch tabs, set dates, press buttons and read charts, grids and footers back as short
 * texts. Showing a dated tab runs its query at once for the current month, while the vacancy page
 * is queried with its button. The last test compares the pages with figures summed up while its
 * rows are inserted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "lodgedesk/engine/dm_fixture.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/uylfx_ui.h"
#include "common/shell/ctr_form.h"
#include "support/test_data.h"
#include "support/window_support.h"

using testdata::u;
using ylfx::PageKind;

namespace {

// A client with just a name; type and house are handed to addClient as extra columns.
testdata::Client named(const char* name) {
  testdata::Client c;
  c.name = u(name);
  return c;
}

using testsupport::child;
using testsupport::screenshot;

// Reads a line chart as label=value pairs. The x of a point is an index into the category axis, so
// on an axis of 03-02 and 03-12 the point (1, 200) reads 03-12=200. The chart's first horizontal
// axis has to be a QBarCategoryAxis.
QString linePoints(Tfrm_ylfx* w, PageKind page) {
  QStringList out;
  const auto* axis = qobject_cast<QBarCategoryAxis*>(w->chart(page)->axes(Qt::Horizontal).first());
  const QList<QPointF> pts = w->lineSeries(page)->points();
  for (int i = 0; i < pts.size(); ++i) out << axis->at(int(pts[i].x())) + "=" + QString::number(pts[i].y());
  return out.join(',');
}

// The labels are sorted, so the expected text does not depend on the order in which the slices
// were added.
QString slices(Tfrm_ylfx* w, PageKind page) {
  QStringList out;
  for (QPieSlice* s : w->pieSeries(page)->slices()) out << s->label();
  out.sort();
  return out.join(',');
}

// Changing the tab is what loads a page; the tests rely on it to run the query and to set the
// dates back.
void showPage(Tfrm_ylfx* w, PageKind page) {
  child<QTabWidget>(w, "RzPageControl1")->setCurrentWidget(w->pageWidget(page));
}

// Gives each test its own dispatcher with the form registered. The constructor's body runs after
// the base class and the dispatcher member are ready, so both dm and dispatcher can be used there.
class ProfitAnalysisWindow : public DataModuleTest {
 protected:
  ProfitAnalysisWindow() { RegisterProfitAnalysisForm(dispatcher, dm); }
  // Opens the window through the main window's action and runs the test's steps in it.
  void open(const std::function<void(Tfrm_ylfx*)>& steps) {
    // The handler has to be in place before Dispatch, because the steps run while the window is
    // open. It holds steps by reference, so it must run before open returns. The cast expects the
    // modal form to be the analysis window.
    dialogs.onModal([&](QObject* form) {
      steps(static_cast<Tfrm_ylfx*>(form));
      return 0;
    });
    dispatcher.Dispatch(QStringLiteral("act_ylfx"));
  }
  Tclass_ctr_form dispatcher;
};

// Today is 15 March 2024. Two houses, check-ins, check-outs with penalties and other income.
TEST_F(ProfitAnalysisWindow, EachPageShowsItsChartAndRowsOverTheCurrentMonth) {
  testdata::House h;
  const qlonglong a1 = testdata::addHouse(conn(), h, {{"expand7", "A"}});
  h.room = "102";
  const qlonglong a2 = testdata::addHouse(conn(), h, {{"expand7", "A"}});
  // Both houses get the same text A#10x as their code, so only the house id tells their stays
  // apart.
  const auto checkin = [&](qlonglong house, QDate day, double deposit) {
    testdata::insertRow(conn(), "client_into",
                        {{"fw_id", house}, {"fw_code", u("A#10x")}, {"startdate", day}, {"sbyj", deposit}});
  };
  const auto checkout = [&](qlonglong house, QDate day, const QVariant& penalty) {
    testdata::addCheckout(conn(), house, u("A#10x"), {{"tfdate", day}, {"wyj", penalty}});
  };
  checkin(a1, QDate(2024, 3, 5), 1000);
  checkout(a1, QDate(2024, 3, 12), 200);
  checkin(a2, QDate(2024, 1, 1), 500);
  checkout(a2, QDate(2024, 3, 2), 80);
  // A check-out without a penalty: it counts as the second check-out of 2 March but adds nothing
  // to the penalties.
  checkout(a2, QDate(2024, 3, 2), QVariant());
  checkout(a2, QDate(2024, 2, 10), 60);  // before the month
  testdata::insertRow(conn(), "baseinfo", {{"flag", 8}, {"expand9", QDate(2024, 3, 3)}, {"expand12", 120}, {"expand2", u("停车")}});
  // This row has no type in expand2, which the income pie shows as (无类型).
  testdata::insertRow(conn(), "baseinfo", {{"flag", 8}, {"expand9", QDate(2024, 3, 4)}, {"expand12", 30}});

  open([&](Tfrm_ylfx* w) {
    EXPECT_EQ(w->windowTitle(), u("经营分析图解"));
    EXPECT_EQ(w->pageWidget(PageKind::TenantTypes), nullptr);  // only in the sister program
    QWidget* vacancyPage = w->pageWidget(PageKind::Vacancy);
    EXPECT_EQ(child<QTabWidget>(w, "RzPageControl1")->currentWidget(), vacancyPage);
    EXPECT_EQ(child<QSpinBox>(vacancyPage, "edtYear")->value(), 2024);
    EXPECT_EQ(child<QSpinBox>(vacancyPage, "edtMonth")->value(), 3);
    // isHidden tells whether the field itself was hidden. isVisible would also depend on its
    // parents.
    EXPECT_TRUE(child<QLineEdit>(vacancyPage, "edtOffice")->isHidden());

    // March: A#101 in on the 5th, out on the 12th: days 12 to 31 empty (not the days before the
    // stay); A#102 out on the 2nd: days 2 to 31.
    child<QPushButton>(vacancyPage, "btnQuery")->click();
    auto* grid = w->grid(PageKind::Vacancy);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Column 2 holds the number of empty days. Today is the 15th, yet the count runs on to the end
    // of the month.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "20");
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), "30");
    auto* paint = static_cast<CellColourDelegate*>(grid->itemDelegate());
    // The day columns follow the count, so day d is column 2 + d. The day of the check-out is
    // already painted as empty, the day before it is not.
    EXPECT_EQ(paint->colourOf(grid->model()->index(0, 2 + 12)), QColor(255, 0, 0));  // A#101, the 12th
    EXPECT_FALSE(paint->colourOf(grid->model()->index(0, 2 + 11)).isValid());
    EXPECT_EQ(child<QLabel>(vacancyPage, "lblFooter")->text(), u("房间数：2    合计闲置天数：50"));

    // The penalty page runs at once over 1 to 15 March.
    showPage(w, PageKind::Penalty);
    QWidget* penalty = w->pageWidget(PageKind::Penalty);
    EXPECT_EQ(child<QDateEdit>(penalty, "dtStart")->date(), QDate(2024, 3, 1));
    // The check-out with a null penalty leaves no trace here: the footer counts two rows, and 80 +
    // 200 gives 280.
    EXPECT_EQ(linePoints(w, PageKind::Penalty), u("03-02=80,03-12=200"));
    EXPECT_EQ(child<QLabel>(penalty, "lblFooter")->text(), u("房间数：2    违约金：280.00"));
    const auto* axisY = w->chart(PageKind::Penalty)->axes(Qt::Vertical).first();
    EXPECT_EQ(axisY->titleText(), u("违约金"));
    EXPECT_EQ(w->chart(PageKind::Penalty)->axes(Qt::Horizontal).first()->titleText(), u("日期"));
    // A typed range, then the page shown again starts from the current month once more.
    child<QDateEdit>(penalty, "dtStart")->setDate(QDate(2024, 2, 1));
    // With the start moved to 1 February, the penalty of 60 from 10 February joins the chart.
    child<QPushButton>(penalty, "btnQuery")->click();
    EXPECT_EQ(linePoints(w, PageKind::Penalty), u("02-10=60,03-02=80,03-12=200"));

    showPage(w, PageKind::Checkouts);
    // Here the check-out without a penalty does count, so 2 March has two.
    EXPECT_EQ(linePoints(w, PageKind::Checkouts), u("03-02=2,03-12=1"));
    EXPECT_TRUE(w->lineSeries(PageKind::Penalty)->points().isEmpty());  // pages left are closed
    showPage(w, PageKind::Checkins);
    EXPECT_EQ(linePoints(w, PageKind::Checkins), u("03-05=1"));
    showPage(w, PageKind::Deposits);
    // The check-outs above did not change the client_into rows, so both deposits, 1000 and 500,
    // still count as held.
    EXPECT_EQ(child<QLabel>(w->pageWidget(PageKind::Deposits), "lblFooter")->text(), u("房间数：2    押金合计：1500.00"));
    showPage(w, PageKind::OtherIncome);
    EXPECT_EQ(slices(w, PageKind::OtherIncome), u("(无类型)：30.00,停车：120.00"));
    showPage(w, PageKind::Penalty);
    EXPECT_EQ(linePoints(w, PageKind::Penalty), u("03-02=80,03-12=200"));

    child<QPushButton>(penalty, "btnExport")->click();  // the operator has no export right
  });
  // The whole list is compared, so a message from any of the pages opened before would fail the
  // test too.
  EXPECT_EQ(dialogs.messages(), QStringList{u("没有导出权力！")});
}

TEST_F(ProfitAnalysisWindow, TheSisterProgramShowsTenantTypesAndFiltersVacancyByOffice) {
  // The product decides which pages and fields the window has, so it is set before the window
  // opens.
  dm.state.Product = ProductKind::Home;
  testdata::House h;
  const qlonglong house = testdata::addHouse(conn(), h, {{"expand30", u("东区")}});
  h.room = "102";
  testdata::addHouse(conn(), h, {{"expand30", u("西区")}});
  const qlonglong zhang = testdata::addClient(conn(), named("张三"), {{"dxze", u("学生")}, {"expand8", house}});
  // This client has no tenancy at all and is later expected among the former tenants.
  testdata::addClient(conn(), named("李四"), {{"dxze", u("白领")}});
  testdata::insertRow(conn(), "client_into", {{"fw_id", house}, {"kh_id", zhang}, {"startdate", QDate(2024, 1, 1)}});

  open([&](Tfrm_ylfx* w) {
    QWidget* vacancyPage = w->pageWidget(PageKind::Vacancy);
    EXPECT_TRUE(child<QLineEdit>(vacancyPage, "edtBuilding")->isHidden());
    // Part of the name is enough: 西 finds the house of 西区 and leaves out that of 东区.
    child<QLineEdit>(vacancyPage, "edtOffice")->setText(u("西"));
    child<QPushButton>(vacancyPage, "btnQuery")->click();
    auto* grid = w->grid(PageKind::Vacancy);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u("管理处"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u("西区"));
    // The house was never let, so all 31 days of March are empty.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "31");

    showPage(w, PageKind::TenantTypes);
    QWidget* tenants = w->pageWidget(PageKind::TenantTypes);
    EXPECT_EQ(slices(w, PageKind::TenantTypes), u("学生：1,白领：1"));
    EXPECT_EQ(w->grid(PageKind::TenantTypes)->model()->index(0, 1).data().toString(), u("A#101"));
    screenshot(w, u("profit_tenant_types"));
    child<QPushButton>(tenants, "btnFormer")->click();
    EXPECT_EQ(slices(w, PageKind::TenantTypes), u("白领：1"));
    EXPECT_EQ(child<QLabel>(tenants, "lblFooter")->text(), u("客户数：1"));
  });
}

// A year of documents over 200 houses: each page's figures against the documents generated, and
// the screenshots (LODGE_SCREENSHOTS) of every page.
TEST_F(ProfitAnalysisWindow, AYearOverTwoHundredHouses) {
  // One transaction takes in all the rows. It is committed before the window opens and runs its
  // queries.
  db::Transaction t(conn());
  double penaltiesOfMarch = 0, incomeOfMarch = 0;
  int checkinsOfMarch = 0, checkoutsSinceJanuary = 0, current = 0;
  double depositsHeld = 0;
  const char* types[] = {"停车", "广告", "场地", "维修"};
  for (int i = 0; i < 200; ++i) {
    testdata::House h;
    // i / 40 gives buildings 1 to 5 and i % 40 gives rooms 101 to 140, so the 200 houses have
    // different codes.
    h.building = QString::number(1 + i / 40);
    h.room = QString::number(101 + i % 40);
    const qlonglong id = testdata::addHouse(conn(), h, {{"expand7", h.building}});
    // The offset runs from 0 to 349 days, so check-ins lie between 1 April 2023 and 15 March 2024,
    // which is today. For i = 1 it is 17 days, giving 18 April 2023. 17 and 350 have no common
    // factor, so no two houses share a date.
    const QDate in = QDate(2023, 4, 1).addDays(i * 17 % 350);
    testdata::insertRow(conn(), "client_into", {{"fw_id", id}, {"fw_code", testdata::houseCode(h)}, {"startdate", in},
                                                {"glc", u("总公司")}, {"zkhname", u("租户%1").arg(i)},
                                                {"sbyj", 500 + i}, {"istrue", i % 3 != 0},
                                                {"fwzj", 800 + i % 5 * 100}, {"jzlx", u("月交租")},
                                                {"ysje", 1300 + i}, {"hj", 1300 + i}, {"yjfy", 800}});
    // Each third tenancy has ended, by the same test that set istrue above, and gets a check-out
    // 30 to 89 days after its check-in. Odd numbers carry a penalty: i = 3 gives 103, i = 6 gives
    // 0.
    if (i % 3 == 0) {
      const QDate out = in.addDays(30 + i % 60);
      const double penalty = i % 2 ? 100 + i : 0;
      testdata::addCheckout(conn(), id, testdata::houseCode(h), {{"tfdate", out}, {"wyj", penalty}, {"lxr", u("租户%1").arg(i)},
                                                                       {"glc", u("总公司")}, {"yj", 500 + i}, {"jzlx", u("月交租")}});
      // The year needs no check: the first check-out is on 1 May 2023 and the last falls before
      // July 2024, so a day in March is one of 2024.
      if (out.month() == 3 && out.day() <= 15) penaltiesOfMarch += penalty;
      // A check-out can lie after today, so the count stops at 15 March, where the page's range
      // ends.
      if (out >= QDate(2024, 1, 1) && out <= QDate(2024, 3, 15)) ++checkoutsSinceJanuary;
    } else {
      // By the end this counts 133 tenancies, and their deposits add up to 79767.
      ++current;
      depositsHeld += 500 + i;
    }
    if (in.year() == 2024 && in.month() == 3 && in.day() <= 15) ++checkinsOfMarch;
  }
  // One income and one expense row for each third day, the last on 13 March 2024. March gets the
  // days 1, 4, 7, 10 and 13 with 60, 90, 50, 80 and 110, an income of 390.
  for (int d = 0; d < 365; d += 3) {
    const QDate day = QDate(2023, 3, 16).addDays(d);
    const double amount = 50 + d % 7 * 10;
    testdata::insertRow(conn(), "baseinfo", {{"flag", 8}, {"name", u("收入")}, {"expand9", day}, {"expand12", amount},
                                             {"expand2", u(types[d % 4])}});
    // The expense has half the amount and the next type in the list, so a page that read the wrong
    // flag would show other figures.
    testdata::insertRow(conn(), "baseinfo", {{"flag", 23}, {"name", u("支出")}, {"expand9", day}, {"expand12", amount / 2},
                                             {"expand2", u(types[(d + 1) % 4])}});
    if (day >= QDate(2024, 3, 1) && day <= QDate(2024, 3, 15)) incomeOfMarch += amount;
  }
  t.commit();

  open([&](Tfrm_ylfx* w) {
    child<QPushButton>(w->pageWidget(PageKind::Vacancy), "btnQuery")->click();
    // Houses without an empty day are listed too, such as that of i = 1, let since April 2023 with
    // no check-out.
    EXPECT_EQ(w->grid(PageKind::Vacancy)->model()->rowCount(), 200);
    screenshot(w, u("profit_vacancy"));
    double penalties = 0;
    showPage(w, PageKind::Penalty);
    // The chart has one point per day, so the sum over the points is compared, not their number.
    for (const QPointF& p : w->lineSeries(PageKind::Penalty)->points()) penalties += p.y();
    EXPECT_DOUBLE_EQ(penalties, penaltiesOfMarch);
    screenshot(w, u("profit_penalty"));
    showPage(w, PageKind::Checkins);
    int checkins = 0;
    for (const QPointF& p : w->lineSeries(PageKind::Checkins)->points()) checkins += int(p.y());
    EXPECT_EQ(checkins, checkinsOfMarch);
    screenshot(w, u("profit_checkins"));
    showPage(w, PageKind::Checkouts);
    // Only the start is moved; the range still ends today, as in checkoutsSinceJanuary.
    child<QDateEdit>(w->pageWidget(PageKind::Checkouts), "dtStart")->setDate(QDate(2024, 1, 1));
    child<QPushButton>(w->pageWidget(PageKind::Checkouts), "btnQuery")->click();
    int checkouts = 0;
    for (const QPointF& p : w->lineSeries(PageKind::Checkouts)->points()) checkouts += int(p.y());
    EXPECT_EQ(checkouts, checkoutsSinceJanuary);
    // The grid has one row for each check-out, while the chart joins those of the same day. Both
    // have to lead to the same number.
    EXPECT_EQ(w->grid(PageKind::Checkouts)->model()->rowCount(), checkoutsSinceJanuary);
    screenshot(w, u("profit_checkouts"));
    showPage(w, PageKind::Deposits);
    EXPECT_EQ(child<QLabel>(w->pageWidget(PageKind::Deposits), "lblFooter")->text(),
              u("房间数：%1    押金合计：%2").arg(current).arg(QString::number(depositsHeld, 'f', 2)));
    screenshot(w, u("profit_deposits"));
    showPage(w, PageKind::OtherIncome);
    double income = 0;
    for (QPieSlice* s : w->pieSeries(PageKind::OtherIncome)->slices()) income += s->value();
    EXPECT_DOUBLE_EQ(income, incomeOfMarch);
    screenshot(w, u("profit_income"));
    // The expense page is opened for its picture alone; the query tests check its sums.
    showPage(w, PageKind::OtherExpense);
    screenshot(w, u("profit_expense"));
  });
}

}  // namespace
