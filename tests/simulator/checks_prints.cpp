// What a bill's print adds to the bill's own columns: the house's current stay (its start and
// contract end), the house's area and memo, and who printed it when.
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkPrintedHeader(const db::Query& row, qlonglong house) {
  const QString where = QStringLiteral("cb %1").arg(row.asInt(QStringLiteral("id")));
  auto differs = [&](const QString& what, const QString& want, const QString& got) {
    if (want != got) listViolation(QStringLiteral("a bill's print shows ") + what, where, want, got);
  };
  const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  differs(QStringLiteral("who printed it and when"), dm_->appState().OperatorName + QLatin1Char(' ') + now,
          row.asString(QStringLiteral("kdr")) + QLatin1Char(' ') + row.asString(QStringLiteral("kdrq")).trimmed());
  if (row.fieldIndex(QStringLiteral("mj")) >= 0) {
    db::Query h(&conn());
    h.open(QStringLiteral("select expand1,expand20 from baseinfo where flag=4 and id=%1").arg(house));
    differs(QStringLiteral("its house's area and memo"),
            QString::number(h.asMoney(QStringLiteral("expand1")).toYuan()) + QLatin1Char('|') + h.asString(QStringLiteral("expand20")),
            QString::number(row.asMoney(QStringLiteral("mj")).toYuan()) + QLatin1Char('|') + row.asString(QStringLiteral("cmemo")));
  }
  // The prints that join the house (its area) join its current stay too, and show its start and
  // contract end, not the bill's: as the stay stands now (a payment may carry its contract end on).
  const qlonglong stay = last_.currentStay(house);
  if (row.fieldIndex(QStringLiteral("mj")) < 0 || !stay) return;
  db::Query s(&conn());
  s.open(QStringLiteral("select startdate,enddate from client_into where id=%1").arg(stay));
  differs(QStringLiteral("the start and contract end of the house's current stay"),
          s.asDate(QStringLiteral("startdate")).toString(Qt::ISODate) + QLatin1Char('/') +
              s.asDate(QStringLiteral("enddate")).toString(Qt::ISODate),
          row.asDate(QStringLiteral("startdate")).toString(Qt::ISODate) + QLatin1Char('/') +
              row.asDate(QStringLiteral("enddate")).toString(Qt::ISODate));
}

}  // namespace sim
