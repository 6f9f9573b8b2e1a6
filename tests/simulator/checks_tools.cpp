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
  // The rows of each house with a ticked bill still open, to be as the cashier's payment of each
  // such bill at its due leaves them.
  QMap<qlonglong, Rows> houses;
  QMap<qlonglong, std::pair<qlonglong, Money>> dues;  // bill -> house, due
  for (qlonglong id : open) {
    db::Query q(&conn());
    q.open(QStringLiteral("select fw_id,ysje from cb where id=%1").arg(id));
    dues[id] = {q.asInt("fw_id"), q.asMoney("ysje")};
    if (!houses.contains(q.asInt("fw_id"))) houses[q.asInt("fw_id")] = houseRows(q.asInt("fw_id"));
  }
  const QVariant closeSeq = conn().scalar(QStringLiteral("select max(id) from cb"));
  const batch::ChargeResult r = batch::ChargeBills(*dm_, ticked);
  if (r.failures.isEmpty()) {
    QMap<qlonglong, Rows> expected = houses;
    for (auto it = dues.cbegin(); it != dues.cend(); ++it)
      expectPaid(&expected[it->first], it->first, it.key(), it->second, it->second, closeSeq);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      QStringList want, got;
      DiffRows(it.value(), houseRows(it.key()), &want, &got);
      if (!want.isEmpty())
        listViolation(QStringLiteral("the batch charge pays each ticked open bill as the cashier's payment of its due "
                                     "would, and keeps every other column"),
                      QStringLiteral("house %1").arg(it.key()), want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
    }
  }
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
