// The data checks window's scans against the documents: the repaired let flags and settlement
// days, the houses marked for a wrong rent date, the stale open bills and the building list.
#include <algorithm>
#include <map>
#include <set>

#include "common/billing/commands/data_checks.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {
QString idText(const std::set<qlonglong>& ids) {
  QStringList t;
  for (qlonglong id : ids) t << QString::number(id);
  return t.join(QLatin1Char(','));
}
QString idText(const QList<qlonglong>& ids) {
  QStringList t;
  for (qlonglong id : ids) t << QString::number(id);
  return t.join(QLatin1Char(','));
}
}  // namespace

bool ChargedAgain(const Snapshot& s, const std::map<qlonglong, QDate>& rentFrom, qlonglong id) {
  const auto it = s.bills.find(id);
  if (it == s.bills.end()) return false;
  const Bill& b = it->second;
  if (!b.open || !b.current || b.rent <= Money() || !s.houses.count(b.house)) return false;
  const QDate houseTo = s.houses.at(b.house).paidTo;
  if (!houseTo.isValid() || !(b.month < houseTo.toString(QStringLiteral("yyyyMM")))) return false;
  const auto startOf = [&](qlonglong bill) {
    const auto d = rentFrom.find(bill);
    return d == rentFrom.end() ? QDate() : d->second;
  };
  const QDate from = startOf(id);
  for (const auto& [pid, p] : s.bills) {
    if (pid == id || p.house != b.house || !p.current || p.open || p.rent <= Money()) continue;
    const QDate pFrom = startOf(pid);
    const bool within = from.isValid() && pFrom.isValid() && p.paidTo.isValid() && pFrom <= from && from <= p.paidTo;
    if (p.month == b.month || within) return true;
  }
  return false;
}

void World::leaveEarlierMark(const Command& c) {
  // The mark of a wrong rent date an earlier scan left on a house set right since.
  if (c.c % 2) return;
  const QList<qlonglong> houses = ids(QStringLiteral("select id from baseinfo where flag=4 order by id"));
  if (houses.isEmpty()) return;
  conn().execute(QStringLiteral("update baseinfo set is_sc=true where id=%1").arg(houses[(c.c / 2) % houses.size()]));
}

void World::leaveEarlierTypeMark(const Command& c) {
  // The mark of an unknown payment type an earlier scan left on a stay whose type was set right since.
  if ((c.c >> 3) % 2) return;
  const QList<qlonglong> stays = ids(QStringLiteral("select id from client_into where istrue=true order by id"));
  if (stays.isEmpty()) return;
  conn().execute(QStringLiteral("update client_into set is_sc=true where id=%1").arg(stays[(c.c >> 4) % stays.size()]));
}

void World::checkTypeMarks(const QList<qlonglong>& unknownTypes) {
  // The marks of an unknown payment type on the current stays are those of this scan.
  std::set<qlonglong> marked, listed(unknownTypes.begin(), unknownTypes.end());
  db::Query q(&conn());
  q.open(QStringLiteral("select id from client_into where istrue=true and is_sc=true"));
  for (q.first(); !q.eof(); q.next()) marked.insert(q.asInt("id"));
  if (marked != listed)
    listViolation(QStringLiteral("the payment-type scan marks exactly the stays it lists"), QStringLiteral("client_into is_sc"),
                  idText(listed), idText(marked));
}

