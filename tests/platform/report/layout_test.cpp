// Layout as numbers: which rows land on which page, the page count every page knows, page and
// report totals, and the texts of the boxes.
#include <gtest/gtest.h>

#include "platform/report/expression.h"
#include "platform/report/layout.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;
using reportfixture::Shape;

namespace {

QList<int> rowsPerPage(const QList<PagePlan>& pages) {
  QList<int> counts;
  for (const PagePlan& p : pages) counts << p.rowCount;
  return counts;
}

// The rows in expected must add up to rows, which the test also checks through firstRow. A 0
// stands for a page without data rows.
struct PaginationCase {
  const char* what;
  Shape shape;
  int rows;
  QList<int> expected;  // rows on each page
};

}  // namespace

TEST(Pagination, RowsPerPageFollowTheBandHeights) {
  // Printable height 100 mm; header and footer 10 mm each leave 80 mm for the body.
  const PaginationCase cases[] = {
      {"plain list", {100, 10, 10, 0, 10, 0}, 20, {8, 8, 4}},
      {"exactly full pages", {100, 10, 10, 0, 10, 0}, 16, {8, 8}},
      {"title takes room on the first page only", {100, 10, 10, 15, 10, 0}, 20, {6, 8, 6}},
      {"summary fits after the last row", {100, 10, 10, 0, 10, 10}, 15, {8, 7}},
      {"summary alone on a new page", {100, 10, 10, 0, 10, 10}, 16, {8, 8, 0}},
      {"no header or footer", {100, 0, 0, 0, 10, 0}, 25, {10, 10, 5}},
      {"empty dataset still gives a page", {100, 10, 10, 15, 10, 10}, 0, {0}},
      {"one row per page", {100, 10, 10, 0, 10, 0, true}, 3, {1, 1, 1}},
      {"data band of no height", {100, 10, 10, 0, 0, 0}, 50, {50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QList<PagePlan> pages = paginate(reportfixture::shaped(c.shape), c.rows);
    EXPECT_EQ(rowsPerPage(pages), c.expected);
    int next = 0;
    for (const PagePlan& p : pages) {  // rows run on without a gap or a repeat
      EXPECT_EQ(p.firstRow, next);
      next += p.rowCount;
    }
    EXPECT_EQ(next, c.rows);
  }
}

TEST(Pagination, BandsAreStackedAndTheFooterSitsAtTheFoot) {
  // Header 0 to 10, title to 25, five rows to 75 and summary to 85. The footer is placed from the
  // bottom, at 100 - 10 = 90, so a gap of 5 mm stays above it.
  const auto pages = paginate(reportfixture::shaped({100, 10, 10, 15, 10, 10}), 5);
  ASSERT_EQ(pages.size(), 1);
  QList<QPair<BandKind, double>> placed;
  for (const auto& b : pages[0].bands) placed.append({b.kind, b.top});
  const QList<QPair<BandKind, double>> expected = {
      {BandKind::PageHeader, 0},  {BandKind::ReportTitle, 10}, {BandKind::MasterData, 25},
      {BandKind::MasterData, 35}, {BandKind::MasterData, 45},  {BandKind::MasterData, 55},
      {BandKind::MasterData, 65}, {BandKind::ReportSummary, 75}, {BandKind::PageFooter, 90}};
  EXPECT_EQ(placed, expected);
}

// The same SUM means different rows depending on its band: in the page footer those of that page,
// in the summary all of them. The total page count appears on page one already, so the pages must
// be planned before texts are filled in.
TEST(Prepare, EveryPageKnowsItsNumberTheTotalAndItsOwnSum) {
  ReportTemplate t = reportfixture::shaped({100, 10, 10, 0, 10, 10});
  t.band(BandKind::PageHeader)->objects << reportfixture::text(QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"));
  t.band(BandKind::MasterData)->objects << reportfixture::text(QStringLiteral("[LINE#]. [name] [amount]"));
  ReportObject pageSum = reportfixture::text(QStringLiteral("本页小计：[SUM(amount)] ([COUNT()]笔)"));
  // The format applies to the sum but not to the count, which prints as 8 and not as 8.00.
  pageSum.numberFormat = QStringLiteral("0.00");
  t.band(BandKind::PageFooter)->objects << pageSum;
  ReportObject total = reportfixture::text(QStringLiteral("合计：[SUM(amount)] 平均：[AVG(amount)] 最大：[MAX(no)]"));
  total.numberFormat = QStringLiteral("0.00");
  t.band(BandKind::ReportSummary)->objects << total;

  const auto rows = reportfixture::numberedRows(12);  // amounts 10.5 .. 126
  const PreparedReport r = prepare(t, rows, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  ASSERT_EQ(r.pageCount(), 2);
  EXPECT_EQ(r.pageText(0), QStringLiteral(
      "第1页 共2页\n1. 租户1 10.5\n2. 租户2 21\n3. 租户3 31.5\n4. 租户4 42\n5. 租户5 52.5\n"
      "6. 租户6 63\n7. 租户7 73.5\n8. 租户8 84\n本页小计：378.00 (8笔)"));
  // Amounts are 10.5 times the row number. Rows 1 to 8 give 10.5 * 36 = 378, rows 9 to 12 give
  // 10.5 * 42 = 441, together 819, and 819 / 12 = 68.25.
  EXPECT_EQ(r.pageText(1), QStringLiteral(
      "第2页 共2页\n9. 租户9 94.5\n10. 租户10 105\n11. 租户11 115.5\n12. 租户12 126\n"
      "合计：819.00 平均：68.25 最大：12.00\n本页小计：441.00 (4笔)"));
  // Positions are on the sheet: margins added to the band's place.
  EXPECT_EQ(r.pages[0].objects[1].rect.topLeft(), QPointF(10, 20));
  // The footer's top of 90 plus a margin of 10 gives 100. The first data row likewise goes from 10
  // to 20.
  EXPECT_EQ(r.pages[1].objects.last().rect.topLeft(), QPointF(10, 100));
}

TEST(Prepare, BatchPrintGivesOnePagePerRowWithThatRowsFields) {
  // The final true asks for one row per page. The footer lies outside the data band, yet its
  // [name] must come from the row of its own page.
  ReportTemplate t = reportfixture::shaped({100, 0, 10, 0, 50, 0, true});
  t.band(BandKind::MasterData)->objects << reportfixture::text(QStringLiteral("[name]应缴[amount]元"));
  t.band(BandKind::PageFooter)->objects << reportfixture::text(QStringLiteral("[PAGE#]/[TOTALPAGES] [name]"));
  const PreparedReport r = prepare(t, reportfixture::numberedRows(3));
  ASSERT_EQ(r.pageCount(), 3);
  EXPECT_EQ(r.pageText(1), QStringLiteral("租户2应缴21元\n2/3 租户2"));
  EXPECT_EQ(r.pageText(2), QStringLiteral("租户3应缴31.5元\n3/3 租户3"));
}

TEST(Expressions, TextsOfBoxes) {
  MemoryRowSource rows;
  rows.addRow(QVariantHash{{QStringLiteral("fwzj"), 1200.0},
                           {QStringLiteral("fh"), QStringLiteral("3#201")},
                           {QStringLiteral("startdate"), QDate(2026, 1, 5)},
                           {QStringLiteral("kdrq"), QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9))},
                           {QStringLiteral("cldate"), QDateTime(QDate(2026, 1, 6), QTime(0, 0))},
                           {QStringLiteral("isover"), true},
                           {QStringLiteral("memo"), QVariant()},
                           {QStringLiteral("jfdate"), 15}});
  EvalContext ctx;
  // The context keeps a pointer to the rows, so they must exist for as long as it is used. An
  // aggEnd of 1 takes the single row into the aggregates.
  ctx.rows = &rows;
  ctx.row = 0;
  ctx.aggEnd = 1;
  ctx.page = 2;
  ctx.totalPages = 5;
  ctx.now = QDateTime(QDate(2026, 2, 1), QTime(8, 30));
  // The format touches amounts only: 1200 becomes 1200.00, but the whole number 15 stays 15. A
  // null prints as 0.00 when it is the entire box and as nothing beside other text. Division by
  // zero prints nothing, while an unknown field, a broken expression or an unclosed bracket is
  // printed as written, so a mistake in a template stays visible. A time of midnight is left off.
  // The bar after [memo] shows that the blank before it is kept.
  const struct {
    const char* text;
    const char* format;
    const char* expected;
  } cases[] = {
      {"房号：[fh]", "", "房号：3#201"},
      {"[FH]", "", "3#201"},  // field names without regard to case
      {"[fwzj]元", "0.00", "1200.00元"},
      {"[fwzj*3]", "", "3600"},
      {"[(fwzj + 100) / 2]", "0.00", "650.00"},
      {"[-fwzj + 1200]", "0.00", "0.00"},
      {"[fh + '室']", "", "3#201室"},
      {"[fwzj/0]", "", ""},
      {"[memo]", "0.00", "0.00"},  // an amount box: a late fee never charged
      {"[memo]", "", ""},
      {"[memo] [fh]", "0.00", " 3#201"},
      {"[startdate]至[kdrq]", "", "2026-01-05至2026-01-05 14:03:09"},
      {"[cldate]", "", "2026-01-06"},
      {"[isover] [memo]|", "", "是 |"},
      {"每月[jfdate]日", "0.00", "每月15日"},
      {"第[PAGE#]页 共[TOTALPAGES]页", "", "第2页 共5页"},
      {"[DATE]", "", "2026-02-01"},
      {"[nosuchfield] [fwzj", "", "[nosuchfield] [fwzj"},
      {"[fwzj +] [] [SUM()]", "", "[fwzj +] [] [SUM()]"},
      {"[SUM(fwzj)+SUM(jfdate)]", "", "1215"},
      {"无表达式", "", "无表达式"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expandText(QString::fromUtf8(c.text), ctx, QString::fromUtf8(c.format)),
              QString::fromUtf8(c.expected));
  }
}

TEST(Expressions, NumbersPrintWithoutFloatingNoise) {
  EXPECT_EQ(formatValue(0.1 + 0.2), QStringLiteral("0.3"));
  EXPECT_EQ(formatValue(-0.004, QStringLiteral("0.00")), QStringLiteral("0.00"));
  EXPECT_EQ(formatValue(2.675, QStringLiteral("0.0")), QStringLiteral("2.7"));
  EXPECT_EQ(formatValue(qlonglong(123456789012)), QStringLiteral("123456789012"));
  EXPECT_EQ(formatValue(1234.5, QStringLiteral("#,##0")), QStringLiteral("1234.5"));  // unknown format: as stored
}
