// The deferred check-in payment: its list (every current check-in whose money is not taken yet, a
// paid amount of 0, none other, the newest first) and what it stores; a stay's delete refused over
// another operator's change of it.
#include <QStringList>
#include <algorithm>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkUnpaidCheckinList(const QList<qlonglong>& listed) {
  QList<qlonglong> want;
  db::Query stays(&conn());
  stays.open(QStringLiteral("select id,istrue,hj,kdrq from client_into"));
  for (stays.first(); !stays.eof(); stays.next())
    if (stays.asBool("istrue") && !stays.isNull("hj") && stays.asMoney("hj").isZero()) want << stays.asInt("id");
  QList<qlonglong> got = listed;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  auto text = [](const QList<qlonglong>& ids) {
    QStringList out;
    for (qlonglong id : ids) out << QString::number(id);
    return out.join(QLatin1Char(','));
  };
  if (got != want)
    listViolation(QStringLiteral("the deferred payment lists the current check-ins not paid yet, and no other"),
                  QStringLiteral("client_into"), text(want), text(got));
  // Newest check-in first.
  QDate previous;
  for (qlonglong id : listed) {
    const QDate day = conn().scalar(QStringLiteral("select kdrq from client_into where id=%1").arg(id)).toDate();
    if (previous.isValid() && day > previous)
      listViolation(QStringLiteral("the deferred payment lists the newest check-in first"), QStringLiteral("client_into %1").arg(id),
                    QStringLiteral("on or before ") + previous.toString(Qt::ISODate), day.toString(Qt::ISODate));
    previous = day;
  }
}

void World::checkDeferredPaid(qlonglong id) {
  // The payment takes what the check-in owes as stored, also where another operator corrected it
  // while the window was open: the whole amount received, no balance left on the stay.
  db::Query stay(&conn());
  stay.open(QStringLiteral("select hj,ysje,yskye from client_into where id=%1").arg(id));
  if (stay.isEmpty()) return;
  if (stay.asMoney("hj") != stay.asMoney("ysje") || !stay.asMoney("yskye").isZero())
    listViolation(QStringLiteral("a check-in paid later received what it owes as stored, leaving no balance"),
                  QStringLiteral("client_into %1").arg(id), QStringLiteral("received %1, balance 0").arg(stay.asMoney("ysje").toText()),
                  QStringLiteral("received %1, balance %2").arg(stay.asMoney("hj").toText(), stay.asMoney("yskye").toText()));
}

}  // namespace sim

namespace sim {

QString World::storedRowText(const QString& table, qlonglong id) {
  db::Query q(&conn());
  q.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  if (q.isEmpty()) return QString();
  QStringList values;
  for (int f = 0; f < q.fieldCount(); ++f) values << q.fieldName(f) + QLatin1Char('=') + q.value(f).toString();
  return values.join(QLatin1Char('|'));
}

void World::checkDeleteOverChange(const QString& where, const QString& asRead, const QString& atSave, bool deleted) {
  // A row another operator changed after the window read it is not deleted on what the window showed.
  if (deleted && !asRead.isEmpty() && atSave != asRead)
    listViolation(QStringLiteral("a delete of a row another operator changed since it was read is refused"), where,
                  QStringLiteral("refused"), QStringLiteral("deleted"));
}

}  // namespace sim