void World::checkScans(const Snapshot& scanned, const datachecks::RepairCounts& repaired,
                       const QList<qlonglong>& wrongDates, const QList<qlonglong>& stale,
                       const QList<qlonglong>& noBuilding) {
  db::Connection& cn = conn();
  // A house is let exactly when it has a current stay: the repair counts those it turned over.
  int madeVacant = 0, madeLet = 0;
  for (const auto& [id, house] : scanned.houses) {
    const bool staying = scanned.currentStay(id) != 0;
    if (house.let && !staying) ++madeVacant;
    if (!house.let && staying) ++madeLet;
  }
  if (repaired.madeVacant != madeVacant || repaired.madeLet != madeLet)
    listViolation(QStringLiteral("the data checks turn over the let flag of each house whose stays say otherwise"),
                  QStringLiteral("baseinfo expand10"), QStringLiteral("%1 vacant, %2 let").arg(madeVacant).arg(madeLet),
                  QStringLiteral("%1 vacant, %2 let").arg(repaired.madeVacant).arg(repaired.madeLet));

  const Snapshot now = Snapshot::read(cn);
  // ... and after it each house is let exactly when it has a current stay.
  for (const auto& [id, house] : now.houses)
    if (house.let != (now.currentStay(id) != 0))
      listViolation(QStringLiteral("after the data checks a house is let exactly when it has a current stay"),
                    QStringLiteral("house %1").arg(id), now.currentStay(id) ? QStringLiteral("let") : QStringLiteral("vacant"),
                    house.let ? QStringLiteral("let") : QStringLiteral("vacant"));
  // After the repair every current stay settles on its house's rent date's day, past the 28th at
  // the month's end.
  for (const auto& [id, t] : now.stays) {
    if (!t.current || !now.houses.count(t.house)) continue;
    const QDate paidTo = now.houses.at(t.house).paidTo;
    if (!paidTo.isValid()) continue;
    const bool agrees = t.settleDay == (paidTo.day() > 28 ? 0 : paidTo.day()) ||
                        (t.settleDay == 0 && paidTo.day() == paidTo.daysInMonth());
    if (!agrees)
      listViolation(QStringLiteral("the data checks set each current stay's settlement day to its house's rent date"),
                    QStringLiteral("client_into %1").arg(id), paidTo.toString(Qt::ISODate), QString::number(t.settleDay));
  }

  // The marks of a wrong rent date are those of this scan, none left from an earlier one.
  std::set<qlonglong> marked, listed(wrongDates.begin(), wrongDates.end());
  db::Query q(&cn);
  q.open(QStringLiteral("select id from baseinfo where flag=4 and is_sc=true"));
  for (q.first(); !q.eof(); q.next()) marked.insert(q.asInt("id"));
  if (marked != listed)
    listViolation(QStringLiteral("the rent-date scan marks exactly the houses it lists"), QStringLiteral("baseinfo is_sc"),
                  idText(listed), idText(marked));
  // ... in the houses' display order, then by id.
  std::map<qlonglong, std::pair<qlonglong, bool>> order;  // house -> display order, none set
  q.open(QStringLiteral("select id,bm_id from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next()) order[q.asInt("id")] = {q.asInt("bm_id"), q.value("bm_id").isNull()};
  const auto before = [&](qlonglong x, qlonglong y) {
    const auto& [ox, nx] = order[x];
    const auto& [oy, ny] = order[y];
    if (nx != ny) return nx;
    return nx || ox == oy ? x < y : ox < oy;
  };
  QList<qlonglong> sorted = wrongDates;
  std::sort(sorted.begin(), sorted.end(), before);
  if (sorted != wrongDates)
    listViolation(QStringLiteral("the rent-date list runs in the houses' display order"), QStringLiteral("baseinfo bm_id"),
                  idText(sorted), idText(wrongDates));

  // Let houses whose building number names no building, by id.
  std::set<QString> buildings;
  q.open(QStringLiteral("select expand4 from baseinfo where flag=16"));
  for (q.first(); !q.eof(); q.next())
    if (!q.value("expand4").isNull()) buildings.insert(q.asString("expand4").toLower());
  QList<qlonglong> homeless;
  q.open(QStringLiteral("select id,expand7 from baseinfo where flag=4 and expand10=true order by id"));
  for (q.first(); !q.eof(); q.next())
    if (q.value("expand7").isNull() || !buildings.count(q.asString("expand7").toLower())) homeless << q.asInt("id");
  if (homeless != noBuilding)
    listViolation(QStringLiteral("the building check lists the let houses of no building, by id"), QStringLiteral("baseinfo expand7"),
                  idText(homeless), idText(noBuilding));

  // Stale: an open current bill with rent of a month before its house's paid-to month, whose
  // month or period start a paid bill with rent of the same house already charged.
  std::map<qlonglong, QDate> periodStart;
  q.open(QStringLiteral("select id,cb_update from cb"));
  for (q.first(); !q.eof(); q.next()) periodStart[q.asInt("id")] = q.asDate("cb_update");
  std::set<qlonglong> expected;
  for (const auto& bill : now.bills)
    if (ChargedAgain(now, periodStart, bill.first)) expected.insert(bill.first);
  if (std::set<qlonglong>(stale.begin(), stale.end()) != expected)
    listViolation(QStringLiteral("the stale-bill scan lists the open bills whose period a paid bill of their house charged"),
                  QStringLiteral("cb"), idText(expected), idText(std::set<qlonglong>(stale.begin(), stale.end())));

  // The building list of the corrections: every building's number once.
  std::set<QString> numbers;
  q.open(QStringLiteral("select expand4 from baseinfo where flag=16"));
  for (q.first(); !q.eof(); q.next())
    if (!q.asString("expand4").isEmpty()) numbers.insert(q.asString("expand4"));
  const QStringList shown = datachecks::BuildingNumbers(cn);
  if (QStringList(numbers.begin(), numbers.end()) != shown)
    listViolation(QStringLiteral("the corrections offer every building's number once"), QStringLiteral("baseinfo flag 16"),
                  QStringList(numbers.begin(), numbers.end()).join(QLatin1Char(',')), shown.join(QLatin1Char(',')));
}

}  // namespace sim
