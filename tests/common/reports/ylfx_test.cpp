/*
 * Checks the queries, page lists and footers of the profit analysis without a window. The tests
 * that need data put rows into a fresh database, take the SQL from DatedQueries, DepositsSql or
 * TenantQueries, run it and compare short texts. The chart query groups by day or type, and the
 * list query gives the rows that the footer counts and sums. Which pages and captions there are
 * depends on the state and settings handed to Pages.
 */
#include "common/reports/ylfx.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/test_data.h"

using testdata::u;

namespace {

testdata::Client named(const char* name) {
  testdata::Client c;
  c.name = u(name);
  return c;
}

QString points(const QList<ylfx::Point>& ps) {
  QStringList out;
  for (const auto& p : ps) out << p.label + "=" + QString::number(p.value);
  return out.join(',');
}

// The result refers into the given vector, which has to outlive its use. A kind that is not there
// throws, so the test fails with a message.
const ylfx::Page& page(const std::vector<ylfx::Page>& pages, ylfx::PageKind kind) {
  for (const auto& p : pages)
    if (p.kind == kind) return p;
  throw std::runtime_error("no such page");
}

// The members are initialised in the order of their declaration, so c has to stand before house,
// which is added through it.
struct ProfitPages : ::testing::Test {
  std::unique_ptr<db::Connection> c = testdata::freshDb();
  qlonglong house = testdata::addHouse(*c);
  AppState state;
  Settings settings;

