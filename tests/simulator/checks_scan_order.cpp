// The order of what the data checks' scan lists: the houses whose settlement day it repaired, after
// those it flagged vacant or let, and the stale bills, each by the houses' display order, then by
// the row's id.
#include <QStringList>
#include <algorithm>

#include "common/billing/commands/data_checks.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// "display order/id", both padded so that the text sorts as the numbers do; a house without a
// display order ("-") comes first, as the file's NULL sorts.
QString orderKey(const QVariant& displayOrder, qlonglong id) {
  const QString order = displayOrder.isNull() ? QStringLiteral("-")
                                              : QStringLiteral("%1").arg(displayOrder.toLongLong(), 12, 10, QLatin1Char('0'));
  return order + QStringLiteral("/%1").arg(id, 12, 10, QLatin1Char('0'));
}

}  // namespace

void World::checkScanOrders(const datachecks::RepairCounts& repaired, const QList<qlonglong>& stale) {
  db::Connection& cn = conn();
  QStringList keys, shown;
  auto checkOrdered = [&](const QString& list) {
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (keys != sorted)
      listViolation(list + QStringLiteral(": by display order, then by id"), shown.join(QLatin1Char(',')),
                    sorted.join(QLatin1Char(',')), keys.join(QLatin1Char(',')));
  };
  for (const QString& code : repaired.houses.mid(repaired.madeVacant + repaired.madeLet)) {
    db::Query q(&cn);
    q.open(QStringLiteral("select a.bm_id,b.id from baseinfo a,client_into b where a.code=b.fw_code and a.flag=4 and "
                          "b.istrue=true and a.code=%1").arg(db::quote(code)));
    if (q.isEmpty()) continue;
    keys << orderKey(q.value(QStringLiteral("bm_id")), q.asInt("id"));
    shown << code;
  }
  checkOrdered(QStringLiteral("the scan's houses of a repaired settlement day"));
  keys.clear();
  shown.clear();
  for (qlonglong bill : stale) {
    keys << orderKey(cn.scalar(QStringLiteral("select bm_id from cb where id=%1").arg(bill)), bill);
    shown << QString::number(bill);
  }
  checkOrdered(QStringLiteral("the stale bills' list"));
}

}  // namespace sim
