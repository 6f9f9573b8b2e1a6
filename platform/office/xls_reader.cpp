/*
 * Chooses the reader for a workbook by its first bytes and reads the .xls format through FreeXL.
 * The public functions for either format ask isZip() first and pass a zip file to the .xlsx
 * reader; anything else goes to readXlsSheets(), which fills one Sheet per worksheet. Its FreeXL
 * handle has to be closed on each way out after opening, the error returns included.
 */
#include <freexl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "platform/office/workbook.h"

namespace office {

// workbook.h does not declare this function, so the parameters here must stay in step with its
// definition, with error before limits.
bool readFirstXlsxSheet(const QString& path, Sheet* sheet, QString* error, const ReadLimits& limits);

namespace {

// FreeXL holds the whole file and every cell of a sheet in memory: an .xls file beyond this is no
// data sheet of ours (Excel 97-2003 sheets end at 65,536 rows).
constexpr qint64 kMaxXlsBytes = 32ll << 20;

QString fileLabel(const QString& path) { return QStringLiteral("“%1”").arg(QFileInfo(path).fileName()); }

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

QVariant xlsValue(const FreeXL_CellValue& cell, int cellLength) {
  switch (cell.type) {
    // Integers are widened to double because cellText() and cellNumber() recognise number cells by
    // that type.
    case FREEXL_CELL_INT: return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
      // A number Excel cannot hold stays its text, which no import takes as a number.
      if (!std::isfinite(cell.value.double_value)) return QString::number(cell.value.double_value);
      return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return QString::fromUtf8(cell.value.text_value).left(cellLength);
    case FREEXL_CELL_DATE:
      return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
      return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A time without a date stays text, since a Sheet has no type for it.
    case FREEXL_CELL_TIME:
      return QString::fromLatin1(cell.value.text_value);
    default:
      return QVariant();
  }
}

bool readXlsSheets(const QString& path, QList<Sheet>* sheets, QString* error, const ReadLimits& limits,
                   bool firstOnly) {
  sheets->clear();
  if (QFileInfo(path).size() > kMaxXlsBytes)
    return fail(error, QStringLiteral("%1超过%2MB，不是可以导入的数据表格。").arg(fileLabel(path)).arg(kMaxXlsBytes >> 20));
  const void* handle = nullptr;
  if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
    // Should a handle be set in spite of the failure, it is released here.
    if (handle) freexl_close(handle);
    return fail(error, QStringLiteral("%1不是可以读取的Excel工作簿（.xlsx或.xls），请选择Excel数据表格。").arg(fileLabel(path)));
  }
  unsigned int count = 0;
  // count starts at 0, so a failed query ends in the "no worksheet" message below.
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
  if (count == 0) {
    freexl_close(handle);
    return fail(error, QStringLiteral("%1中没有工作表，请选择Excel数据表格。").arg(fileLabel(path)));
  }
  // At most 256 sheets are read, while sheetCount still tells the full number.
  for (unsigned short s = 0; s < count && s < 256; ++s) {
    Sheet sheet;
    sheet.sheetCount = int(count);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name) sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The dimensions and the cell values refer to the selected sheet, so the selection has to come
    // first.
    if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
      freexl_close(handle);
      return fail(error, QStringLiteral("%1的第%2个工作表无法读取。").arg(fileLabel(path)).arg(s + 1));
    }
    const unsigned int keptColumns = qMin<unsigned int>(columns, unsigned(qMax(0, limits.columns)));
    for (unsigned int r = 0; r < rows; ++r) {
      FreeXL_CellValue cell;
      // Rows past the limit are not stored, only counted when their first column holds something.
      // With a limit of 100 and 103 such rows, rowsBeyond becomes 3.
      if (r >= unsigned(limits.rows)) {
        if (columns > 0 && freexl_get_cell_value(handle, r, 0, &cell) == FREEXL_OK && cell.type != FREEXL_CELL_NULL)
          ++sheet.rowsBeyond;
        continue;
      }
      QVariantList row;
      // Index of the last cell with a value; the row is cut after it, and a row where it stays -1
      // is not added yet.
      int last = -1;
      for (unsigned short c = 0; c < keptColumns; ++c) {
        QVariant value;
        if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) value = xlsValue(cell, limits.cellLength);
        row << value;
        if (!value.isNull()) last = c;
      }
      // A skipped empty row is made up for once a later row has data. With only rows 0 and 3
      // filled, two empty lists are added before row 3, so the list index equals the sheet row.
      // Empty rows at the end leave no trace.
      if (last < 0) continue;
      row.resize(last + 1);
      while (sheet.rows.size() < qsizetype(r)) sheet.rows.append(QVariantList());
      sheet.rows.append(row);
    }
    sheets->append(sheet);
    if (firstOnly) break;
  }
  freexl_close(handle);
  return true;
}

// The return value tells whether the file could be opened, *zip which format it holds. An empty
// file counts as no zip and is left to FreeXL to judge.
bool isZip(const QString& path, QString* error, bool* zip) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return fail(error, QStringLiteral("无法打开%1：%2").arg(fileLabel(path), file.errorString()));
  // The content decides, not the name: "book1.xls" may hold either format.
  *zip = file.read(8).startsWith("PK");
  return true;
}

}  // namespace

bool readXls(const QString& path, QList<Sheet>* sheets, QString* error, const ReadLimits& limits) {
  return readXlsSheets(path, sheets, error, limits, false);
}

bool readWorkbook(const QString& path, QList<Sheet>* sheets, QString* error, const ReadLimits& limits) {
  bool zip = false;
  if (!isZip(path, error, &zip)) return false;
  return zip ? readXlsx(path, sheets, error, limits) : readXls(path, sheets, error, limits);
}

// The sheet is reset before anything can fail, so after an error the caller finds an empty one and
// no earlier data.
bool readFirstSheet(const QString& path, Sheet* sheet, const ReadLimits& limits, QString* error) {
  *sheet = Sheet();
  bool zip = false;
  if (!isZip(path, error, &zip)) return false;
  if (zip) return readFirstXlsxSheet(path, sheet, error, limits);
  QList<Sheet> sheets;
  if (!readXlsSheets(path, &sheets, error, limits, true)) return false;
  *sheet = sheets.value(0);
  return true;
}

}  // namespace office
