// An extra fee's voucher prints the fee as stored: every column the voucher shows of the fee (its
// house, office, tenant, date, note, clerk, items, amounts and the settling clerk and date) holds
// the stored row's value.
#include "common/billing/fees/extra_fee.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkVoucherColumns(const db::Query& voucher, qlonglong id) {
  db::Query stored(&conn());
  stored.open(QStringLiteral("select * from bfy where id=%1").arg(id));
  if (stored.isEmpty() || voucher.isEmpty()) return;
  QStringList columns{QStringLiteral("id"),      QStringLiteral("code"),     QStringLiteral("glc"),
                      QStringLiteral("khname"),  QStringLiteral("expand9"),  QStringLiteral("expand20"),
                      QStringLiteral("sfr"),     QStringLiteral("dxze"),     QStringLiteral("sflx_type"),
                      QStringLiteral("up_yskye"), QStringLiteral("hj"),      QStringLiteral("yskye"),
                      QStringLiteral("js_man"),  QStringLiteral("js_date")};
  columns += extrafee::ItemColumns(dm_->appState().Product);
  QStringList expected, printed;
  for (const QString& column : columns) {
    if (stored.fieldIndex(column) < 0) continue;
    const QString value = stored.value(column).toString();
    const QString shown = voucher.fieldIndex(column) < 0 ? QStringLiteral("(no column)") : voucher.value(column).toString();
    if (shown == value) continue;
    expected << column + QLatin1Char('=') + value;
    printed << column + QLatin1Char('=') + shown;
  }
  if (!expected.isEmpty())
    listViolation(QStringLiteral("the voucher prints each column of the fee as stored"), QStringLiteral("bfy %1").arg(id),
                  expected.join(QLatin1Char(' ')), printed.join(QLatin1Char(' ')));
}

}  // namespace sim
