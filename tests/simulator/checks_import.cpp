// The quick import's workbook and rows against what was typed: the template's caption of every
// custom fee, a sheet without rows refused, a valid ID number taken, a late settlement day kept
// as the month's end.
#include "common/billing/fees/quick_import.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"

namespace sim {

QString ValidIdNumber(int serial) {
  // Region, birth date and a serial, then the check character of the weighted sum of the 17 digits.
  const QString body = QStringLiteral("110105199003%1%2").arg(1 + serial % 28, 2, 10, QLatin1Char('0')).arg(serial % 1000, 3, 10, QLatin1Char('0'));
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += body.at(i).digitValue() * weights[i];
  return body + QStringLiteral("10X98765432").at(sum % 11);
}

void World::checkImportTemplate(const QString& file) {
  // Row 2 holds the captions: each custom fee under its configured name, else 费用1..费用6.
  office::Sheet sheet;
  QString error;
  if (!office::readFirstSheet(file, &sheet, {3, 64, 200}, &error) || sheet.rows.size() < 2) {
    listViolation(QStringLiteral("the quick import's template can be read back"), file, QStringLiteral("a sheet"), error);
    return;
  }
  QStringList captions;
  for (const QVariant& cell : sheet.rows.at(1)) captions << cell.toString().trimmed();
  const Settings& s = dm_->appSettings();
  for (int i = 0; i < 6; ++i) {
    const QString name = s.CustomFeeNames[size_t(i)].trimmed().isEmpty() ? QStringLiteral("费用%1").arg(i + 1)
                                                                           : s.CustomFeeNames[size_t(i)].trimmed();
    if (captions.count(name) != 1)
      listViolation(QStringLiteral("the quick import's template has a column for each custom fee under its name"), file,
                    name, captions.join(QLatin1Char('|')));
  }
  checkExplanationSheet(file, captions);
  checkTemplateBands(file);
  checkTemplateTextColumns(file, captions);
  checkTemplateWidths(file, captions);
  checkRenamedMetersTemplate();
  // The template without a row filled in: nothing to import, refused, naming the sheets it left unread.
  const QString empty = dir_.filePath(QStringLiteral("import-empty.xlsx"));
  quickimport::ReadResult read;
  if (!quickimport::WriteTemplate(conn(), s, quickimport::Staged{}, empty, &error)) return;
  const QString unread = QStringLiteral("其他%1个工作表没有读取").arg(sheet.sheetCount - 1);
  const bool readBack = quickimport::ReadSheet(conn(), empty, &read, &error);
  if (readBack || !error.contains(QStringLiteral("没有找到可导入的数据")) || (sheet.sheetCount > 1) != error.contains(unread))
    listViolation(QStringLiteral("the quick import refuses a sheet without a row to import, naming the other sheets"), empty,
                  QStringLiteral("没有找到可导入的数据 ") + unread, readBack ? QStringLiteral("read") : error);
}

void World::checkExplanationSheet(const QString& file, QStringList captions) {
  while (!captions.isEmpty() && captions.last().isEmpty()) captions.removeLast();
  // The explanation sheet lists every column of the data sheet once, in order, under its band.
  QList<office::Sheet> sheets;
  QString error;
  if (!office::readWorkbook(file, &sheets, &error) || sheets.size() < 2) {
    listViolation(QStringLiteral("the quick import's template explains its columns on a sheet of their own"), file,
                  QStringLiteral("2 sheets"), error);
    return;
  }
  const QList<QVariantList>& rows = sheets.at(1).rows;
  qsizetype first = 0;
  while (first < rows.size() && (rows.at(first).isEmpty() || rows.at(first).at(0).toString() != QStringLiteral("列"))) ++first;
  QStringList expected, shown;
  int column = 0;
  for (const quickimport::Band& band : quickimport::SheetBands())
    for (int i = 0; i < band.columns && column < captions.size(); ++i, ++column)
      expected << captions.at(column) + QLatin1Char('/') + band.caption;
  for (qsizetype r = first + 1; r < rows.size(); ++r) {
    const QVariantList& cells = rows.at(r);
    shown << cells.value(1).toString().trimmed() + QLatin1Char('/') + cells.value(2).toString().trimmed();
  }
  if (column != captions.size() || shown != expected)
    listViolation(QStringLiteral("the template's explanation names each column under its band"), file,
                  expected.join(QLatin1Char('|')), shown.join(QLatin1Char('|')));
}

void World::checkImportedStay(int day, const QString& room, const QString& idNumber) {
  db::Query q(&conn());
  q.open(QStringLiteral("select jfdate,jfdate_old,sfzh from client_into where istrue=true and fw_code=") +
         db::quote(QStringLiteral("C栋#") + room));
  if (q.isEmpty()) return;
  // 29 and later settle at the month's end.
  const int expected = day >= 29 ? 0 : day;
  if (q.asInt("jfdate") != expected || q.asInt("jfdate_old") != expected || q.asString("sfzh") != idNumber)
    listViolation(QStringLiteral("the quick import keeps the settlement day (past the 28th the month's end) as the stay's own, and the ID number typed"),
                  QStringLiteral("C栋#") + room, QStringLiteral("%1/%1 %2").arg(expected).arg(idNumber),
                  QStringLiteral("%1/%2 %3").arg(q.asInt("jfdate")).arg(q.asInt("jfdate_old")).arg(q.asString("sfzh")));
}

}  // namespace sim
