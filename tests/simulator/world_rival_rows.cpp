// The other operator steered onto the exact document a window reads on from: at a check-out's
// save, the check-in of a stay without a bill corrected in its gas reading alone; at a reading's
// save, the stay's settlement day corrected; in lodgehome at a check-out's save, the stay's parking
// space corrected, in lodgedesk its tenant changed; at a change of tenant's save, the house checked
// out and let to a new stay.
#include "common/billing/bills/ctr_cb.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// The house's current stay in `stay` and the condition of its bills; empty without a current stay.
QString currentStayBills(db::Query& stay, qlonglong house) {
  stay.open(QStringLiteral("select id,jfdate,hth,zkhname from client_into where istrue=true and fw_id=%1").arg(house));
  if (stay.isEmpty()) return QString();
  return bill::StayBillsCondition(QString::number(house), stay.asString("hth"), stay.asString("zkhname"));
}

// The house's current stay when no bill of it reads on from its check-in's readings yet; 0 else.
qlonglong unbilledStay(db::Connection& cn, qlonglong house) {
  db::Query stay(&cn);
  const QString bills = currentStayBills(stay, house);
  if (bills.isEmpty()) return 0;
  return cn.scalar(QStringLiteral("select count(*) from cb where ") + bills).toInt() ? 0 : stay.asInt("id");
}

constexpr int kGasAlone = 3 << 12;  // the command's bits that pick the gas reading alone
constexpr int kSpaceMoved = 3 << 14;  // the check-out's bits that move the stay's parking space

}  // namespace

void World::gasCorrectedMeanwhile(qlonglong house, const Command& c) {
  if (!gas_ || pendingOther_ || runningOther_ || (c.b & kGasAlone) != kGasAlone || !unbilledStay(conn(), house)) return;
  // The check-in correction's draw on neither the deposit nor the parking space.
  pendingOther_ = Command{Kind::CorrectCheckin, c.a, (c.b & ~3) | kGasAlone, c.c, c.d};
  pendingOther_->sameRow = true;
}

bool World::correctCheckinGas(db::Query& row, const Command& c) {
  // Only as the check-out's rival: a bill another operator makes meanwhile would read on from the
  // readings the correction moves.
  if (!runningOther_ || !gas_ || (c.b & kGasAlone) != kGasAlone || !unbilledStay(conn(), row.asInt("fw_id"))) return false;
  row.setValue("mq", row.asFloat("mq") + 1 + c.c % 5);
  return true;
}

void World::spaceMovedMeanwhile(qlonglong house, const Command& c) {
  if (program_ != Program::Home || pendingOther_ || runningOther_ || (c.b & kSpaceMoved) != kSpaceMoved) return;
  if (!conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1").arg(house)).toInt())
    return;
  // The check-in correction's draw on the parking space: the space picked by c.c.
  pendingOther_ = Command{Kind::CorrectCheckin, c.a, (c.b & ~3) | 2, c.c, c.d};
  pendingOther_->sameRow = true;
}

void World::tenantChangedMeanwhile(const Command& c) {
  if (program_ != Program::Desk || pendingOther_ || runningOther_ || (c.a >> 8) % 6 != 5) return;
  // lodgedesk's change of tenant on the house, not the edit of the tenant's particulars (c.b % 4 != 3).
  pendingOther_ = Command{Kind::ChangeTenant, c.a, c.b & ~3, c.c, c.d};
  pendingOther_->sameRow = true;
}

void World::tenantReplacedMeanwhile(const Command& c, bool drawn) {
  if (pendingOther_ || runningOther_ || !drawn) return;
  // The check-out on the house whatever its fees (c.b % 3 == 2), then a check-in on the house it
  // left, not the last tenant's coming back (c.b's bits 12 and 13 at 1).
  pendingOther_ = Command{Kind::CheckOut, c.a, c.b - c.b % 3 + 2, c.c, c.d};
  pendingOther_->sameRow = true;
  beforeSave();
  pendingOther_ = Command{Kind::CheckIn, c.a, (c.b & ~(3 << 12)) | (1 << 12), c.c, c.d};
  pendingOther_->sameRow = true;
}

void World::settleDayCorrectedMeanwhile(qlonglong house, const Command& c) {
  if (pendingOther_ || runningOther_ || ((c.c >> 13) & 3) != 3) return;
  db::Query stay(&conn());
  const QString bills = currentStayBills(stay, house);
  if (bills.isEmpty()) return;
  // The stay record correction types the day only on a stay no paid bill with rent renewed.
  if (conn().scalar(QStringLiteral("select count(*) from cb where isover=true and fwzj>0 and ") + bills).toInt()) return;
  // Its draw: a current stay, the settlement day box alone, a day other than the stay's.
  static const int days[] = {0, 1, 5, 10, 15, 20, 28};
  int k = c.d % 7;
  while (QString::number(days[k]) == stay.asString("jfdate").trimmed()) k = (k + 1) % 7;
  pendingOther_ = Command{Kind::CorrectStayRecord, c.a, 1, 2, 7 * k};
  pendingOther_->sameRow = true;
}

}  // namespace sim
