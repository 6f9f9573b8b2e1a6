// A let house whose let flag an older program's file left cleared: the check-in window and the
// room change offer it among the vacant houses, and their saves must still refuse it as let, by
// its current stay. The flag is then set right again, as the data checks do.
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/room_change.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::letFlagCleared(const Command& c) {
  db::Connection& cn = conn();
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true and id in "
                                              "(select fw_id from client_into where istrue=true) order by id"),
                               c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  const bool home = program_ == Program::Home;
  cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand10=0 WHERE id=?1"), {house});
  QStringList taken, refusals;

  // The check-in window opened on it from the list of vacant houses, a client and a cycle picked.
  const QList<qlonglong> vacant = ids(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"));
  Command onHouse = c;
  onHouse.a = static_cast<int>(vacant.indexOf(house));
  const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
  db::Query row;
  qlonglong picked = 0;
  std::optional<Outcome> opened = openVacantCheckin(onHouse, policy, row, QStringLiteral("1350000"), &picked);
  if (!opened && picked == house) {
    row.setValue("startdate", today_);
    QString r;
    try {
      r = checkin::CycleChanged(*dm_, row, policy);
      if (r.isEmpty()) r = checkin::ComputeDatesAndCharges(*dm_, row, policy);
    } catch (const rent::InputError& e) {
      r = e.message();
    }
    checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm_->appSettings()));
    if (r.isEmpty()) {
      const checkin::SaveResult s = checkin::SaveCheckin(*dm_, row, policy);
      if (s.saved) taken << QStringLiteral("check-in");
      else refusals << s.message;
    }
  }

  // lodgedesk's room change of another let house's stay into it.
  if (!home) {
    const qlonglong from = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true and id<>%1 and id in "
                                               "(select fw_id from client_into where istrue=true) order by id")
                                    .arg(house),
                                c.b);
    if (from) {
      tenancy::RoomChange change{QString::number(from), QString::number(house), {}, QStringLiteral("moved")};
      change.stayRead = tenancy::CurrentStayOf(cn, QString::number(from));
      const tenancy::Outcome r = tenancy::MoveTenancy(*dm_, change);
      if (r.done) taken << QStringLiteral("room change from house %1").arg(from);
      else refusals << r.message;
    }
  }

  cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand10=1 WHERE id=?1"), {house});
  if (!taken.isEmpty())
    listViolation(QStringLiteral("a house with a current stay is refused as let, whatever its let flag says"),
                  QStringLiteral("house %1").arg(house), QStringLiteral("refused"), taken.join(QStringLiteral(", ")));
  if (!taken.isEmpty()) return done(QStringLiteral("house %1 with its let flag cleared taken by %2").arg(house).arg(taken.join(", ")));
  return refused(QStringLiteral("house %1 with its let flag cleared: %2").arg(house).arg(refusals.join(QStringLiteral("; "))));
}

}  // namespace sim
