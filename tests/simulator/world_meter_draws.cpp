// The shared meters' window drawn where its split shows: most of the time on the meter and month
// with the most bills and an open one, so that a split weighs several bills against each other.
// Its list of meters holds every meter a house is on, and an allocation is refused only for a
// reason the file shows.
#include <map>
#include <set>

#include "common/billing/readings/shared_meters.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {
const char* houseColumn(bool water) { return water ? "ft_sb" : "ft_db"; }
}  // namespace

void World::checkMeterList(bool water, const QStringList& listed) {
  // Each meter number a house holds, once, in order.
  std::set<QString> held;
  for (const auto& [id, meter] : houseMeters(houseColumn(water)))
    if (!meter.isEmpty()) held.insert(meter);
  const QStringList want(held.begin(), held.end());
  if (listed != want)
    listViolation(QStringLiteral("the shared meters' window lists every meter a house is on"),
                  QLatin1String(houseColumn(water)), want.join(QLatin1Char(' ')), listed.join(QLatin1Char(' ')));
}

int World::pickBusiestMeter(bool water, const QStringList& meters, QString* meter, QString* month) {
  // The month's bills of each meter's houses, paid ones too (a paid bill without a share takes its
  // part of the split); of the pairs with an open bill, the one with the most bills, the earliest
  // on a tie.
  std::map<std::pair<QString, QString>, std::pair<int, bool>> bills;  // count, any open
  db::Query q(&conn());
  q.open(QStringLiteral("select b.%1 as meter,a.thismonth,a.isover from cb a,baseinfo b where a.istrue=true and b.flag=4 "
                        "and b.code=a.fw_code")
             .arg(QLatin1String(houseColumn(water))));
  for (q.first(); !q.eof(); q.next()) {
    if (!meters.contains(q.asString("meter"))) continue;
    auto& [count, open] = bills[{q.asString("meter"), q.asString("thismonth")}];
    ++count;
    open = open || !q.asBool("isover");
  }
  int most = 0;
  for (const auto& [key, n] : bills)
    if (n.second && n.first > most) {
      most = n.first;
      *meter = key.first;
      *month = key.second;
    }
  // With no open bill on any meter, the pair with the most paid ones: each keeps its part unplaced.
  if (most == 0)
    for (const auto& [key, n] : bills)
      if (n.first > most) {
        most = n.first;
        *meter = key.first;
        *month = key.second;
      }
  return most;
}

void World::checkAllocationReason(bool water, const QString& meter, const QString& amountText, const QString& refusal) {
  // The window typed a valid amount and picked a meter that houses are on, as an operator with
  // the right to change data.
  bool valid = false;
  amountText.toDouble(&valid);
  const bool housesOn = !conn()
                             .scalarNative(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag=4 AND %1=?1")
                                               .arg(QLatin1String(houseColumn(water))),
                                           {meter})
                             .isNull();
  const bool wrong = (valid && refusal.contains(QStringLiteral("不是有效的金额"))) ||
                     (housesOn && refusal.contains(QStringLiteral("没有选择需要分摊"))) ||
                     refusal.contains(QStringLiteral("请选择分摊")) ||
                     (dm_->appState().RightDataOperation && refusal.contains(QStringLiteral("没数据操作权力")));
  if (wrong)
    listViolation(QStringLiteral("the shared meters' allocation is refused only for a reason the file shows"),
                  QStringLiteral("meter %1, amount %2").arg(meter, amountText), QStringLiteral("an allocation"), refusal);
}

}  // namespace sim
