/*
 * Builds templates and rows in memory, so that a test can prepare a report without a file or a
 * database. shaped() yields a page whose sorted bands hold no boxes yet; a test then puts boxes
 * made by text() into them.
 */
#include "report_fixture.h"

namespace reportfixture {

report::ReportObject text(const QString& content, double x, double y, double w, double h,
                          const QString& name) {
  report::ReportObject o;
  o.kind = report::ReportObject::Kind::Text;
  o.text = content;
  o.name = name;
  o.rect = QRectF(x, y, w, h);
  return o;
}

report::ReportTemplate shaped(const Shape& s) {
  report::ReportTemplate t;
  t.page.width = 150;
  t.page.height = s.printable + 20;
  t.page.marginLeft = t.page.marginRight = t.page.marginTop = t.page.marginBottom = 10;
  auto add = [&](report::BandKind kind, double height) {
    // The data band is kept even at height 0, so band(BandKind::MasterData) on a shaped template
    // has a band to find.
    if (height <= 0 && kind != report::BandKind::MasterData) return;
    report::Band b;
    b.kind = kind;
    b.height = height;
    b.newPageEachRow = kind == report::BandKind::MasterData && s.newPageEachRow;
    t.bands.append(b);
  };
  add(report::BandKind::PageHeader, s.header);
  add(report::BandKind::ReportTitle, s.title);
  add(report::BandKind::MasterData, s.data);
  add(report::BandKind::ReportSummary, s.summary);
  add(report::BandKind::PageFooter, s.footer);
  t.sortBands();
  return t;
}

report::MemoryRowSource numberedRows(int n) {
  report::MemoryRowSource rows({QStringLiteral("no"), QStringLiteral("name"), QStringLiteral("amount")});
  // i stays an int while i * 10.5 is a double: row 2 holds 2 and 21.0.
  for (int i = 1; i <= n; ++i) rows.addRow(QVariantList{i, QStringLiteral("租户%1").arg(i), i * 10.5});
  return rows;
}

}  // namespace reportfixture
