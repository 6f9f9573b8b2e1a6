/*
 * Compares what a command read earlier with what the database holds now, and throws db::RowChanged
 * at the first difference. The constructor insists on an open transaction, and the checks query
 * through that same connection. Each check returns the guard itself, so a save can chain several
 * before its first write.
 */
#include "common/billing/bills/stale_guard.h"

#include "common/billing/bills/ctr_cb.h"
#include "platform/db/db.h"

namespace bill {

StaleGuard::StaleGuard(db::Connection& c) : c_(c) {
  if (!c.inTransaction())
    throw db::Error(QStringLiteral("保存前的核对必须在保存的事务之内"), QString());
}

const StaleGuard& StaleGuard::row(db::Query& q) const {
  q.requireUnchanged();
  return *this;
}

const StaleGuard& StaleGuard::currentStay(const QVariant& houseId, const QString& contract,
                                          const QString& tenant) const {
  db::Query stay(&c_);
  // Newest first: if a house has several current stays, the one with the highest id is compared.
  stay.open(QStringLiteral("select hth,zkhname from client_into where istrue=true and fw_id=? order by id desc"),
            {houseId});
  const QString readContract = contract.trimmed();
  bool same;
  // No stay now matches only a window that read neither contract nor tenant. A contract, once
  // read, decides alone and the tenant is not compared. Contracts are trimmed on both sides, so
  // "A1 " equals "A1".
  if (stay.isEmpty())
    same = readContract.isEmpty() && tenant.isEmpty();
  else if (!readContract.isEmpty())
    same = readContract == stay.asString(QStringLiteral("hth")).trimmed();
  else  // a stay read without a contract: still none, and the same tenant (a new stay has a contract of its own)
    same = !tenant.isEmpty() && tenant == stay.asString(QStringLiteral("zkhname")) &&
           stay.asString(QStringLiteral("hth")).trimmed().isEmpty();
  if (!same) throw db::RowChanged();
  return *this;
}

const StaleGuard& StaleGuard::broughtIn(const QVariant& houseId, Money amount) const {
  db::Query house(&c_);
  house.open(QStringLiteral("select id,yskye from baseinfo where flag=4 and id=?"), {houseId});
  // A house row that is gone counts as changed, and testing that first keeps the balance from
  // being worked out on an empty query.
  if (house.isEmpty() || BalanceToBringIn(c_, house, QVariant()) != amount) throw db::RowChanged();
  return *this;
}

// Must be called while the bill stands on the prepared row; the result is a copy that later typing
// does not alter.
PreparedReadings PreparedReadingsOf(const db::Query& bill) {
  PreparedReadings r{};
  for (int m = 0; m < 4; ++m) r[m] = bill.asFloat(QLatin1String(MeterColumnsOf(m).previous));
  return r;
}

const StaleGuard& StaleGuard::readingsFrom(const HouseAndTenancy& h, const db::Query& bill,
                                           const PreparedReadings* prepared) const {
  const PreviousReadings now = StayPreviousReadings(c_, h, bill.asString(QStringLiteral("fw_id")),
                                                    h.tenancy.asString(QStringLiteral("zkhname")));
  // The date is compared first and the loop stops at the first difference. Without prepared
  // readings only the date and the four usages count.
  bool same = now.date == bill.asDate(QStringLiteral("up_cbdatetime"));
  for (int m = 0; m < 4 && same; ++m)
    same = now.usages[m] == bill.asFloat(QLatin1String(MeterColumnsOf(m).prevUsage)) &&
           (!prepared || now.readings[m] == (*prepared)[m]);
  if (!same) throw db::RowChanged();
  return *this;
}

const StaleGuard& StaleGuard::settleDayOf(const HouseAndTenancy& h, const db::Query& bill) const {
  // The days are compared as trimmed text, so "5 " equals "5" but "05" does not.
  if (bill.asString(QStringLiteral("jfdate")).trimmed() != h.tenancy.asString(QStringLiteral("jfdate")).trimmed())
    throw db::RowChanged();
  return *this;
}

}  // namespace bill
