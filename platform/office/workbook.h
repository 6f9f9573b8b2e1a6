#pragma once
// Workbooks: writing .xlsx files (Office Open XML, which Excel and LibreOffice open) with
// libxlsxwriter, reading them with libzip and QXmlStreamReader, and reading .xls with FreeXL.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace office {

// Writes one workbook. Values keep their own types: numbers as numbers, booleans as booleans,
// QDate and QDateTime as dates, text as text, a null value as an empty cell. The file appears
// only when close() succeeds; an existing file of that name is then replaced.
class XlsxWriter {
 public:
  explicit XlsxWriter(const QString& path);
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // Starts a sheet; the following rows go there. A name Excel refuses is made acceptable.
  void addSheet(const QString& name);
  // Writes the next row of the current sheet (a first sheet "Sheet1" is added when none is).
  // A header row is written in bold.
  void writeRow(const QVariantList& values, bool header = false);
  // Writes the file; false and *error (the reason) when it could not be written.
  bool close(QString* error = nullptr);

  // Layout of a form for people to fill in, on the current sheet.
  // The next row as band captions over the columns: each band (caption, number of columns)
  // merged, bold and centred.
  void writeBandRow(const QList<QPair<QString, int>>& bands);
  // The next row as column captions: bold, centred, wrapped, framed and shaded.
  void writeCaptionRow(const QStringList& captions);
  // A column's width in characters (a Chinese character counts two), instead of the width
  // measured from its values; a text column keeps what is typed as text (long digit strings
  // such as ID numbers stay exact).
  void setColumn(int column, double width, bool text = false);
  // A hint shown when a cell of the column is selected, on rows firstRow..lastRow (0-based,
  // inclusive); with choices, the cells also offer them as a drop-down and take no other text.
  void setHint(int column, int firstRow, int lastRow, const QString& title, const QString& hint,
               const QStringList& choices = {});
  // Keeps the first rows in view and repeats them on every printed page; prints landscape on
  // A4. Without column breaks the columns are fitted to one page across; with them, each page
  // starts at a break column (0-based) and prints at the given scale.
  void setFormLayout(int captionRows, const QList<int>& columnBreaks = {}, int scalePercent = 100);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Writes one sheet: a bold header row (when headers are given) and the rows.
bool writeXlsx(const QString& path, const QStringList& headers, const QList<QVariantList>& rows,
               QString* error = nullptr, const QString& sheetName = QStringLiteral("Sheet1"));

// One sheet as read: rows of cells, numbers as double, text as QString, booleans as bool,
// cells formatted as dates as QDate (QDateTime when they carry a time), empty cells null.
// Rows are padded to the sheet's widest row.
struct Sheet {
  QString name;
  QList<QVariantList> rows;
};

// Reads every sheet of an .xlsx file in workbook order; false and *error when it cannot.
bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error = nullptr);

// Reads every sheet of an .xls (Excel 97-2003) file: numbers as double, text as QString,
// dates as QDate or QDateTime, empty cells null.
bool readXls(const QString& path, QList<Sheet>* sheets, QString* error = nullptr);

// Reads a workbook of either format, recognised by its content rather than its name.
bool readWorkbook(const QString& path, QList<Sheet>* sheets, QString* error = nullptr);

// The bytes of one member of a zip file ("xl/worksheets/sheet1.xml"); false when the file or
// the member is missing.
bool readZipEntry(const QString& zipPath, const QString& entry, QByteArray* bytes,
                  QString* error = nullptr);

}  // namespace office
