#include <freexl.h>

#include <QDateTime>
#include <QFile>

#include "platform/office/workbook.h"

namespace office {

bool readXls(const QString& path, QList<Sheet>* sheets, QString* error) {
  sheets->clear();
  const auto failed = [&](const QString& why) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
  };
  const void* handle = nullptr;
  if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    return failed(QStringLiteral("not a readable .xls workbook"));
  }
  unsigned int count = 0;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
  for (unsigned short s = 0; s < count; ++s) {
    Sheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
      sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
      freexl_close(handle);
      return failed(QStringLiteral("sheet %1 cannot be read").arg(s + 1));
    }
    for (unsigned int r = 0; r < rows; ++r) {
      QVariantList row;
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        QVariant value;
        if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
          switch (cell.type) {
            case FREEXL_CELL_INT: value = double(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: value = cell.value.double_value; break;
            case FREEXL_CELL_TEXT: case FREEXL_CELL_SST_TEXT:
              value = QString::fromUtf8(cell.value.text_value);
              break;
            case FREEXL_CELL_DATE:
              value = QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
              break;
            case FREEXL_CELL_DATETIME:
              value = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
              break;
            case FREEXL_CELL_TIME:
              value = QString::fromLatin1(cell.value.text_value);
              break;
            default: break;
          }
        }
        row << value;
      }
      sheet.rows << row;
    }
    sheets->append(sheet);
  }
  freexl_close(handle);
  return true;
}

bool readWorkbook(const QString& path, QList<Sheet>* sheets, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
  }
  // The content decides, not the name: "book1.xls" may hold either format.
  const QByteArray head = file.read(8);
  if (head.startsWith("PK")) return readXlsx(path, sheets, error);
  return readXls(path, sheets, error);
}

}  // namespace office
