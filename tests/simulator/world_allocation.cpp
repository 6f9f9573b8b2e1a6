// A shared meter's allocation checked by the simulator's own arithmetic: the amount spread over
// the houses on the meter equally (the fen left over one each to the last houses) or over the
// month's bills by their own fee of the kind (a paid bill keeps what an earlier run charged it,
// the rest over the open bills, the fen left over to the largest remainders); each open bill's
// total moves by its share's change and by nothing else.
#include <algorithm>

#include "common/billing/readings/shared_meters.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

struct Columns {
  const char* house;  // the house's meter number
  const char* share;  // the bill's share
  const char* basis;  // the bill's own fee the proportional rule weighs
};
Columns columnsOf(bool water) {
  return water ? Columns{"ft_sb", "ft_sf", "rsfy"} : Columns{"ft_db", "ft_df", "ydfy"};
}

// The fen of `amount` over the weights: each the fen below its exact part, the fen left over one
// each to the largest remainders, the earlier on a tie.
std::vector<qint64> largestRemainders(qint64 amount, const std::vector<qint64>& weights) {
  qint64 total = 0;
  for (qint64 w : weights) total += std::max<qint64>(0, w);
  std::vector<qint64> out(weights.size(), 0);
  if (total == 0) return {};
  const bool negative = amount < 0;
  const qint64 fen = negative ? -amount : amount;
  std::vector<std::pair<__int128, size_t>> rest;
  qint64 given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const qint64 w = std::max<qint64>(0, weights[i]);
    const __int128 exact = static_cast<__int128>(fen) * w;
    out[i] = static_cast<qint64>(exact / total);
    given += out[i];
    if (w > 0) rest.push_back({exact % total, i});
  }
  std::stable_sort(rest.begin(), rest.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  for (qint64 left = fen - given, k = 0; left > 0; --left, ++k) out[rest[k % rest.size()].second] += 1;
  if (negative)
    for (qint64& m : out) m = -m;
  return out;
}

}  // namespace

World::AllocationBills World::readAllocationBills(bool water, const QString& meter, const QString& month) {
  const Columns col = columnsOf(water);
  AllocationBills a;
  db::Query houses(&conn());
  houses.open(QStringLiteral("select code from baseinfo where flag=4 and %1=%2 order by code")
                  .arg(QLatin1String(col.house), db::quote(meter)));
  for (houses.first(); !houses.eof(); houses.next()) a.houses << houses.asString("code");
  db::Query bills(&conn());
  bills.open(QStringLiteral("select id,fw_code,isover,istrue,zj,znj,%1 as share,%2 as basis from cb where thismonth=%3 "
                            "order by fw_code,id")
                 .arg(QLatin1String(col.share), QLatin1String(col.basis), db::quote(month)));
  for (bills.first(); !bills.eof(); bills.next()) {
    if (!a.houses.contains(bills.asString("fw_code"), Qt::CaseInsensitive)) continue;
    AllocationBills::Row r;
    r.id = bills.asInt("id");
    r.house = bills.asString("fw_code");
    r.open = !bills.asBool("isover") && bills.asBool("istrue");
    r.share = bills.asMoney("share");
    r.basis = bills.asMoney("basis");
    r.total = bills.asMoney("zj");
    r.lateFee = bills.asMoney("znj");
    a.bills.push_back(r);
  }
  return a;
}

