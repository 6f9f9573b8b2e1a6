#pragma once
// Drawing a prepared report with QPainter: on the preview, a printer, a PDF file or an image.
#include <QImage>
#include <QString>

#include "platform/report/layout.h"

class QPainter;
class QPrinter;

namespace report {

// Draws one page with its top-left corner at the painter's origin, pxPerMm device pixels per
// millimetre. Fonts are sized for the painter's device, so text keeps its size at any zoom.
void paintPage(QPainter& painter, const PreparedReport& report, int page, double pxPerMm);

// Draws one object in the rectangle r (device pixels) with the given text (a picture's path).
void paintObject(QPainter& painter, const ReportObject& object, const QRectF& r,
                 const QString& text, double pxPerMm);

// One page as an image (preview thumbnails, tests): white paper, dpi dots per inch.
QImage pageImage(const PreparedReport& report, int page, double dpi = 96);

// Every page into a PDF file, one sheet of the template's paper per page.
bool exportPdf(const PreparedReport& report, const QString& file, QString* error);

// Prints the pages the printer's settings ask for (range, copies handled by the printer).
bool printReport(const PreparedReport& report, QPrinter& printer, QString* error);

// The faces tried in turn for Chinese text; a box's own family comes first when it has one.
QStringList defaultFontFamilies();

}  // namespace report
