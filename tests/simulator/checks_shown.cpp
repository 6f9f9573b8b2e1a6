// What the money windows show before their save, against the file: the check-out window's balance
// of the house, and the order of the paid bills' list.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkCheckoutBalanceShown(const db::Query& record, qlonglong house) {
  // The refund the window proposes is worked out against the house's balance as stored.
  const auto h = last_.houses.find(house);
  if (h == last_.houses.end()) return;
  if (record.asMoney("yskye") != h->second.balance)
    listViolation(QStringLiteral("the check-out window shows the house's balance as stored"),
                  QStringLiteral("house %1").arg(house), h->second.balance.toText(), record.asMoney("yskye").toText());
}

void World::checkPaidBillsOrder(const QString& sql) {
  // The month's paid bills come latest processed first (the day each was made and settled).
  db::Query q(&conn());
  q.open(sql);
  QDate previous;
  qlonglong previousId = 0;
  for (q.first(); !q.eof(); q.next()) {
    const QDate paid = q.asDate("cldate");
    if (previousId && paid.isValid() && previous.isValid() && paid > previous)
      listViolation(QStringLiteral("the paid bills of the month come latest processed first"),
                    QStringLiteral("cb %1 after cb %2").arg(q.asInt("id")).arg(previousId),
                    QStringLiteral("on or before ") + previous.toString(Qt::ISODate), paid.toString(Qt::ISODate));
    if (paid.isValid()) previous = paid;
    previousId = q.asInt("id");
  }
}

}  // namespace sim
