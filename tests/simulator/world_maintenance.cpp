// The data checks window: its scan with the repairs it makes on the way, then one correction the
// landlord saves from its lists.
#include "common/billing/commands/data_checks.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::dataChecks(const Command& c) {
  db::Connection& cn = conn();
  const datachecks::RepairCounts repaired = datachecks::RepairHousesAndSettlementDays(cn);
  const QList<qlonglong> wrongDates = datachecks::MarkWrongRentDates(cn);
  datachecks::HousesWithoutBuilding(cn);
  datachecks::MarkUnknownPaymentTypes(cn);
  const QList<qlonglong> stale = datachecks::StaleBills(cn);
  QString what = QStringLiteral("scan: %1 vacant, %2 let, %3 settlement days; %4 rent dates, %5 stale bills")
                     .arg(repaired.madeVacant)
                     .arg(repaired.madeLet)
                     .arg(repaired.settleDays)
                     .arg(wrongDates.size())
                     .arg(stale.size());
  const AppState& state = dm_->appState();
  if (c.b % 3 == 0 && !wrongDates.isEmpty()) {
    // The rent-date list shows the date the house should have; the landlord saves it.
    const qlonglong house = wrongDates[c.a % wrongDates.size()];
    const QDate should = cn.scalar(QStringLiteral("select www_date from baseinfo where id=%1").arg(house)).toDate();
    if (!should.isValid()) return done(what);
    beforeSave();
    const datachecks::Correction r = datachecks::CorrectRentDate(cn, state, house, should);
    if (!r.refused.isEmpty()) return refused(r.refused);
    return done(what + QStringLiteral("; house %1 rent valid until %2").arg(house).arg(should.toString(Qt::ISODate)));
  }
  if (c.b % 3 == 1 && !stale.isEmpty()) {
    const qlonglong bill = stale[c.a % stale.size()];
    beforeSave();
    const QString r = datachecks::DeleteStaleBill(cn, state, bill);
    if (!r.isEmpty()) return refused(r);
    return done(what + QStringLiteral("; stale bill %1 deleted").arg(bill));
  }
  return done(what);
}

}  // namespace sim
