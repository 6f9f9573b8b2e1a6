// What the payment window writes and shows beyond the bill's amounts: lodgehome's payment leaves
// the cashier's own audit row, lodgedesk's none of that kind; each part of the rent step line names
// the day of the step whose rent it is.
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_increase.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkPaymentAudit(qlonglong auditBefore, const bill::PaymentResult& r) {
  const int rows = conn()
                       .scalar(QStringLiteral("select count(*) from log1 where id>%1 and gn=").arg(auditBefore) +
                               db::quote(QStringLiteral("租户交钱")) + QStringLiteral(" and dz=") +
                               db::quote(QStringLiteral("收费")) + QStringLiteral(" and czr=") +
                               db::quote(dm_->appState().OperatorName))
                       .toInt();
  const int expected = r.paid && program_ == Program::Home ? 1 : 0;
  if (rows != expected)
    otherViolations_.push_back({QStringLiteral("payment: lodgehome's payment writes the cashier's audit row 租户交钱 收费, "
                                               "a refused one none"),
                                QStringLiteral("cb %1").arg(r.billId), QString::number(expected), QString::number(rows)});
}

void World::checkRentPartDates(const QList<rent::RentPart>& parts, const House& house, qlonglong bill) {
  for (const rent::RentPart& p : parts) {
    bool named = !p.stepDate.isValid() && p.rent == house.rent;
    for (const auto& [from, rent] : house.steps) named = named || (p.stepDate == from && p.rent == rent);
    if (!named)
      listViolation(QStringLiteral("the payment window's rent step line: a step's rent names its day, the house's own none"),
                    QStringLiteral("cb %1 at %2").arg(bill).arg(p.rent.toText()), QStringLiteral("a step's day or none"),
                    p.stepDate.isValid() ? p.stepDate.toString(Qt::ISODate) : QStringLiteral("none"));
  }
}

}  // namespace sim
