// A payment type typed into the bill window's editable box that no rule knows: it charges no rent
// and moves no paid-up-to date; the clerk then leaves the bill unsaved.
#include "common/billing/bills/bill_compute.h"
#include "common/billing/payment/payment.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::typeUnknownPaymentType(db::Query& bills) {
  const QString id = bills.asString("id");
  const QDate paidTo = bills.asDate("zjyxq");
  const Money rent = bills.asMoney("fwzj");
  bills.setValue("jzlx", QStringLiteral("半月交租"));
  const QString no = bill::ChangePaymentType(bills, bill::BillSettings::of(*dm_));
  if (bills.asDate("zjyxq") != paidTo || bills.asMoney("fwzj") != rent)
    otherViolations_.push_back({QStringLiteral("a payment type no rule knows moves no paid-up-to date and charges no rent"),
                                QStringLiteral("cb ") + id,
                                QStringLiteral("%1, rent %2").arg(paidTo.toString(Qt::ISODate), rent.toText()),
                                QStringLiteral("%1, rent %2").arg(bills.asDate("zjyxq").toString(Qt::ISODate),
                                                                  bills.asMoney("fwzj").toText())});
  bills.cancel();
  return refused(QStringLiteral("unknown type typed on bill %1, left unsaved %2").arg(id, no));
}

}  // namespace sim
