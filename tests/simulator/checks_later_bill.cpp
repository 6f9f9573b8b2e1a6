// A bill's period correction against the later bills of its stay: a later bill charges its rent on
// from this bill's rent end, so that end may not move; a correction that keeps it is let through.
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
  if (!refusal.isEmpty() || newEnd == end || !before.current || before.id == 0) return;
  for (const auto& [id, b] : last_.bills)
    if (b.house == before.house && b.current && b.month > before.month) {
      listViolation(QStringLiteral("a period correction moving the rent end under a later bill of its stay is refused"),
                    where + QStringLiteral(", later cb %1 of %2").arg(id).arg(b.month), QStringLiteral("refused"),
                    QStringLiteral("saved"));
      return;
    }
}

}  // namespace sim
