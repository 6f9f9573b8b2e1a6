// A paid bill of a stay that moved on by a room change: the bills of the house it moved to read on
// from the dates this one left, so it is not deleted while one of them stands.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

qlonglong World::pickMovedStayBill(int choice) {
  // A paid bill of the old house of a tenant who moved on from it.
  return pick(QStringLiteral("select a.id from cb a where a.isover=true and a.istrue=false and exists (select 1 from "
                             "client_into s where s.fw_id=a.fw_id and s.istrue=false and s.moved_to is not null and "
                             "s.zkhname=a.lxr) order by a.id"),
              choice);
}

void World::checkMovedStayBillDeleted(qlonglong billId) {
  // The bills as the window read them: the other operator may have deleted one meanwhile.
  if (!otherWhat_.isEmpty()) return;
  const auto bill = last_.bills.find(billId);
  if (bill == last_.bills.end() || bill->second.current) return;
  const Bill& b = bill->second;
  for (const auto& [id, s] : last_.stays) {
    if (s.current || s.house != b.house || !s.movedTo) continue;
    const bool ours = !s.contract.trimmed().isEmpty() ? b.contract.trimmed() == s.contract.trimmed() : b.tenant == s.tenant;
    const auto next = last_.stays.find(s.movedTo);
    if (!ours || next == last_.stays.end() || !next->second.current) continue;
    for (const auto& [nid, n] : last_.bills)
      if (n.current && n.house == next->second.house)
        return listViolation(QStringLiteral("a paid bill is not deleted while its stay's bill in the house it moved to stands"),
                             QStringLiteral("cb %1").arg(billId), QStringLiteral("refused over cb %1").arg(nid),
                             QStringLiteral("deleted"));
  }
}

}  // namespace sim
