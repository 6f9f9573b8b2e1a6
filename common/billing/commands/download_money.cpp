#include "common/billing/commands/download_money.h"

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "platform/core/money.h"
#include "platform/db/db.h"

namespace bill {

namespace {

// What the document left owing to its house's current stay: a paid bill or a fee of that stay
// moved the house by its balance less the balance it brought in.
Money owedToStay(db::Connection& c, const QString& table, const db::Query& row) {
  if (row.isEmpty()) return Money();
  const bool counts = table == QLatin1String("cb")
                          ? row.asBool(QStringLiteral("isover")) && row.asBool(QStringLiteral("istrue"))
                          : extrafee::OfCurrentStay(c, row);
  if (!counts) return Money();
  return row.asMoney(QStringLiteral("yskye")) - row.asMoney(QStringLiteral("up_yskye"));
}

}  // namespace

void MoveForDownloadedDocument(db::Connection& c, const QString& table, const db::Query& local,
                               const db::Query& downloaded, bool roundToYuan) {
  const bool isBill = table == QLatin1String("cb");
  if (!isBill && table != QLatin1String("bfy")) return;
  const Money change = owedToStay(c, table, downloaded) - owedToStay(c, table, local);
  if (change.isZero()) return;
  const db::Query& known = local.isEmpty() ? downloaded : local;
  MoveStayBalance(c, isBill ? ClosedBill(known) : extrafee::ClosedFee(c, known), change, roundToYuan);
}

}  // namespace bill
