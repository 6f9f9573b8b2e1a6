// The batch reading through its workbook: the list of houses due, with the readings typed, written
// as the reading sheet by the sheet's own export, the list emptied of them, and the sheet imported
// back before the bills are made.
#include "common/billing/readings/batch_reading.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

std::optional<Outcome> World::passThroughSheet(int rows) {
  db::Connection& cn = conn();
  const QString file = dir_.filePath(QStringLiteral("readings.xlsx"));
  QString error;
  const QStringList exported = readingListRows();
  if (!reading::ExportReadingSheet(cn, file, dm_->appSettings().MeterNames, &error)) return refused(error);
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