  void checkout(const QDate& day, const QVariant& penalty, const QVariant& deposit = 0) {
    testdata::addCheckout(*c, house, u("A#101"), {{"tfdate", day}, {"wyj", penalty}, {"yj", deposit}});
  }
  // due goes into both ysje and hj, so the footer's receivable and received sums are equal in
  // these tests.
  void checkin(const QDate& day, const QVariant& deposit, const QVariant& due, bool active = true,
               const QVariant& client = QVariant()) {
    testdata::insertRow(*c, "client_into", {{"fw_id", house}, {"fw_code", u("A#101")}, {"startdate", day},
                                            {"sbyj", deposit}, {"ysje", due}, {"hj", due}, {"istrue", active},
                                            {"kh_id", client}});
  }
  // The tests use flag 8 for income and flag 23 for expense.
  void money(int flag, const QDate& day, const QVariant& amount, const QVariant& type) {
    testdata::insertRow(*c, "baseinfo", {{"flag", flag}, {"expand9", day}, {"expand12", amount}, {"expand2", type}});
  }
  // The chart, the grid's row count and its footer of a dated page over March 2024 (or a range).
  QString run(ylfx::PageKind kind, const char* from = "20240301", const char* to = "20240331") {
    const auto q = ylfx::DatedQueries(kind, from, to);
    db::Query rows(c.get());
    rows.open(q.list);
    // The list is kept in a variable because page returns a reference into it.
    const auto pages = ylfx::Pages(state, settings);
    return points(ylfx::ChartPoints(*c, q.chart)) + " | " + ylfx::Footer(page(pages, kind), rows);
  }
};

// A null or zero penalty leaves the penalty page but still counts as a check-out: three penalties
// add up to 180.50, while five check-outs return deposits of 1200. The rows of 29 February and 1
// April lie one day outside the range and test its ends.
TEST_F(ProfitPages, PenaltiesCheckInsAndCheckOutsPerDayOfTheRange) {
  checkout(QDate(2024, 3, 1), 100, 500);
  checkout(QDate(2024, 3, 1), 50, 300);
  checkout(QDate(2024, 3, 12), QVariant(), 400);  // no penalty: a check-out, not a penalty
  checkout(QDate(2024, 3, 20), 0);
  checkout(QDate(2024, 3, 31), 30.5);
  checkout(QDate(2024, 2, 29), 70);  // outside the range on either side
  checkout(QDate(2024, 4, 1), 70);
  checkin(QDate(2024, 3, 1), 1000, 2800);
  checkin(QDate(2024, 3, 1), QVariant(), 1500);  // an empty deposit counts 0
  checkin(QDate(2024, 3, 15), 600, 900.5);
  checkin(QDate(2024, 4, 1), 999, 999);

  EXPECT_EQ(run(ylfx::PageKind::Penalty), u("20240301=150,20240331=30.5 | 房间数：3    违约金：%1")
                                              .arg(QString::number(100 + 50 + 30.5, 'f', 2)));
  EXPECT_EQ(run(ylfx::PageKind::Checkouts), u("20240301=2,20240312=1,20240320=1,20240331=1 | 退房数：5    "
                                              "应退押金：%1    违约金：%2")
                                                .arg(QString::number(500 + 300 + 400, 'f', 2))
                                                .arg(QString::number(100 + 50 + 30.5, 'f', 2)));
  EXPECT_EQ(run(ylfx::PageKind::Checkins),
            u("20240301=2,20240315=1 | 记录数：3    入住押金：%1    入住租金：0.00    应收金额：%2    财务实收金额：%2")
                .arg(QString::number(1000 + 600, 'f', 2))
                .arg(QString::number(2800 + 1500 + 900.5, 'f', 2)));
  // Both ends are days of the range; a start after the end finds nothing.
  EXPECT_EQ(run(ylfx::PageKind::Penalty, "20240229", "20240301"), u("20240229=70,20240301=150 | 房间数：3    违约金：220.00"));
  // With the ends swapped the chart text is empty, and the footer still prints its zeros.
  EXPECT_EQ(run(ylfx::PageKind::Checkouts, "20240331", "20240301"), u(" | 退房数：0    应退押金：0.00    违约金：0.00"));
}

// A null type and an empty one fall into the same slice, 30 + 20 = 50. The row without an amount
// adds 0 to its slice but counts as a record.
TEST_F(ProfitPages, OtherIncomeAndExpenseByType) {
  money(8, QDate(2024, 3, 2), 200, u("停车"));
  money(8, QDate(2024, 3, 9), 50.5, u("停车"));
  money(8, QDate(2024, 3, 9), 80, u("广告"));
  money(8, QDate(2024, 3, 10), 30, QVariant());  // without a type: one slice with the empty label
  money(8, QDate(2024, 3, 11), 20, u(""));
  money(8, QDate(2024, 3, 12), QVariant(), u("广告"));  // an empty amount counts 0
  money(8, QDate(2024, 4, 1), 999, u("停车"));
  money(23, QDate(2024, 3, 5), 300, u("维修"));
  money(23, QDate(2024, 3, 6), 45, u("水电"));
  money(23, QDate(2024, 3, 31), 5, u("维修"));

  const auto slices = [&](ylfx::PageKind kind) {
    QStringList out;
    for (const auto& p : ylfx::ChartPoints(*c, ylfx::DatedQueries(kind, "20240301", "20240331").chart))
      out << p.label + "=" + QString::number(p.value);
    // Sorted, so that the order in which the chart query returns the types does not matter.
    out.sort();
    return out.join(',');
  };
  EXPECT_EQ(slices(ylfx::PageKind::OtherIncome),
            u("=%1,停车=%2,广告=%3").arg(30 + 20).arg(200 + 50.5).arg(80 + 0));
  EXPECT_EQ(slices(ylfx::PageKind::OtherExpense), u("水电=45,维修=%1").arg(300 + 5));
  const QString income = run(ylfx::PageKind::OtherIncome);
  // Only the end of the text is compared, because the chart part in front of it has no fixed
  // order. The six records add up to 380.50; the row of April is left out.
  EXPECT_TRUE(income.endsWith(u("记录数：6    金额：%1").arg(QString::number(200 + 50.5 + 80 + 30 + 20, 'f', 2))))
      << income.toStdString();
  const QString expense = run(ylfx::PageKind::OtherExpense);
  EXPECT_TRUE(expense.endsWith(u("记录数：3    金额：350.00"))) << expense.toStdString();
}

TEST_F(ProfitPages, DepositsOfCurrentTenanciesAndTenantTypes) {
  const qlonglong zhang = testdata::addClient(*c, named("张三"), {{"dxze", u("学生")}, {"expand8", house}});
  const qlonglong li = testdata::addClient(*c, named("李四"), {{"dxze", u("白领")}});
  testdata::addClient(*c, named("王五"), {{"dxze", u("白领")}});
  checkin(QDate(2023, 5, 1), 1000, 0, true, zhang);
  // Its kh_id is null. In SQL a null in the list of a NOT IN makes the test unknown for values not
  // found in it, so a search for former tenants written that way would find nobody.
  checkin(QDate(2023, 6, 1), 700.5, 0, true);  // a current tenancy without a client
  checkin(QDate(2022, 6, 1), 800, 0, false, li);

  db::Query rows(c.get());
  rows.open(ylfx::DepositsSql());
  // The list made by Pages lives until the end of this statement, so the reference from page stays
  // valid while Footer runs.
  EXPECT_EQ(ylfx::Footer(page(ylfx::Pages(state, settings), ylfx::PageKind::Deposits), rows),
            u("房间数：2    押金合计：%1").arg(QString::number(1000 + 700.5, 'f', 2)));

  const auto types = [&](ylfx::Tenants which) {
    const auto q = ylfx::TenantQueries(which);
    QStringList names;
    // The appended text needs a list query that has no order clause of its own and that names the
    // client table c.
    for (const QString& n : testdata::column(*c, q.list + u(" order by c.id"), "name")) names << n;
    return points(ylfx::ChartPoints(*c, q.chart)) + " | " + names.join(',') + " | " +
           testdata::column(*c, q.list + u(" order by c.id"), "fw_code").join(',');
  };
  EXPECT_EQ(types(ylfx::Tenants::All), u("学生=1,白领=2 | 张三,李四,王五 | A#101,,"));
  EXPECT_EQ(types(ylfx::Tenants::Current), u("学生=1 | 张三 | A#101"));
  // The tenancy without a client does not hide every former tenant.
  EXPECT_EQ(types(ylfx::Tenants::Former), u("白领=2 | 李四,王五 | ,"));
}

TEST_F(ProfitPages, TheTenantPageAndTheOfficeCaptionBelongToTheSisterProgram) {
  // The gas meter is the last of the four names. Its captions on the check-in and check-out pages
  // add 刻度 and 费用 to the name set here.
  settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("天然气")};
  settings.FeeNameTv = u("有线电视费");
  settings.CustomFeeNames[5] = u("车位费");
  const auto captions = [](const ylfx::Page& p) {
    QStringList out;
    for (const auto& col : p.columns) out << col.caption;
    return out;
  };
  auto pages = ylfx::Pages(state, settings);
  QStringList tabs;
  for (const auto& p : pages) tabs << p.caption;
  EXPECT_EQ(tabs.join(','), u("房屋闲置分析,违约金分析,入住频率分析,退房频率分析,目前押金分析,其他收入分析,其他支出分析"));
  EXPECT_EQ(captions(pages[0])[0], u("楼栋号"));
  EXPECT_TRUE(captions(page(pages, ylfx::PageKind::Checkins)).contains(u("天然气刻度")));
  EXPECT_TRUE(captions(page(pages, ylfx::PageKind::Checkins)).contains(u("有线电视费")));
  EXPECT_TRUE(captions(page(pages, ylfx::PageKind::Checkouts)).contains(u("天然气费用")));
  EXPECT_TRUE(captions(page(pages, ylfx::PageKind::Checkouts)).contains(u("车位费")));

  state.Product = ProductKind::Home;
  // The pages follow the state at the time of the call, so they are made again after the product
  // changes. The tenant page then comes last, and the first column of the vacancy and deposit
  // pages names the office instead of the building.
  pages = ylfx::Pages(state, settings);
  EXPECT_EQ(pages.back().caption, u("租户类型分析"));
  EXPECT_EQ(captions(pages[0])[0], u("管理处"));
  EXPECT_EQ(captions(page(pages, ylfx::PageKind::Deposits))[0], u("管理处"));
}

}  // namespace
