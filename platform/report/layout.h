#pragma once
// Laying a template out over a dataset, in two passes: the first decides which rows go on
// which page (so the page count is known), the second fills every box's text with the page
// number and the total known. The result holds positions and texts only; render.h draws it.
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <memory>

#include "platform/report/template.h"

namespace report {

class RowSource;

// Where the bands go on one page (first pass). Lengths in mm from the top of the printable area.
struct PagePlan {
  struct Placement {
    BandKind kind;
    double top;
    int row = -1;  // master data: the row printed there
  };
  int firstRow = 0;   // rows printed on this page: [firstRow, firstRow + rowCount)
  int rowCount = 0;
  QList<Placement> bands;
};

// The first pass: pages for rowCount rows.
QList<PagePlan> paginate(const ReportTemplate& t, int rowCount);

struct PlacedObject {
  const ReportObject* object = nullptr;  // style and kind, owned by the prepared report
  QRectF rect;                           // mm on the sheet
  QString text;                          // the box's text expanded; a picture's file path
};

struct PreparedPage {
  int firstRow = 0;
  int rowCount = 0;
  QList<PlacedObject> objects;
};

struct PreparedReport {
  std::shared_ptr<const ReportTemplate> tpl;
  QList<PreparedPage> pages;

  const PageSettings& page() const { return tpl->page; }
  int pageCount() const { return int(pages.size()); }
  // Every text of a page joined by new lines (tests and text search).
  QString pageText(int page) const;
};

// Both passes. The template is copied, so the caller may change its own after this.
PreparedReport prepare(const ReportTemplate& t, const RowSource& rows,
                       const QDateTime& now = QDateTime::currentDateTime());

}  // namespace report
