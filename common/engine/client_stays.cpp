/*
 * Picks one stay per client by ranking the rows of client_into in a single pass, and builds the
 * statement that files this choice in the client's record.
 */
#include "common/engine/client_stays.h"

#include <tuple>

#include "platform/db/db.h"

QHash<qlonglong, ClientStay> ClientCurrentStays(db::Connection& connection) {
  static const char* const kTenantColumns[] = {"kh_id", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"};
  struct Best {
    ClientStay stay;
    // Tuples compare from left to right, so an active stay from 2020 beats an ended one from 2023;
    // dates count only between stays of equal state, and the id only between equal dates.
    std::tuple<bool, bool, qint64, qlonglong> rank;  // active, dated, start, id: higher is better
  };
  QHash<qlonglong, Best> best;
  db::Query stays(&connection);
  stays.open(QStringLiteral("select id,fw_code,startdate,istrue,kh_id,kh_id1,kh_id2,kh_id3,kh_id4,kh_id5 "
                            "from client_into"));
  for (stays.first(); !stays.eof(); stays.next()) {
    const QDate start = stays.asDate(QStringLiteral("startdate"));
    const Best candidate{{stays.asString(QStringLiteral("fw_code")), start},
                         {stays.asBool(QStringLiteral("istrue")), start.isValid(),
                          start.isValid() ? start.toJulianDay() : 0, stays.asInt(QStringLiteral("id"))}};
    for (const char* column : kTenantColumns) {
      const qlonglong client = stays.asInt(QLatin1String(column));
      // 0 means that this column names no client.
      if (client == 0) continue;
      // Only a strictly higher rank replaces the entry, so a client named twice in one row changes
      // nothing the second time.
      auto it = best.find(client);
      if (it == best.end())
        best.insert(client, candidate);
      else if (candidate.rank > it->rank)
        *it = candidate;
    }
  }
  QHash<qlonglong, ClientStay> out;
  for (auto it = best.cbegin(); it != best.cend(); ++it) out.insert(it.key(), it->stay);
  return out;
}

QString ClientHouseSql(qlonglong clientId, const ClientStay* stay) {
  const QString id = QString::number(clientId);
  if (!stay) return QStringLiteral("update baseinfo set expand8=0,js_man='' where flag=2 and id=") + id;
  const QString start = stay->start.isValid() ? db::quote(stay->start.toString(QStringLiteral("yyyy-MM-dd")))
                                              : QStringLiteral("null");
  // The three values go in with one arg call, so a "%2" inside a house code is not taken for a
  // placeholder. expand8 keeps its value here.
  return QStringLiteral("update baseinfo set js_man=%1,zjyxq=%2 where flag=2 and id=%3")
      .arg(db::quote(stay->houseCode), start, id);
}
