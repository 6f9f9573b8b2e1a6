#pragma once
// Report templates: a page with bands of objects, stored as readable JSON in the installation's
// report/ folder. Every length is in millimetres; object positions are relative to their band.
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace report {

struct PageSettings {
  double width = 210;   // of the sheet as printed, after orientation
  double height = 297;
  bool landscape = false;
  double marginLeft = 15, marginTop = 12, marginRight = 15, marginBottom = 12;

  double printableWidth() const { return width - marginLeft - marginRight; }
  double printableHeight() const { return height - marginTop - marginBottom; }
  // "A4", "A5", "B5" and the orientation; custom sizes keep their width and height.
  static PageSettings paper(const QString& name, bool landscape = false);
  QString paperName() const;  // "A4", "A5", "B5" or "自定义"
};

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter, ReportSummary };

// Frame sides of a text box.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
  enum class Kind { Text, Line, Rect, Picture };
  Kind kind = Kind::Text;
  QString name;     // named boxes are filled by the program before printing
  QRectF rect;      // within the band; a line runs from topLeft to bottomRight
  // Text boxes: literal text with [expressions] (fields, PAGE#, TOTALPAGES, SUM(...)).
  QString text;
  QString fontFamily;  // empty: the report's default CJK face
  double fontSize = 10;  // points
  bool bold = false;
  bool italic = false;
  Qt::Alignment hAlign = Qt::AlignLeft;
  Qt::Alignment vAlign = Qt::AlignVCenter;
  int frame = 0;          // FrameSide bits (text boxes and pictures)
  double lineWidth = 0.2;  // frame, line and rectangle pen width in mm
  bool wordWrap = false;
  // "0.00": numbers of this box with two decimals; "0": whole numbers; empty: as stored.
  QString numberFormat;
  // Pictures: an expression giving the file path (usually a [field]); relative paths are
  // taken in the installation folder.
  QString pictureField;
  // Set by setMemo(): the program's text is printed as given, brackets and all (not saved).
  bool literal = false;
};

struct Band {
  BandKind kind = BandKind::MasterData;
  double height = 10;
  // Master data only: each row begins on a new page (one bill per page in a batch print).
  bool newPageEachRow = false;
  QList<ReportObject> objects;
};

struct ReportTemplate {
  QString title;  // shown by the designer and as the PDF's title
  PageSettings page;
  QList<Band> bands;

  const Band* band(BandKind kind) const;
  Band* band(BandKind kind);
  // The object named so (without regard to case, as the templates' names are), or nullptr.
  ReportObject* object(const QString& name);
  const ReportObject* object(const QString& name) const;
  // Replaces the whole text of a named text box; false when the template has no such box.
  bool setMemo(const QString& name, const QString& text);
  // Keeps the bands in printing order (title, header, data, summary, footer).
  void sortBands();
};

// Reading and writing the file. A missing or unreadable file gives nullopt and a message that
// names the file.
std::optional<ReportTemplate> loadTemplate(const QString& file, QString* error);
std::optional<ReportTemplate> parseTemplate(const QByteArray& json, QString* error);
bool saveTemplate(const ReportTemplate& t, const QString& file, QString* error);
QByteArray serializeTemplate(const ReportTemplate& t);

// Names used in the file and shown by the designer.
QString bandKindName(BandKind kind);      // "reportTitle", ...
QString bandKindCaption(BandKind kind);   // "报表标题", ...
std::optional<BandKind> bandKindFromName(const QString& name);

// The installation's template file for a name the printing windows use: "bill.frf",
// "report\\bill.frf" and "report/bill.frf" all give <install>/report/bill.frf; a file whose
// name differs only in case is found as well.
QString templatePath(const QString& name);

}  // namespace report
