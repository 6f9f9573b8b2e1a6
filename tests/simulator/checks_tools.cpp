// The tools around the money windows checked against the documents: the batch charge's count of
// bills closed elsewhere and its audit rows, the batch print's order.
#include "common/billing/fees/batch_charge.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::steerOntoTicked(const Command& c, const QList<qlonglong>& ticked) {
  // The window stands on one of its ticked bills; now and then another operator pays or deletes
  // that bill between the listing and the charge.
  if (runningOther_) return;
  const qlonglong id = ticked[c.d % ticked.size()];
  focus_ = {QStringLiteral("cb"), id, placeOf(QStringLiteral("cb"), id)};
  if (pendingOther_ || c.d % 5 != 0) return;
  Command other{(c.d / 5) % 3 == 0 ? Kind::DeleteOpenBill : Kind::Pay, c.a, c.b, c.c, c.d / 5};
  other.sameRow = true;
  pendingOther_ = other;
}

batch::ChargeResult World::chargeTicked(const QList<qlonglong>& ticked) {
  // What the file holds as the charge starts: a ticked bill no longer open is closed elsewhere.
  int gone = 0;
  QList<qlonglong> open;
  for (qlonglong id : ticked)
    if (conn().scalar(QStringLiteral("select count(*) from cb where isover=false and istrue=true and id=%1").arg(id)).toInt() == 0)
      ++gone;
    else
      open << id;
  const QString audit = QStringLiteral("select count(*) from log1 where gn=") + db::quote(QStringLiteral("批量收费"));
  const int auditsBefore = conn().scalar(audit).toInt();
  const batch::ChargeResult r = batch::ChargeBills(*dm_, ticked);
  // One audit row for each bill charged; lodgehome writes one for each transaction of 250 bills.
  const int audits = program_ == Program::Home ? (r.charged + 249) / 250 : r.charged;
  if (conn().scalar(audit).toInt() - auditsBefore != audits)
    listViolation(QStringLiteral("the batch charge writes its audit rows: lodgedesk one a bill, lodgehome one a batch"),
                  QStringLiteral("%1 charged").arg(r.charged), QString::number(audits),
                  QString::number(conn().scalar(audit).toInt() - auditsBefore));
  // Each bill it closed is paid today: the day the reports by payment date file it under.
  for (qlonglong id : open) {
    db::Query q(&conn());
    q.open(QStringLiteral("select isover,cldate from cb where id=%1").arg(id));
    if (!q.isEmpty() && q.asBool("isover") && q.asDate("cldate") != today_)
      listViolation(QStringLiteral("the batch charge pays each bill it closes today"), QStringLiteral("cb %1").arg(id),
                    today_.toString(Qt::ISODate), q.asDate("cldate").toString(Qt::ISODate));
  }
  const QString summary = r.summary();
  const QString line = QStringLiteral("\n%1 张单据已在别处收费或已不存在，未再收费。").arg(gone);
  const bool named = summary.contains(QStringLiteral("张单据已在别处收费或已不存在"));
  if (r.closedElsewhere != gone || !r.failures.isEmpty() || named != (gone > 0) || (gone > 0 && !summary.contains(line)))
    listViolation(QStringLiteral("the batch charge counts the ticked bills closed elsewhere and charges the rest"),
                  QStringLiteral("%1 ticked").arg(ticked.size()),
                  QStringLiteral("%1 closed elsewhere, no failure").arg(gone), summary);
  return r;
}

void World::takeParkingFeeFirst(const Command& c) {
  const Outcome o = parkingFee(c);
  if (o.status == Outcome::Status::Done) checkCommittedStep(Kind::ParkingFee, o.what);
}

void World::checkBatchPrintOrder(db::Query& rows) {
  // The batch print runs in the houses' display order as each bill holds it.
  QStringList seen;
  qlonglong previous = 0;
  bool any = false, ordered = true;
  for (rows.first(); !rows.eof(); rows.next()) {
    const QVariant order = rows.value(QStringLiteral("bm_id"));
    seen << (order.isNull() ? QStringLiteral("-") : order.toString());
    if (order.isNull()) {
      ordered = ordered && !any;
      continue;
    }
    ordered = ordered && (!any || order.toLongLong() >= previous);
    previous = order.toLongLong();
    any = true;
  }
  if (!ordered)
    listViolation(QStringLiteral("the batch print runs in the houses' display order"), QStringLiteral("cb bm_id"),
                  QStringLiteral("ascending"), seen.join(QLatin1Char(',')));
}

}  // namespace sim
