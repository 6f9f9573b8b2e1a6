// The room change's documents against the stays they come from: the old house's check-out record
// keeps the stay's payment type, the new stay is taken today with its deposit in capitals, the
// client moves with it, and typed numbers are never refused as no numbers.
#include "common/billing/bills/money_text.h"
#include "common/billing/checkout/room_change.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

int World::clientsOn(qlonglong house) {
  return conn()
      .scalar(QStringLiteral("select count(*) from baseinfo a,baseinfo b where a.flag=2 and a.istrue=true and b.flag=4 "
                             "and b.id=%1 and a.zdb=b.code").arg(house))
      .toInt();
}

void World::checkRoomChange(const tenancy::RoomChange& change, const tenancy::Outcome& r, qlonglong from, qlonglong to,
                            int clients) {
  const QString where = QStringLiteral("house %1 to %2").arg(from).arg(to);
  if (!r.done) {
    // The start readings refused only for a box that holds no number.
    bool numbers = true;
    for (const QString& text : change.readings) {
      QString t = text.trimmed();
      t.remove(QLatin1Char(','));
      bool ok = t.isEmpty();
      if (!ok) t.toDouble(&ok);
      numbers = numbers && ok;
    }
    if (numbers && r.message.contains(QStringLiteral("刻度输入不正确")))
      listViolation(QStringLiteral("a room change takes start readings that are numbers"), where,
                    QStringList(change.readings.begin(), change.readings.end()).join(QLatin1Char('|')), r.message);
    // "No house" only when the house moved to is none of the file's.
    if (r.message == QStringLiteral("房号不能为空!") &&
        conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and id=%1").arg(to)).toInt())
      listViolation(QStringLiteral("a room change refuses a house of the file only for a reason of its own"), where,
                    QStringLiteral("not refused as no house"), r.message);
    // "Another room" only when the house typed to move to is the one moved from.
    if (r.message == QStringLiteral("请选择其他房间！") && change.newHouseId.trimmed() != change.oldHouseId.trimmed())
      listViolation(QStringLiteral("a room change refuses a house as its own only when it is"), where,
                    QStringLiteral("not refused as the same house"), r.message);
    return;
  }
  db::Query stay(&conn());
  stay.open(QStringLiteral("select id,kdrq,hj,dxze from client_into where istrue=true and fw_id=%1 order by id desc").arg(to));
  db::Query old(&conn());
  old.open(QStringLiteral("select id,jzlx from client_into where moved_to=%1").arg(stay.asInt("id")));
  db::Query tf(&conn());
  tf.open(QStringLiteral("select jzlx from tf where client_into_id=%1 order by id desc").arg(old.asInt("id")));
  const QDate today = Clock::today();
  const QString capitals = bill::Capitals(stay.asMoney("hj"));
  if (stay.asDate("kdrq") != today || stay.asString("dxze") != capitals)
    listViolation(QStringLiteral("a room change's new stay is taken today, its deposit in capitals"), where,
                  today.toString(Qt::ISODate) + QLatin1Char(' ') + capitals,
                  stay.asDate("kdrq").toString(Qt::ISODate) + QLatin1Char(' ') + stay.asString("dxze"));
  if (old.isEmpty() || tf.isEmpty() || tf.asString("jzlx") != old.asString("jzlx"))
    listViolation(QStringLiteral("a room change's check-out record keeps the stay's payment type"), where,
                  old.asString("jzlx"), tf.isEmpty() ? QStringLiteral("no record") : tf.asString("jzlx"));
  // The clients that lived in the old house live in the new one.
  if (clientsOn(from) != 0 || clientsOn(to) < clients)
    listViolation(QStringLiteral("a room change moves the clients of the old house to the new one"), where,
                  QStringLiteral("0 on the old, %1 on the new").arg(clients),
                  QStringLiteral("%1 on the old, %2 on the new").arg(clientsOn(from)).arg(clientsOn(to)));
}

}  // namespace sim
