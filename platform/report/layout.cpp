/*
 * Turns a template and a row count into page plans, then turns those plans into boxes with final
 * positions and texts. paginate() works from band heights alone and reads no field, so the number
 * of pages is settled before prepare() expands the first text. prepare() runs it on its own copy
 * of the template, then walks page, band and object in order, moving one EvalContext along to tell
 * expandText() which page, row and aggregate range apply. The placed objects point into that copy,
 * which the result keeps alive through tpl.
 */
#include "platform/report/layout.h"

#include "platform/report/expression.h"
#include "platform/report/row_source.h"

namespace report {
namespace {

double heightOf(const ReportTemplate& t, BandKind k) {
  const Band* b = t.band(k);
  return b ? b->height : 0;
}

}  // namespace

// With a printable height of 100, a header and a footer of 10 each and rows of 30, the body is 80:
// rows 0 and 1 go to tops 10 and 40, and row 2 would reach 90, so it opens the next page.
QList<PagePlan> paginate(const ReportTemplate& t, int rowCount) {
  const Band* data = t.band(BandKind::MasterData);
  const bool hasTitle = t.band(BandKind::ReportTitle), hasSummary = t.band(BandKind::ReportSummary);
  const double header = heightOf(t, BandKind::PageHeader);
  const double footer = heightOf(t, BandKind::PageFooter);
  const double body = t.page.printableHeight() - header - footer;  // room between them
  const double dataHeight = data ? data->height : 0;
  const bool newPageEachRow = data && data->newPageEachRow;

  QList<PagePlan> pages;
  double used = 0;
  bool pageHasContent = false;
  auto newPage = [&](int firstRow) {
    PagePlan p;
    p.firstRow = firstRow;
    pages.append(p);
    used = 0;
    pageHasContent = false;
  };
  auto place = [&](BandKind kind, double height, int row = -1) {
    pages.last().bands.append({kind, header + used, row});
    used += height;
    pageHasContent = true;
  };

  // The first page is opened even for zero rows, because place() writes to pages.last().
  newPage(0);
  if (hasTitle) place(BandKind::ReportTitle, heightOf(t, BandKind::ReportTitle));
  if (data) {
    for (int r = 0; r < rowCount; ++r) {
      const bool rowsOnPage = pages.last().rowCount > 0;
      // The small tolerance absorbs rounding in the summed heights, so rows that fill the body
      // exactly still fit.
      const bool full = used + dataHeight > body + 1e-6;
      // A row taller than the body is still placed once the page is empty; without the
      // pageHasContent test it would leave a blank page before it. The one-row-per-page case tests
      // the row count instead, so the title can share a page with row 0.
      if ((newPageEachRow && rowsOnPage) || (full && pageHasContent)) newPage(r);
      place(BandKind::MasterData, dataHeight, r);
      ++pages.last().rowCount;
    }
  }
  if (hasSummary) {
    const double h = heightOf(t, BandKind::ReportSummary);
    // A summary pushed to its own page gets an empty row range starting at rowCount; prepare()
    // then reads fields from the last row.
    if (used + h > body + 1e-6 && pageHasContent) newPage(rowCount);
    place(BandKind::ReportSummary, h);
  }
  // Header first and footer at the foot of every page.
  for (PagePlan& p : pages) {
    if (t.band(BandKind::PageHeader)) p.bands.prepend({BandKind::PageHeader, 0});
    if (t.band(BandKind::PageFooter)) p.bands.append({BandKind::PageFooter, header + body});
  }
  return pages;
}

PreparedReport prepare(const ReportTemplate& t, const RowSource& rows, const QDateTime& now) {
  PreparedReport out;
  auto tpl = std::make_shared<ReportTemplate>(t);
  out.tpl = tpl;
  const int rowCount = rows.rowCount();
  const QList<PagePlan> plans = paginate(*tpl, rowCount);
  const double left = tpl->page.marginLeft, top = tpl->page.marginTop;

  EvalContext ctx;
  ctx.rows = &rows;
  ctx.totalPages = int(plans.size());
  ctx.now = now;
  out.pages.reserve(plans.size());
  for (int p = 0; p < plans.size(); ++p) {
    const PagePlan& plan = plans[p];
    PreparedPage page;
    page.firstRow = plan.firstRow;
    page.rowCount = plan.rowCount;
    ctx.page = p + 1;
    for (const PagePlan::Placement& placement : plan.bands) {
      const Band* band = tpl->band(placement.kind);
      // Page bands add up their page's rows; the others every row.
      const bool pageBand = placement.kind == BandKind::PageHeader || placement.kind == BandKind::PageFooter;
      ctx.aggFirst = pageBand ? plan.firstRow : 0;
      ctx.aggEnd = pageBand ? plan.firstRow + plan.rowCount : rowCount;
      // Outside the data band the fields read the page's first row (or the last row after it).
      ctx.row = placement.row >= 0 ? placement.row
                : rowCount == 0 ? -1
                : std::min(plan.firstRow, rowCount - 1);
      for (const ReportObject& o : band->objects) {
        PlacedObject placed;
        // Points into the copied template, so it must not be used after the last holder of tpl is
        // gone.
        placed.object = &o;
        placed.rect = o.rect.translated(left, top + placement.top);
        if (o.kind == ReportObject::Kind::Text)
          placed.text = o.literal ? o.text : expandText(o.text, ctx, o.numberFormat);
        else if (o.kind == ReportObject::Kind::Picture) {
          // A bare field name is read as that field; anything else is a path or an expression.
          const bool bareField = !o.pictureField.contains(QLatin1Char('[')) && rows.fieldIndex(o.pictureField) >= 0;
          placed.text = expandText(bareField ? QLatin1Char('[') + o.pictureField + QLatin1Char(']') : o.pictureField, ctx);
        }
        page.objects.append(std::move(placed));
      }
    }
    out.pages.append(std::move(page));
  }
  return out;
}

QString PreparedReport::pageText(int page) const {
  QStringList texts;
  if (page < 0 || page >= pages.size()) return {};
  for (const PlacedObject& o : pages[page].objects)
    if (o.object->kind == ReportObject::Kind::Text) texts << o.text;
  return texts.join(QLatin1Char('\n'));
}

}  // namespace report
