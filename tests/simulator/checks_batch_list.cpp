// The batch reading's list and sheet against the rows they come from: each listed house with its
// stay's terms and the readings its stay last reached (its newest bill's, else its own), in the
// houses' display order; no row of a list the landlord left as filled refused as not reading on
// from its stay.
#include <algorithm>
#include <cmath>

#include "common/houses/house_upkeep.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// The readings a stay has reached: those of its newest current bill (by month, then id) of its
// house, by contract or tenant, else the readings it started from.
std::array<double, 4> reachedReadings(const Snapshot& s, const Stay& stay) {
  const Bill* newest = nullptr;
  for (const auto& [id, b] : s.bills) {
    if (!b.current || b.house != stay.house) continue;
    const bool ours = b.tenant == stay.tenant || (!stay.contract.trimmed().isEmpty() && b.contract == stay.contract);
    if (!ours) continue;
    if (!newest || b.month > newest->month || (b.month == newest->month && b.id > newest->id)) newest = &b;
  }
  return newest ? newest->readings : stay.readings;
}

bool sameReading(double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x)); }

QString readingsText(const std::array<double, 4>& r) {
  return QStringLiteral("%1/%2/%3/%4").arg(r[0], 0, 'g', 12).arg(r[1], 0, 'g', 12).arg(r[2], 0, 'g', 12).arg(r[3], 0, 'g', 12);
}

}  // namespace

void World::numberHousesBackwards() {
  // The house order window: each house's 顺序序号 typed, the newest house first.
  db::Query houses(&conn());
  houses.open(houses::HouseOrderSql());
  std::vector<qlonglong> ids;
  for (houses.first(); !houses.eof(); houses.next()) ids.push_back(houses.asInt("id"));
  std::sort(ids.begin(), ids.end());
  for (houses.first(); !houses.eof(); houses.next()) {
    houses.edit();
    houses.setValue("bm_id", qlonglong(ids.end() - std::find(ids.begin(), ids.end(), houses.asInt("id"))));
    houses.post();
  }
  checkCommittedStep(Kind::HouseOrder, QStringLiteral("display order typed, the newest house first"));
}

void World::checkReadingListRows(const QString& month) {
  static const char* const kPrevious[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
  static const char* const kCurrent[4] = {"rs", "ls", "df", "mq"};
  db::Connection& cn = conn();
  db::Query list(&cn);
  // As the window shows the list: in the order its rows were written.
  list.open(QStringLiteral("select * from plcb"));
  db::Query house(&cn), stay(&cn);
  bool orderKnown = false, misordered = false;
  qlonglong lastOrder = 0;
  QStringList orders;
  for (list.first(); !list.eof(); list.next()) {
    const QString code = list.asString("fw_code");
    const qlonglong houseId = list.asInt("fw_id");
    house.open(QStringLiteral("select code,bm_id,expand30 from baseinfo where flag=4 and id=%1").arg(houseId));
    const qlonglong stayId = last_.currentStay(houseId);
    if (house.isEmpty() || !stayId) {
      listViolation(QStringLiteral("the batch reading lists let houses on file"), QStringLiteral("plcb ") + code,
                    QStringLiteral("a let house"), QString::number(houseId));
      continue;
    }
    stay.open(QStringLiteral("select zkhname,jfdate,startdate from client_into where id=%1").arg(stayId));
    const QVariant order = house.value("bm_id");
    orders << (order.isNull() ? QStringLiteral("-") : order.toString());
    // Houses without an order first, then ascending.
    const bool early = order.isNull() ? orderKnown : orderKnown && order.toLongLong() < lastOrder;
    if (early && !misordered) {
      misordered = true;
      listViolation(QStringLiteral("the batch reading lists its houses in their display order"),
                    QStringLiteral("plcb ") + month, QStringLiteral("ascending"), orders.join(QLatin1Char(',')));
    }
    if (!order.isNull()) {
      lastOrder = order.toLongLong();
      orderKnown = true;
    }
    // Each column as the house and the stay hold it.
    const QString want = QStringList{month, house.asString("code"), house.asString("bm_id"), stay.asString("zkhname"),
                                     house.asString("expand30"), stay.asString("jfdate"),
                                     stay.asDate("startdate").toString(Qt::ISODate)}
                             .join(QLatin1Char('|'));
    const QString got = QStringList{list.asString("ts"), code, list.asString("kh_id"), list.asString("zkhname"),
                                    list.asString("glc"), list.asString("jfdate"),
                                    list.asDate("startdate").toString(Qt::ISODate)}
                            .join(QLatin1Char('|'));
    if (want != got)
      listViolation(QStringLiteral("the batch reading lists each house with its month, display order, tenant, office, "
                                   "settlement day and start"),
                    QStringLiteral("plcb ") + code, want, got);
    // Both the previous and the current readings start at what the stay reached.
    const std::array<double, 4> reached = reachedReadings(last_, last_.stays.at(stayId));
    std::array<double, 4> previous{}, current{};
    bool same = true;
    for (int m = 0; m < 4; ++m) {
      previous[m] = list.asFloat(QLatin1String(kPrevious[m]));
      current[m] = list.asFloat(QLatin1String(kCurrent[m]));
      same = same && sameReading(reached[m], previous[m]) && sameReading(reached[m], current[m]);
    }
    if (!same)
      listViolation(QStringLiteral("the batch reading lists each house from the readings its stay last reached"),
                    QStringLiteral("plcb ") + code, readingsText(reached) + QStringLiteral(" twice"),
                    readingsText(previous) + QStringLiteral(", ") + readingsText(current));
  }
}

void World::checkBatchReadsOn(const QStringList& errors) {
  // The list was filled from the stays' last readings and left so: with no other operator's
  // command in between, no row is refused as not reading on from its stay.
  if (!otherWhat_.isEmpty()) return;
  for (const QString& line : errors)
    if (line.contains(QStringLiteral("不符")))
      listViolation(QStringLiteral("the batch reading's list reads on from each stay's last reading"),
                    QStringLiteral("plcb"), QStringLiteral("a bill"), line);
}

}  // namespace sim
