// A new reading while another operator renews its stay's terms: with the reading window open on a
// house, the cashier pays the house's open bill whose payment type was changed from its stay's,
// and the payment renews the stay's type before the reading is saved.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// Open bills of current stays whose payment type was changed from the stay's and that charge rent:
// paying one renews the stay's type.
QString renewingBills(const QString& house) {
  return QStringLiteral("select a.id from cb a, client_into s where a.isover=false and a.istrue=true and a.fwzj>0 and ") +
         house + QStringLiteral(" and s.istrue=true and s.fw_id=a.fw_id and a.jzlx<>s.jzlx order by a.id");
}

}  // namespace

qlonglong World::houseOfRenewal(const Command& c) {
  if ((c.b >> 15) % 2 == 0) return 0;
  const QList<qlonglong> renewing = ids(renewingBills(QStringLiteral("1=1")));
  if (renewing.isEmpty()) return 0;
  // Such a house is read while the cashier pays it, whether or not the command drew another
  // operator: the two seldom meet otherwise.
  if (!pendingOther_ && !runningOther_) pendingOther_ = Command{Kind::Pay, 0, c.b, 0, 0}, pendingOther_->sameRow = true;
  return conn().scalar(QStringLiteral("select fw_id from cb where id=%1").arg(renewing[c.a % renewing.size()])).toLongLong();
}

void World::steerOtherOntoRenewal(qlonglong house, const Command& c) {
  if (!pendingOther_) return;
  const QList<qlonglong> renewing = ids(renewingBills(QStringLiteral("a.fw_id=%1").arg(house)));
  if (renewing.isEmpty()) return;
  const QList<qlonglong> open = ids(QStringLiteral("select id from cb where isover=false order by id"));
  const qlonglong bill = renewing[c.b % renewing.size()];
  pendingOther_ = Command{Kind::Pay, static_cast<int>(open.indexOf(bill)), c.b, 0, 0};
}

}  // namespace sim
