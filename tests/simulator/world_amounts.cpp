// Amounts checked by the model's own arithmetic where no other check reaches: the late fee of an
// open bill from the rate, the grace days and the bill's charges.
#include <cmath>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkLateFee(qlonglong id) {
  db::Query q(&conn());
  q.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (q.isEmpty()) return;
  const Settings& s = dm_->appSettings();
  auto rate = [](const QString& text) {
    bool ok = false;
    const double r = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(r) && r > 0 ? r : 0.0;
  };
  auto grace = [](const QString& text) { return std::max(0, text.trimmed().toInt()); };
  const QDate read = q.asDate("cbdatetime");
  const int days = read.isValid() ? static_cast<int>(read.daysTo(today_)) : 0;
  const Money rent = q.asMoney("fwzj");
  // The other charges with the balance brought in; the shared meters' shares bear no late fee.
  Money others = q.asMoney("up_yskye");
  for (const char* column : {"dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6", "rsfy", "lsfy",
                             "ydfy", "mqfy"})
    others += q.asMoney(QLatin1String(column));
  const Money shares = q.asMoney("ft_sf") + q.asMoney("ft_df");
  // Each part: its base for each day past its grace at its daily rate, never below 0.
  auto part = [days](Money base, int graceDays, double daily) {
    return std::max(0.0, base.toYuan() * std::max(0, days - graceDays) * daily);
  };
  const Money fee = Money::fromYuan(part(rent, grace(s.RentLateGraceDays), rate(s.RentLateFeeRate)) +
                                    part(others, grace(s.FeeLateGraceDays), rate(s.FeeLateFeeRate)));
  const Money due = (rent + others + shares + fee).round(s.RoundToYuan);
  const QString where = QStringLiteral("cb %1, %2 days after its reading").arg(id).arg(days);
  if (q.asMoney("znj") != fee)
    otherViolations_.push_back({QStringLiteral("late fee: the rent and the other charges, each for the days past its "
                                               "grace at its daily rate"),
                                where, fee.toText(), q.asMoney("znj").toText()});
  // The days overdue the bill shows count from the end of the rent's grace.
  if (q.asInt("qfday") != days - grace(s.RentLateGraceDays))
    otherViolations_.push_back({QStringLiteral("late fee: the days overdue are the days past the rent's grace"), where,
                                QString::number(days - grace(s.RentLateGraceDays)), q.asString("qfday")});
  if (q.asMoney("ysje") != due)
    otherViolations_.push_back({QStringLiteral("late fee: the bill then asks its charges, the balance and the fee"),
                                where, due.toText(), q.asMoney("ysje").toText()});
}

}  // namespace sim
