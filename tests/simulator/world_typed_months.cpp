// A reading month typed out of range in the batch reading's sheet: one house's month typed as its
// year's month 00 or 13, a row the run refuses as no month, making no bill.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

QString World::typeMonthOutOfRange(const Command& c) {
  db::Connection& cn = conn();
  const QString house = cn.scalar(QStringLiteral("select top 1 fw_code from plcb order by fw_code")).toString();
  if (house.isEmpty()) return {};
  const QString ts = cn.scalar(QStringLiteral("select ts from plcb where fw_code=%1").arg(db::quote(house))).toString();
  cn.executeNative(QStringLiteral("UPDATE plcb SET ts=?1 WHERE fw_code=?2"),
                   {ts.left(4) + ((c.c >> 10) % 2 ? QStringLiteral("13") : QStringLiteral("00")), house});
  return house.trimmed();
}

void World::checkMonthRefused(const QString& house, const QStringList& errors, qlonglong lastBill) {
  // Another operator's batch meanwhile may list the houses afresh.
  if (house.isEmpty() || !otherWhat_.isEmpty()) return;
  checkBatchRowRefused(house, QStringLiteral("没抄表月份或抄表月份格式错误"), errors, lastBill,
                       QStringLiteral("the batch reading refuses a row of month 00 or 13 as no month, making no bill"));
}

QStringList World::linesNotOf(const QStringList& errors, const QString& house) {
  if (house.isEmpty()) return errors;
  QStringList out;
  for (const QString& line : errors)
    if (!line.contains(QStringLiteral("：") + house + QStringLiteral("没抄表月份"))) out << line;
  return out;
}

}  // namespace sim
