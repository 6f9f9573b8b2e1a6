// The payment window's rent step line of a bill: over more than two rents it lists every part
// (months/days × monthly rent) with the days of the steps; at two rents or fewer it shows the
// bill's split record.
#include "common/billing/bills/ctr_cb.h"
#include "common/engine/rent_increase.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkRentStepLine(const db::Query& bill, const QList<rent::RentPart>& parts) {
  QString want;
  if (parts.size() > 2) {
    QStringList each, days;
    for (const rent::RentPart& p : parts) {
      each << QStringLiteral("%1/%2×%3").arg(p.months).arg(p.days).arg(p.rent.toPlainText());
      if (p.stepDate.isValid()) days << p.stepDate.toString(Qt::ISODate);
    }
    want = QStringLiteral("租金段（月/天×月租）：%1　递增时间点：%2").arg(each.join(QStringLiteral(" + ")),
                                                               days.join(QStringLiteral("、")));
  } else {
    want = QStringLiteral("递增前月/天：%1/%2").arg(bill.asString("dz_month1"), bill.asString("dz_day1"));
  }
  const QString line = bill::RentStepSummary(bill);
  if (!line.startsWith(want))
    listViolation(QStringLiteral("the rent step line lists the parts of a bill over more than two rents, else its split record"),
                  QStringLiteral("cb %1, %2 parts").arg(bill.asInt("id")).arg(parts.size()), want, line);
}

}  // namespace sim
