// lodgedesk's extra fee window takes four deposits on one fee; the fourth is drawn before a
// check-out now and then, so that the check-out gives it back with the stay's others.
#include "common/billing/fees/extra_fee.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::plantFourthDeposit(Kind kind, qlonglong house, int choice) {
  if (program_ == Program::Home) return;
  handOver(house);
  db::Query row;
  extrafee::StartEntry(*dm_, row, Clock::now());
  extrafee::FillHouse(*dm_, row);
  row.setValue("yj3", 50.0 * (1 + choice % 4));
  extrafee::ItemChanged(row);
  // Taken in full: the fee's own balance stays 0. Filed before the check-out's window opens: a
  // refusal of the check-out leaves the file as the fee made it.
  if (extrafee::Save(*dm_, row).posted) checkCommittedStep(kind, QStringLiteral("an extra fee with a fourth deposit filed"));
}

}  // namespace sim
