// The batch reading through its workbook: the list of houses due, with the readings typed, written
// as the reading sheet by the sheet's own export, the list emptied of them, and the sheet imported
// back before the bills are made. Now and then the landlord's sheet program keeps one row's reading
// as text and its start date as text or with a time of day.
#include <cmath>
#include <QLocale>

#include "common/billing/readings/batch_reading.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// The sheet's columns of the start date and of the cold water's and electricity's readings.
constexpr int kStartColumn = 13;
constexpr int kColdColumn = 6, kPowerColumn = 8;

// The house's row of the sheet written again as the landlord's sheet program keeps it: the reading
// of `column` as text with a thousands separator ("1,234.0", "1,234.000001"), and the start date as text
// ("2024/3/5") or, with `timeOfDay`, as a date and time.
bool retypeSheetRow(const QString& file, const QString& house, int column, bool timeOfDay) {
  office::Sheet sheet;
  if (!office::readFirstSheet(file, &sheet, {}) || sheet.rows.isEmpty()) return false;
  for (QVariantList& row : sheet.rows) {
    if (row.size() <= kStartColumn || office::cellText(row[1]).trimmed() != house.trimmed()) continue;
    // Every digit kept: a reading carries the millionths the settings add to the first house's.
    const double reading = row[column].toDouble();
    row[column] = QLocale(QLocale::English).toString(reading, 'f', reading == std::floor(reading) ? 1 : QLocale::FloatingPointShortest);
    const QDate start = row[kStartColumn].typeId() == QMetaType::QDateTime ? row[kStartColumn].toDateTime().date()
                                                                            : row[kStartColumn].toDate();
    if (start.isValid())
      row[kStartColumn] = timeOfDay ? QVariant(QDateTime(start, QTime(8, 30))) : QVariant(start.toString(QStringLiteral("yyyy/M/d")));
  }
  office::XlsxWriter book(file);
  book.addSheet(sheet.name);
  for (int i = 0; i < sheet.rows.size(); ++i) book.writeRow(sheet.rows[i], i == 0);
  return book.close();
}

}  // namespace

std::optional<Outcome> World::passThroughSheet(int rows, const Command& c) {
  db::Connection& cn = conn();
  const QString file = dir_.filePath(QStringLiteral("readings.xlsx"));
  QString error;
  // Now and then a meter of the first row ran past a thousand units; the landlord's sheet program
  // keeps its reading as text and its start date as text or with a time of day: the import reads
  // the number and the day.
  const int column = (c.d >> 13) % 2 ? kColdColumn : kPowerColumn;
  const QString retyped =
      (c.d >> 11) % 3 == 2 ? cn.scalar(QStringLiteral("select top 1 fw_code from plcb order by fw_code")).toString() : QString();
  if (!retyped.isEmpty())
    cn.executeNative(QStringLiteral("UPDATE plcb SET %1=%1+1000 WHERE fw_code=?1").arg(QLatin1String(column == kColdColumn ? "ls" : "df")),
                     {retyped});
  const QStringList exported = readingListRows();
  if (!reading::ExportReadingSheet(cn, file, dm_->appSettings().MeterNames, &error)) return refused(error);
  if (!retyped.isEmpty() && !retypeSheetRow(file, retyped, column, (c.d >> 14) % 2))
    return refused(QStringLiteral("the sheet could not be written again"));
  cn.executeNative(QStringLiteral("UPDATE plcb SET rs=NULL, ls=NULL, df=NULL, mq=NULL"));
  const reading::ImportResult imported = reading::ImportReadingSheet(cn, file);
  if (!imported.ok || imported.rows != rows)
    otherViolations_.push_back({QStringLiteral("the reading sheet imports every row its export wrote"), file,
                                QString::number(rows),
                                imported.ok ? QString::number(imported.rows) : QStringLiteral("refused: ") + imported.message});
  if (!imported.ok) return refused(imported.message);
  checkImportedList(exported);
  return std::nullopt;
}

}  // namespace sim
