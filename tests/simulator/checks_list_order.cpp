// A register lists its rows in the order the landlord reads them: by the key the model knows
// (a fee's day), rows of one key by their id.
#include "common/billing/fees/extra_fee.h"
#include "common/engine/dm_api.h"
#include "lodgehome/windows/parking_fee.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkListOrder(const QString& list, const QString& sql, const std::function<QString(qlonglong id)>& key) {
  db::Query q(&conn());
  q.open(sql);
  std::vector<std::pair<QString, qlonglong>> shown;
  for (q.first(); !q.eof(); q.next()) shown.push_back({key(q.asInt("id")), q.asInt("id")});
  std::vector<std::pair<QString, qlonglong>> sorted = shown;
  std::sort(sorted.begin(), sorted.end());
  if (shown == sorted) return;
  auto text = [](const std::vector<std::pair<QString, qlonglong>>& rows) {
    QStringList parts;
    for (const auto& [k, id] : rows) parts << QStringLiteral("%1@%2").arg(id).arg(k);
    return parts.join(QLatin1Char(','));
  };
  listViolation(list + QStringLiteral(": its rows by day, then by number"), sql, text(sorted), text(shown));
}

void World::checkParkingRegisterOrder() {
  // The parking fees' register over every day up to today, as the landlord opens it after a save.
  if (program_ != Program::Home) return;
  checkListOrder(QStringLiteral("the parking fees' register"),
                 parkingfee::ListSql(QDate(2000, 1, 1), today_, QString(), QString(), QString()), [&](qlonglong id) {
                   return conn().scalar(QStringLiteral("select expand9 from cw_sf where id=%1").arg(id)).toString().left(10);
                 });
}

void World::checkFeeRegisterOrder() {
  // The extra fees' register over every day up to today, no house or tenant typed: every fee of
  // those days, the backdated and the reviewed ones among them, by its day.
  const QString sql =
      extrafee::ListSql(QDate(2000, 1, 1), today_, QString(), QString(), QString(), dm_->appState().Product);
  std::set<qlonglong> expected;
  std::map<qlonglong, QString> days;
  db::Query q(&conn());
  q.open(QStringLiteral("select id,expand9 from bfy"));
  for (q.first(); !q.eof(); q.next()) {
    const QDate day = q.asDate("expand9");
    days[q.asInt("id")] = day.toString(Qt::ISODate);
    if (day.isValid() && day <= today_) expected.insert(q.asInt("id"));
  }
  checkList(QStringLiteral("the extra fees' register of every day"), sql, expected);
  checkListOrder(QStringLiteral("the extra fees' register"), sql, [&](qlonglong id) { return days[id]; });
}

}  // namespace sim
