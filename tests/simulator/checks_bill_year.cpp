// A bill's year and month fields, which the month reports and the reading window's spins read, name
// the month the bill is filed under: checked on every bill a command adds or whose month it moves.
#include "simulator/world.h"

namespace sim {

void World::checkBillYearMonth(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v) {
  for (const auto& [id, b] : after.bills) {
    const auto was = before.bills.find(id);
    if (was != before.bills.end() && was->second.month == b.month && was->second.year == b.year &&
        was->second.monthNumber == b.monthNumber)
      continue;
    // The month is stored with or without its leading zero, as the windows' spins show it.
    bool number = false;
    const int month = b.monthNumber.toInt(&number);
    if (b.month.size() == 6 && b.year == b.month.left(4) && number && month == b.month.mid(4, 2).toInt()) continue;
    v->push_back({QStringLiteral("a bill's year and month fields name the month it is filed under"),
                  QStringLiteral("cb %1").arg(id), b.month, b.year + QLatin1Char('/') + b.monthNumber});
  }
}

}  // namespace sim
