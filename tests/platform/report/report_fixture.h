#pragma once
// Small templates and datasets shared by the report tests.
#include "platform/report/row_source.h"
#include "platform/report/template.h"

namespace reportfixture {

// A text box at (x, y) in its band.
report::ReportObject text(const QString& content, double x = 0, double y = 0, double w = 60,
                          double h = 6, const QString& name = {});

// A page whose printable area is `printable` mm high (10 mm margins), with the bands given
// (height 0 = band absent, but for the data band).
struct Shape {
  double printable = 100;
  double header = 0, footer = 0, title = 0, data = 10, summary = 0;
  bool newPageEachRow = false;
};
report::ReportTemplate shaped(const Shape& s);

// Rows numbered 1..n: no (int), name "租户N", amount N * 10.5 (double).
report::MemoryRowSource numberedRows(int n);

}  // namespace reportfixture
