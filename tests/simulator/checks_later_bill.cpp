// A bill's period correction against the later bills of its stay: a later bill charges its rent on
// from this bill's rent end, so that end may not move; a correction that keeps it is let through.
// A stay that moved on by room changes goes on in the bills of the stay it moved into.
#include "simulator/world.h"

namespace sim {

void World::checkLaterBillRefusal(const Bill& before, const QDate& end, const QDate& newEnd, const QString& refusal) {
  if (!otherWhat_.isEmpty()) return;
  const QString where =
      QStringLiteral("cb %1, end %2 -> %3").arg(before.id).arg(end.toString(Qt::ISODate), newEnd.toString(Qt::ISODate));
  const bool overLater = refusal.contains(QStringLiteral("它的租金期从本账单的租金有效期接续"));
  if (overLater && newEnd == end)
    listViolation(QStringLiteral("a period correction that keeps the rent end is not refused over a later bill"), where,
                  QStringLiteral("saved"), refusal);
  if (before.id == 0) return;
  // The later bills that go on from this one: of a current stay, its house's current bills of later
  // months; of an ended stay that moved on by room changes to a stay let now, its stay's later bills
  // and the bills of the stay let now (its stay found by its contract, held by no other ended stay
  // of its house). The earliest of them by month.
  const Bill* first = nullptr;
  qlonglong firstId = 0;
  const auto consider = [&](qlonglong id, const Bill& b) {
    if (!first || b.month.trimmed() < first->month.trimmed()) first = &b, firstId = id;
  };
  const QString contract = before.contract.trimmed();
  bool whole = true;  // every later bill considered: none in a stay passed on the way
  if (before.current) {
    for (const auto& [id, b] : last_.bills)
      if (b.house == before.house && b.current && b.month.trimmed() > before.month.trimmed()) consider(id, b);
  } else if (!contract.isEmpty()) {
    const Stay* own = nullptr;
    bool shared = false;
    for (const auto& [id, s] : last_.stays)
      if (!s.current && s.house == before.house && s.contract.trimmed() == contract) {
        shared = own != nullptr;
        own = &s;
      }
    const Stay* now = shared ? nullptr : own;
    for (int step = 0; now && !now->current && now->movedTo && step < 100; ++step) {
      whole = now == own;
      const auto next = last_.stays.find(now->movedTo);
      now = next == last_.stays.end() ? nullptr : &next->second;
    }
    if (now && now->current && now != own)
      for (const auto& [id, b] : last_.bills)
        if ((!b.current && b.house == before.house && b.contract.trimmed() == contract &&
             b.month.trimmed() > before.month.trimmed()) ||
            (b.current && b.house == now->house))
          consider(id, b);
  }
  if (!first) return;
  const QString later = where + QStringLiteral(", later cb %1 of %2").arg(firstId).arg(first->month.trimmed());
  if (refusal.isEmpty() && newEnd != end)
    listViolation(QStringLiteral("a period correction moving the rent end under a later bill of its stay is refused"),
                  later, QStringLiteral("refused"), QStringLiteral("saved"));
  if (overLater && whole && !refusal.contains(QStringLiteral("该房号%1月份").arg(first->month.trimmed())))
    listViolation(QStringLiteral("a period correction refused over later bills names the earliest one's month"), later,
                  first->month.trimmed(), refusal);
}

}  // namespace sim
