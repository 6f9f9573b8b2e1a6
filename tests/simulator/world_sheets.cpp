// The batch reading through its workbook: the list of houses due exported as the reading sheet,
// the readings typed into it, the sheet imported back into the list and the bills made from it.
#include "common/billing/readings/batch_reading.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::readSheet(const Command& c) {
  db::Connection& cn = conn();
  const QString month = today_.addMonths(c.d % 2).toString(QStringLiteral("yyyyMM"));
  const int rows = reading::FillReadingList(
      cn, month, reading::ListsEveryLetHouse(dm_->appSettings(), dm_->appState().Product));
  if (rows == 0) return nothing(QStringLiteral("no house to read for ") + month);
  // The landlord's readings as the filled sheet holds them: written by the sheet's own export
  // with the readings typed, the list emptied of them, then read back by the import.
  const std::array<int, 4> usage = drawnUsages(c);
  cn.executeNative(QStringLiteral("UPDATE plcb SET rs=coalesce(rsyl,0)+?1, ls=coalesce(lsyl,0)+?2, "
                                  "df=coalesce(ydl,0)+?3, mq=coalesce(mqyl,0)+?4"),
                   {usage[0], usage[1], usage[2], usage[3]});
  const QString file = dir_.filePath(QStringLiteral("readings.xlsx"));
  QString error;
  if (!reading::ExportReadingSheet(cn, file, dm_->appSettings().MeterNames, &error)) return refused(error);
  cn.executeNative(QStringLiteral("UPDATE plcb SET rs=NULL, ls=NULL, df=NULL, mq=NULL"));
  const reading::ImportResult imported = reading::ImportReadingSheet(cn, file);
  if (!imported.ok) return refused(imported.message);
  if (imported.rows != rows)
    otherViolations_.push_back({QStringLiteral("the reading sheet imports every row its export wrote"), file,
                                QString::number(rows), QString::number(imported.rows)});
  beforeSave();
  const reading::BatchResult r = reading::MakeBatchBills(*dm_, dir_.filePath(QStringLiteral("cb_error.txt")));
  if (r.made == 0) return refused(r.errors.join(QLatin1Char(' ')));
  return done(QStringLiteral("sheet of %1: %2 of %3 rows imported, %4 bills made %5")
                  .arg(month)
                  .arg(imported.rows)
                  .arg(rows)
                  .arg(r.made)
                  .arg(r.errors.join(QLatin1Char(' '))));
}

}  // namespace sim
