// Two operators on one row: the other operator's command steered to the house, stay or row the
// command's window stands on, and a correction saved over the other operator's change of its row.
#include <QStringList>
#include <algorithm>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

qlonglong World::placeOf(const QString& table, qlonglong id) {
  if (table == QLatin1String("baseinfo"))
    return conn().scalar(QStringLiteral("select flag from baseinfo where id=%1").arg(id)).toInt() == 4 ? id : 0;
  if (table == QLatin1String("fw_cw")) return -id;
  if (table == QLatin1String("cw_sf"))
    return -conn().scalar(QStringLiteral("select cw_id from cw_sf where id=%1").arg(id)).toLongLong();
  for (const char* own : {"cb", "bfy", "client_into", "tf"})
    if (table == QLatin1String(own))
      return conn().scalar(QStringLiteral("select fw_id from %1 where id=%2").arg(table).arg(id)).toLongLong();
  return 0;
}

qlonglong World::choose(const QList<qlonglong>& all, const QString& table, int choice) {
  if (all.isEmpty()) return 0;
  if (steered_ && focus_.id) {
    if (table == focus_.table && all.contains(focus_.id)) return focus_.id;
    if (focus_.place) {
      QList<qlonglong> same;
      for (qlonglong id : all)
        if (placeOf(table, id) == focus_.place) same << id;
      if (!same.isEmpty()) return same[choice % same.size()];
    }
  }
  const qlonglong id = all[choice % all.size()];
  if (!steered_) focus_ = {table, id, placeOf(table, id)};
  return id;
}

QString World::rowText(const QString& table, qlonglong id) {
  db::Query q(&conn());
  q.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  QStringList values;
  if (!q.isEmpty())
    for (int f = 0; f < q.fieldCount(); ++f) values << q.value(f).toString();
  return values.join(QChar(0x1f));
}

void World::checkNotOverwritten(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  // The corrections whose save writes the row as its window holds it: a row changed since must be
  // refused, or the other operator's change is lost. (Other income and expenses are checked
  // against their book by their own command.)
  static const Kind corrections[] = {Kind::CorrectParkingFee, Kind::DeleteParkingFee, Kind::DeferredPayment,
                                     Kind::CorrectExtraFee, Kind::CorrectCheckin,
                                     Kind::CorrectPaidBill};
  if (!focusChanged_ || o.status != Outcome::Status::Done) return;
  // A check-out record's correction, where it edits a stored record.
  const bool recordEdited = c.kind == Kind::CorrectCheckoutRecord && focus_.table == QLatin1String("tf");
  if (!recordEdited && std::find(std::begin(corrections), std::end(corrections), c.kind) == std::end(corrections)) return;
  v->push_back({QStringLiteral("a save decides on what is stored: a row another operator changed after the window "
                               "read it is refused"),
                QStringLiteral("%1 %2").arg(focus_.table).arg(focus_.id), QStringLiteral("the stale-row refusal"),
                o.what});
}

}  // namespace sim
