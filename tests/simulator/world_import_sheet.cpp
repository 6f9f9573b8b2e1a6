// The quick import through its workbook: the staged rows written as the template the landlord
// fills in (now and then its dates typed as text or day numbers), the file read back as the import reads it, and what it staged compared with what was
// written, before the rows are saved.
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {
// The columns of a staged row that carry money, dates and terms, and the tenant's ID number and
// phone, which keep every digit.
const char* const kStagedColumns[] = {"expand7", "code",  "name",  "jzlx",  "jfdate",    "yskye", "zjyxq",
                                      "expand5", "expand13", "expand14", "z1", "z2", "z3", "z4", "startdate",
                                      "enddate", "sbyj",  "yjfy",  "ysje",  "hj",    "expand2", "expand4"};

QStringList stagedRows(db::Connection& c, const quickimport::Staged& rows) {
  QStringList out;
  db::Query q(&c);
  q.open(rows.sql());
  for (q.first(); !q.eof(); q.next()) {
    QStringList cells;
    for (const char* column : kStagedColumns) {
      // Amounts and prices as numbers, the rest as text: the sheet keeps numbers as numbers.
      const QString name = QLatin1String(column);
      const bool number = name.startsWith(QLatin1Char('z')) || name.startsWith(QLatin1String("expand1")) ||
                          name == QLatin1String("expand5") || name == QLatin1String("yskye") ||
                          name == QLatin1String("sbyj") || name == QLatin1String("yjfy") || name == QLatin1String("ysje") ||
                          name == QLatin1String("hj");
      cells << (number && name != QLatin1String("zjyxq") ? q.asMoney(name).toText() : q.asString(name).left(name.startsWith(QLatin1String("expand")) && !number ? 20 : 10));
    }
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// The landlord's own workbook: its dates typed as text ("2024/3/1") or left as the day numbers a
// cell of no date format holds, each date cell of the data rows in turn.
bool retypeDates(const QString& file, int turn) {
  office::Sheet sheet;
  if (!office::readFirstSheet(file, &sheet, {quickimport::kLastDataRow, 64, 200})) return false;
  QList<QVariantList> rows = sheet.rows;
  for (int r = quickimport::kFirstDataRow - 1; r < rows.size(); ++r)
    for (QVariant& cell : rows[r]) {
      if (cell.typeId() != QMetaType::QDate) continue;
      const QDate d = cell.toDate();
      cell = turn++ % 2 ? QVariant(QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day()))
                        : QVariant(double(QDate(1899, 12, 30).daysTo(d)));
    }
  return office::writeXlsx(file, {}, rows);
}

}  // namespace

std::optional<Outcome> World::importThroughSheet(quickimport::Staged* rows) {
  db::Connection& cn = conn();
  const QString file = dir_.filePath(QStringLiteral("import.xlsx"));
  const QStringList written = stagedRows(cn, *rows);
  QString error;
  if (!quickimport::WriteTemplate(cn, dm_->appSettings(), *rows, file, &error)) return refused(error);
  checkImportTemplate(file);
  checkTemplateCells(file, *rows);
  if (commands_ % 2 && !retypeDates(file, commands_ / 2))
    return refused(QStringLiteral("the workbook could not be typed over"));
  quickimport::ReadResult read;
  if (!quickimport::ReadSheet(cn, file, &read, &error)) return refused(error);
  const QStringList staged = stagedRows(cn, read.rows);
  if (staged != written || read.rowsBeyond != 0)
    otherViolations_.push_back({QStringLiteral("the quick import's workbook reads back every row as it was written"), file,
                                written.join(QLatin1Char('\n')), staged.join(QLatin1Char('\n'))});
  *rows = read.rows;
  return std::nullopt;
}

}  // namespace sim
