// What the payment window writes and shows beyond the bill's amounts: lodgehome's payment leaves
// the cashier's own audit row, lodgedesk's none of that kind; the rows it writes, column by column;
// each part of the rent step line names the day of the step whose rent it is.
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

void World::expectPaid(Rows* expected, qlonglong house, qlonglong bill, Money due, Money paid, const QVariant& closeSeq) {
  const QString billKey = QStringLiteral("cb %1").arg(bill);
  const QString houseKey = QStringLiteral("baseinfo %1").arg(house);
  if (!expected->contains(billKey) || !expected->contains(houseKey)) return;
  QVariantMap& b = (*expected)[billKey];
  const QVariantMap was = b;
  b[QStringLiteral("ssje")] = paid.toYuan();
  b[QStringLiteral("yskye")] = (due - paid).toYuan();
  b[QStringLiteral("oprman_sf")] = dm_->appState().OperatorName;
  b[QStringLiteral("isover")] = true;
  b[QStringLiteral("cldate")] = today_;
  b[QStringLiteral("close_seq")] = closeSeq;
  b.remove(QStringLiteral("dxze"));  // the amount in words has a check of its own
  // A bill without a document number takes the next one at its first save (numbers have their own check).
  if (was.value(QStringLiteral("dj_h")).toString().isEmpty()) b.remove(QStringLiteral("dj_h"));
  // The house's balance moves by the bill's own change; its paid-up dates only forward.
  QVariantMap& h = (*expected)[houseKey];
  h[QStringLiteral("yskye")] = (Money::fromVariant(h.value(QStringLiteral("yskye"))) + (due - paid) -
                                Money::fromVariant(was.value(QStringLiteral("up_yskye"))))
                                   .toYuan();
  const auto forward = [&h](const char* col, const QDate& to) {
    const QDate now = h.value(QLatin1String(col)).toDate();
    if (to.isValid() && (!now.isValid() || to > now)) h[QLatin1String(col)] = to;
  };
  if (!Money::fromVariant(was.value(QStringLiteral("fwzj"))).isZero()) forward("zjyxq", was.value(QStringLiteral("zjyxq")).toDate());
  forward("zjyxq_sd", was.value(QStringLiteral("zjyxq_sd")).toDate());
  // The rent and the stay's terms renewed from the latest paid bill have their own checks.
  h.remove(QStringLiteral("expand5"));
  for (auto it = expected->begin(); it != expected->end(); ++it)
    if (it.key().startsWith(QLatin1String("client_into")))
      for (const char* col : {"jzlx", "jfdate", "enddate"}) it.value().remove(QLatin1String(col));
}

void World::checkPaymentRows(qlonglong house, qlonglong bill, const Rows& before, Money due, Money paid,
                             const QVariant& closeSeq, const bill::PaymentResult& r) {
  Rows expected = before;
  if (r.paid) expectPaid(&expected, house, bill, due, paid, closeSeq);
  QStringList want, got;
  DiffRows(expected, houseRows(house), &want, &got);
  if (!want.isEmpty())
    listViolation(QStringLiteral("a payment closes its bill as paid by this cashier today, moves the house's balance by "
                                 "its change and its paid-up dates forward, and keeps every other column; a refused one "
                                 "none"),
                  QStringLiteral("cb %1").arg(bill), want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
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
