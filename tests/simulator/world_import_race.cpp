// The quick import raced by another operator: while it writes the first of two rows of new let
// houses, the other operator imports the second house from the same sheet. The second row is then
// refused as changed, and the house is on file once, the other operator's.
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::quickImportRaced(const Command& c) {
  db::Connection& cn = conn();
  const quickimport::Staged first = quickimport::StageSampleRow(cn);
  const int room = freeImportRoom(2);
  const QString rooms[2] = {QString::number(room), QString::number(room + 1)};
  const QDate start = today_.addMonths(-(c.b % 6));
  const QDate paidTo = today_.addMonths(c.c % 3).addDays(c.d % 7 - 3);
  const Money rent = Money::fromYuan(600 + 100 * (c.d % 9));
  cn.executeNative(
      QStringLiteral("UPDATE drb SET expand7='C', code=?1, name=?2, expand4=?3, jzlx=?4, jfdate=?5, yskye=0, zjyxq=?6, "
                     "expand5=?7, expand13=30, expand14=20, z1=0, z2=5, z3=1, z4=0, startdate=?8, enddate=?9, sbyj=0, "
                     "yjfy=?7, ysje=?7, hj=?7 WHERE id=?10"),
      {rooms[0], QStringLiteral("导入租户%1").arg(rooms[0]), QStringLiteral("1370003%1").arg(rooms[0]),
       quickimport::PaymentTypes()[c.a % 3], paidTo.day() > 28 ? 0 : paidTo.day(), paidTo.toString(Qt::ISODate),
       rent.toYuan(), start.toString(Qt::ISODate), start.addYears(1).addDays(-1).toString(Qt::ISODate), first.first});
  // The sheet's second row: the next room, another tenant.
  db::Query row(&cn);
  row.open(QStringLiteral("select * from drb where id=%1").arg(first.first));
  QStringList names, marks;
  QVariantList values;
  for (const QString& f : row.fieldNames()) {
    names << f;
    marks << QStringLiteral("?%1").arg(names.size());
    const QString l = f.toLower();
    values << (l == QLatin1String("id")     ? QVariant(first.first + 1)
               : l == QLatin1String("code") ? QVariant(rooms[1])
               : l == QLatin1String("name") ? QVariant(QStringLiteral("导入租户%1").arg(rooms[1]))
               : l == QLatin1String("expand4") ? QVariant(QStringLiteral("1370003%1").arg(rooms[1]))
                                               : row.value(f));
  }
  const QString insert = QStringLiteral("INSERT INTO drb(%1) VALUES(%2)").arg(names.join(','), marks.join(','));
  cn.executeNative(insert, values);
  // The other operator's sheet holds that row alone, staged in their own work table.
  db::Connection& theirs = *otherDm().connection();
  theirs.executeNative(QStringLiteral("DELETE FROM drb"));
  theirs.executeNative(insert, values);
  const quickimport::Staged both{first.first, first.first + 1};
  const quickimport::Staged second{first.first + 1, first.first + 1};
  const QString raced = QStringLiteral("C栋#") + rooms[1];
  // Once the first row is written, the other operator imports the second house.
  quickimport::SaveResult other;
  const auto progress = [&](int done, int) {
    if (done == 1) other = quickimport::SaveStaged(otherDm(), second);
  };
  const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, both, progress);
  const int onFile = cn.scalarNative(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag=4 AND code=?1"), {raced}).toInt();
  const QString stale = QStringLiteral("第2条数据，保存失败，此行没有写入：") + db::kRowChangedMessage;
  if (other.houses == 1 && (onFile != 1 || !r.lines.contains(stale)))
    otherViolations_.push_back({QStringLiteral("the quick import leaves a house another operator made meanwhile, refused as changed"),
                                raced, QStringLiteral("1 house; ") + stale,
                                QStringLiteral("%1 houses; ").arg(onFile) + r.lines.join(QLatin1Char(' '))});
  if (r.houses == 0) return refused(r.lines.join(QLatin1Char(' ')));
  return done(QStringLiteral("house C栋#%1 imported (%2 houses: %3), %4 by another operator meanwhile (%5 houses: %6)")
                  .arg(rooms[0]).arg(r.houses).arg(r.lines.join(QLatin1Char(' ')), raced).arg(other.houses)
                  .arg(other.lines.join(QLatin1Char(' '))));
}

}  // namespace sim
