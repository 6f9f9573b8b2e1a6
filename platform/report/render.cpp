/*
 * Draws prepared pages through a painter, whether it paints on an image, a PDF or a printer. Each
 * output works out its pixels per millimetre and calls paintPage(), which scales every box of the
 * page and gives it to paintObject(). Positions and texts are already settled by then, so the
 * outputs share one layout and differ in scale. The PDF and printer paths set page margins of
 * zero, because the box positions already include the template's.
 */
#include "platform/report/render.h"

#include <QCache>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/core/paths.h"

namespace report {
namespace {

constexpr double kPaddingMm = 0.6;  // room between a box's frame and its text

// Photos of a batch print repeat; keep the decoded pictures of the last few files.
const QImage* picture(const QString& path) {
  static QCache<QString, QImage> cache(64 * 1024 * 1024);
  if (path.isEmpty()) return nullptr;
  // A file that could not be read is cached as a null image, so it is not tried again for every
  // box while the entry lasts.
  if (QImage* img = cache.object(path)) return img->isNull() ? nullptr : img;
  const QString file = paths::mapWindowsPath(path);
  auto* img = new QImage(QFileInfo::exists(file) ? QImage(file) : QImage());
  // Must be read before insert(), which takes ownership and may delete the image at once if it
  // exceeds the cache limit. For the same reason the pointer is fetched again below, and it is
  // good only until a later insert evicts the entry.
  const bool ok = !img->isNull();
  cache.insert(path, img, std::max<qsizetype>(1, img->sizeInBytes()));
  return ok ? cache.object(path) : nullptr;
}

QRectF scaled(const QRectF& mm, double pxPerMm) {
  return QRectF(mm.x() * pxPerMm, mm.y() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
}

void drawFrame(QPainter& p, const QRectF& r, int frame) {
  if (frame == FrameAll) {
    p.drawRect(r);
    return;
  }
  if (frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
  if (frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
  if (frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The paper size is given upright and the orientation separately: a page of 297 x 210 becomes 210
// x 297 in landscape.
QPageLayout pageLayout(const PageSettings& page) {
  const double w = std::min(page.width, page.height), h = std::max(page.width, page.height);
  return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                     page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

QStringList defaultFontFamilies() {
  return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Sans SC"), QStringLiteral("DejaVu Sans")};
}

void paintObject(QPainter& p, const ReportObject& o, const QRectF& r, const QString& text,
                 double pxPerMm) {
  // Point sizes are for this device: a zoomed preview gets proportionally larger text.
  const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
  // At 300 dpi with 300 / 25.4 pixels per mm the scale is 1 and 10 pt stays 10 pt; a 96 dpi
  // preview at zoom 2 gives 2, so the font is set to 20 pt.
  const double fontScale = pxPerMm * 25.4 / (dpi > 0 ? dpi : 96);
  // The lower limit of half a pixel keeps thin lines visible at small zooms.
  QPen pen(Qt::black, std::max(0.5, o.lineWidth * pxPerMm));
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (o.kind) {
    case ReportObject::Kind::Line:
      // The line runs along the box's diagonal, so a box of zero height gives a horizontal line.
      p.drawLine(r.topLeft(), r.bottomRight());
      break;
    case ReportObject::Kind::Rect:
      p.drawRect(r);
      break;
    case ReportObject::Kind::Picture: {
      if (const QImage* img = picture(text)) {
        // Keeps the proportions and centres the picture: 400 x 200 in a box of 100 x 100 becomes
        // 100 x 50 with 25 free above and below.
        const QSizeF fit = QSizeF(img->size()).scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.center().x() - fit.width() / 2, r.center().y() - fit.height() / 2,
                            fit.width(), fit.height());
        p.drawImage(target, *img);
      }
      // Drawn after the picture so that the picture does not cover it.
      if (o.frame) drawFrame(p, r, o.frame);
      break;
    }
    case ReportObject::Kind::Text: {
      if (o.frame) drawFrame(p, r, o.frame);
      if (text.isEmpty()) break;
      static const QStringList families = defaultFontFamilies();
      QFont font;
      // The box's own font comes first; the default families step in when it is not installed or
      // lacks a character.
      if (o.fontFamily.isEmpty()) font.setFamilies(families);
      else font.setFamilies(QStringList{o.fontFamily} + families);
      font.setPointSizeF(std::max(1.0, o.fontSize * fontScale));
      font.setBold(o.bold);
      font.setItalic(o.italic);
      p.setFont(font);
      p.setPen(Qt::black);
      const double pad = kPaddingMm * pxPerMm;
      // Only the sides are padded, so a low box keeps its full height for the text.
      const QRectF inner = r.adjusted(pad, 0, -pad, 0);
      const int flags = int(o.hAlign | o.vAlign) | (o.wordWrap ? Qt::TextWordWrap : 0);
      p.drawText(inner, flags, text);
      break;
    }
  }
}

// A page number out of range draws nothing. The save and restore keep the pens, fonts and hints
// set for the boxes from leaking to the caller.
void paintPage(QPainter& p, const PreparedReport& report, int page, double pxPerMm) {
  if (page < 0 || page >= report.pageCount()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  for (const PlacedObject& placed : report.pages[page].objects)
    paintObject(p, *placed.object, scaled(placed.rect, pxPerMm), placed.text, pxPerMm);
  p.restore();
}

QImage pageImage(const PreparedReport& report, int page, double dpi) {
  const double pxPerMm = dpi / 25.4;
  QImage img(qRound(report.page().width * pxPerMm), qRound(report.page().height * pxPerMm),
             QImage::Format_RGB32);
  img.setDotsPerMeterX(qRound(dpi / 0.0254));
  img.setDotsPerMeterY(qRound(dpi / 0.0254));
  img.fill(Qt::white);
  QPainter p(&img);
  paintPage(p, report, page, pxPerMm);
  return img;
}

bool exportPdf(const PreparedReport& report, const QString& file, QString* error) {
  QPdfWriter writer(file);
  writer.setResolution(300);
  writer.setTitle(report.tpl ? report.tpl->title : QString());
  writer.setCreator(QStringLiteral("lodgedesk"));
  writer.setPageLayout(pageLayout(report.page()));
  QPainter p;
  if (!p.begin(&writer)) {
    if (error) *error = QStringLiteral("无法写入PDF文件：%1").arg(file);
    return false;
  }
  const double pxPerMm = writer.resolution() / 25.4;
  for (int i = 0; i < report.pageCount(); ++i) {
    // The writer already starts on a first page, so a new one is opened only between pages.
    if (i > 0) writer.newPage();
    paintPage(p, report, i, pxPerMm);
  }
  p.end();
  return true;
}

bool printReport(const PreparedReport& report, QPrinter& printer, QString* error) {
  // Puts the origin at the corner of the sheet instead of the printer's printable area, matching
  // box positions measured from the sheet's edge.
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout(report.page()));
  if (report.tpl) printer.setDocName(report.tpl->title);
  QPainter p;
  if (!p.begin(&printer)) {
    if (error) *error = QStringLiteral("打印机无法打印");
    return false;
  }
  const double pxPerMm = printer.resolution() / 25.4;
  const QPageRanges ranges = printer.pageRanges();
  // Tracks the first page actually printed, not page 0: for the range 3-4, page 3 must go on the
  // sheet already open.
  bool first = true;
  for (int i = 0; i < report.pageCount(); ++i) {
    // An empty range set means the whole report; the ranges count from 1, hence i + 1.
    if (!ranges.isEmpty() && !ranges.contains(i + 1)) continue;
    if (!first) printer.newPage();
    first = false;
    paintPage(p, report, i, pxPerMm);
  }
  p.end();
  return true;
}

}  // namespace report
