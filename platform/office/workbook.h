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

// How much of a workbook a reader keeps, so that a crafted or damaged file cannot make it use
// more memory or time than the import it serves needs. Texts longer than cellLength are cut to
// it: a caller sets it above the longest text it accepts, so that a cut text is still refused.
struct ReadLimits {
  int rows = 65536;        // sheet rows kept from the top
  int columns = 64;        // columns kept from the left
  int cellLength = 32767;  // characters kept of a text
};

// One sheet as read: rows of cells, numbers as double, text as QString, booleans as bool,
// cells formatted as dates as QDate (QDateTime when they carry a time), Excel error values as
// their text ("#REF!"), a formula saved without its result as FormulaCell, empty cells null.
// Only cells that exist are kept: a row ends at its last cell, the list at the last row holding
// one (within the limits).
struct Sheet {
  QString name;
  QList<QVariantList> rows;
  int rowsBeyond = 0;  // rows after the kept ones with a value in their first column
  int sheetCount = 1;  // sheets in the workbook
};

// A formula cell whose result was not saved (a file written by a program that does not
// calculate): its value is unknown.
struct FormulaCell {
  QString formula;
};

// Reads the first sheet of an .xlsx or .xls file, recognised by its content rather than its
// name, within the limits. False and *error (in Chinese, for the user) when the file is no
// readable workbook, a part of it unpacks beyond what a data sheet needs, or it names a cell
// outside any sheet.
bool readFirstSheet(const QString& path, Sheet* sheet, const ReadLimits& limits, QString* error = nullptr);

// Reads every sheet of an .xlsx file in workbook order; false and *error when it cannot.
bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error = nullptr,
              const ReadLimits& limits = ReadLimits());

// Reads every sheet of an .xls (Excel 97-2003) file: numbers as double, text as QString,
// dates as QDate or QDateTime, empty cells null.
bool readXls(const QString& path, QList<Sheet>* sheets, QString* error = nullptr,
             const ReadLimits& limits = ReadLimits());

// Reads every sheet of a workbook of either format.
bool readWorkbook(const QString& path, QList<Sheet>* sheets, QString* error = nullptr,
                  const ReadLimits& limits = ReadLimits());

// What an import makes of one cell.
// Why the cell holds no usable value: "是错误值#REF!" for an Excel error value (also one typed as
// text), "是没有保存计算结果的公式" for a formula without its result, "是超过15位的数值…" for the
// text cellText gives a number cell beyond 15 digits (an ID number typed as a number: its last
// digits are lost); the empty text otherwise.
QString cellProblem(const QVariant& cell);
// The cell as text: whole numbers without a decimal point or exponent (phones and codes typed
// as numbers), other numbers with up to 15 digits, dates "yyyy-MM-dd", a formula without its
// result as its formula text after "=".
QString cellText(const QVariant& cell);
// A finite number: a number cell, or a text that reads as one (blanks around it allowed; "1,240"
// and "1e999" do not). False for anything else, an empty cell included.
bool cellNumber(const QVariant& cell, double* value);
// The spreadsheet's name of a 0-based column: A, B, ... Z, AA ...
QString columnName(int column);

// The bytes of one member of a zip file ("xl/worksheets/sheet1.xml"); false when the file or
// the member is missing.
bool readZipEntry(const QString& zipPath, const QString& entry, QByteArray* bytes,
                  QString* error = nullptr);

}  // namespace office

Q_DECLARE_METATYPE(office::FormulaCell)
