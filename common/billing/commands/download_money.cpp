#include "common/billing/commands/download_money.h"

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "platform/core/money.h"
#include "platform/db/db.h"

namespace bill {

namespace {

// What the document moved its stay's balance by: a paid bill or a fee its balance less the balance
// it brought in; an open bill nothing yet. Which stay that is (the current one, one its stay moved
// on to by room changes, or none for a stay that ended) MoveStayBalance finds, as for a correction.
Money balanceMoved(const QString& table, const db::Query& row) {
  if (row.isEmpty()) return Money();
  if (table == QLatin1String("cb") && !row.asBool(QStringLiteral("isover"))) return Money();
  return row.asMoney(QStringLiteral("yskye")) - row.asMoney(QStringLiteral("up_yskye"));
}

// A closed document: a paid bill, or a fee.
bool isClosed(const QString& table, const db::Query& row) {
  return !row.isEmpty() && (table != QLatin1String("cb") || row.asBool(QStringLiteral("isover")));
}

// Which of this branch's bills brought the document's balance in is this branch's own record,
// which the head office does not send: a local copy's stays, and a document that arrives closed
// takes the bill sequence now, as a payment or a new fee takes it (later bills bring it in).
QVariant closeSequence(db::Connection& c, const QString& table, const db::Query& local, const db::Query& downloaded) {
  if (isClosed(table, local)) return local.value(QStringLiteral("close_seq"));
  return isClosed(table, downloaded) ? BillSequence(c) : QVariant();
}

}  // namespace

void MoveForDownloadedDocument(db::Connection& c, const QString& table, const db::Query& local,
                               const db::Query& downloaded, bool roundToYuan, ProductKind product) {
  const bool isBill = table == QLatin1String("cb");
  if (!isBill && table != QLatin1String("bfy")) return;
  const QVariant closeSeq = closeSequence(c, table, local, downloaded);
  // So are the mark of a document whose check-in was deleted here and, for a bill, whether it
  // still counts to its house's current stay: a check-out, room change or deleted check-in here
  // closed it to the house, whatever the head office's copy says.
  const bool stayDeleted = !local.isEmpty() && OfDeletedStay(local);
  QVariantList values{closeSeq, downloaded.value(QStringLiteral("id")), stayDeleted ? 1 : 0};
  const bool keepsCurrent = isBill && !local.isEmpty();
  if (keepsCurrent) values << (local.asBool(QStringLiteral("istrue")) ? 1 : 0);
  c.executeNative(QStringLiteral("UPDATE %1 SET close_seq=?1, stay_deleted=?3%2 WHERE id=?2")
                      .arg(table, keepsCurrent ? QStringLiteral(", istrue=?4") : QString()),
                  values);
  const Money change = balanceMoved(table, downloaded) - balanceMoved(table, local);
  const db::Query& known = local.isEmpty() ? downloaded : local;
  ClosedDocument doc = isBill ? ClosedBill(known) : extrafee::ClosedFee(c, known);
  doc.closeSeq = closeSeq;
  MoveStayBalance(c, doc, change, roundToYuan);
  if (!isBill || !(isClosed(table, local) || isClosed(table, downloaded))) return;
  // A paid bill that arrives, changes or reopens renews its stay's terms as a payment or a
  // correction does: the stay takes them from its documents again, wherever it lives now.
  const QList<StayLink> stays = StayOnward(c, doc);
  if (stays.isEmpty()) return;
  StayTermDates dates;
  if (PaidBillRules::forProduct(product).rollBackHouse) {
    auto changed = [&](const char* column) {
      return isClosed(table, local) != isClosed(table, downloaded) ||
             local.asDate(QLatin1String(column)) != downloaded.asDate(QLatin1String(column));
    };
    dates.paidUntil = changed("zjyxq");
    dates.utilities = changed("zjyxq_sd");
  }
  ApplyStayTerms(c, stays.last().houseId, product, dates);
}

}  // namespace bill