void World::checkUnplaced(const shared::Allocation& plan, bool water, const QString& meter, const QString& month) {
  // The part of the amount the allocation's question names as placed on no open bill: equally,
  // the shares of the houses without an open bill of the month; by the fees, what the paid bills
  // charged by no earlier run take, and the rest when no open bill has a fee to weigh.
  const AllocationBills a = readAllocationBills(water, meter, month);
  qint64 unplaced = 0;
  if (plan.equal) {
    const qint64 n = a.houses.size();
    if (n == 0) return;
    const qint64 base = plan.amount.fen() / n, over = plan.amount.fen() % n;
    for (qint64 i = 0; i < n; ++i) {
      const bool placed = std::any_of(a.bills.begin(), a.bills.end(), [&](const AllocationBills::Row& b) {
        return b.open && b.house.compare(a.houses[i], Qt::CaseInsensitive) == 0;
      });
      if (!placed) unplaced += base + (i >= n - over ? 1 : 0);
    }
  } else {
    std::vector<qint64> all, openBases;
    for (const auto& b : a.bills) all.push_back(b.basis.fen());
    const std::vector<qint64> split = largestRemainders(plan.amount.fen(), all);
    if (split.empty()) return;
    qint64 rest = plan.amount.fen();
    for (size_t i = 0; i < a.bills.size(); ++i) {
      const auto& b = a.bills[i];
      if (b.open) {
        openBases.push_back(b.basis.fen());
        continue;
      }
      const qint64 kept = b.share.isZero() ? split[i] : b.share.fen();
      if (b.share.isZero()) unplaced += kept;
      rest -= kept;
    }
    if (largestRemainders(rest, openBases).empty()) unplaced += rest;
  }
  if (plan.unplaced != Money::fromFen(unplaced))
    otherViolations_.push_back({QStringLiteral("shared meter: the allocation names the part of the amount no open bill takes"),
                                QStringLiteral("meter %1 %2%3").arg(meter, month, plan.equal ? QStringLiteral(" equally") : QString()),
                                Money::fromFen(unplaced).toText(), plan.unplaced.toText()});
}

void World::checkAllocation(const AllocationBills& before, bool water, const QString& meter, const QString& month,
                            Money amount, bool equal) {
  const AllocationBills after = readAllocationBills(water, meter, month);
  // The share each open bill must hold now, by the model's own split.
  std::map<qlonglong, Money> expected;
  if (equal) {
    const qint64 n = before.houses.size();
    if (n == 0) return;
    const qint64 base = amount.fen() / n, over = amount.fen() % n;
    for (qint64 i = 0; i < n; ++i) {
      // The last houses take the fen left over.
      const Money share = Money::fromFen(base + (i >= n - over ? 1 : 0));
      for (const auto& b : before.bills)
        if (b.open && b.house.compare(before.houses[i], Qt::CaseInsensitive) == 0) expected[b.id] = share;
    }
  } else {
    std::vector<qint64> all;
    for (const auto& b : before.bills) all.push_back(b.basis.fen());
    const std::vector<qint64> split = largestRemainders(amount.fen(), all);
    if (split.empty()) return;
    qint64 rest = amount.fen();
    std::vector<qint64> openBases;
    std::vector<qlonglong> openIds;
    for (size_t i = 0; i < before.bills.size(); ++i) {
      const auto& b = before.bills[i];
      if (b.open) {
        openBases.push_back(b.basis.fen());
        openIds.push_back(b.id);
      } else {
        rest -= b.share.isZero() ? split[i] : b.share.fen();
      }
    }
    std::vector<qint64> openSplit = largestRemainders(rest, openBases);
    if (openSplit.empty()) openSplit.assign(openIds.size(), 0);
    for (size_t i = 0; i < openIds.size(); ++i) expected[openIds[i]] = Money::fromFen(openSplit[i]);
  }
  std::map<qlonglong, AllocationBills::Row> was;
  for (const auto& b : before.bills) was[b.id] = b;
  for (const auto& b : after.bills) {
    const auto w = was.find(b.id);
    if (w == was.end()) continue;
    const QString where = QStringLiteral("%1 cb %2 meter %3 %4").arg(b.house).arg(b.id).arg(meter, month);
    const Money share = expected.count(b.id) ? expected[b.id] : w->second.share;
    if (b.share != share)
      otherViolations_.push_back({equal ? QStringLiteral("shared meter: each house's equal share, the fen left over to the last houses")
                                        : QStringLiteral("shared meter: each open bill's share by its own fee, the fen left over "
                                                         "to the largest remainders"),
                                  where, share.toText(), b.share.toText()});
    // The total moves by the share's change (and the late fee the redo brings up to date).
    const Money moved = (b.share - w->second.share) + (b.lateFee - w->second.lateFee);
    // Rounding to the yuan rounds the total once: within the yuan.
    const Money off = b.total - (w->second.total + moved);
    if (history_.roundToYuan ? (off >= Money::fromYuan(1) || off <= -Money::fromYuan(1)) : off != Money())
      otherViolations_.push_back({QStringLiteral("shared meter: an allocation moves an open bill's total by its share's change only"),
                                  where, (w->second.total + moved).toText(), b.total.toText()});
  }
}

}  // namespace sim
