// A new bill's reading period (up_cbdatetime to cbdatetime) goes on from the reading before it:
// the latest bill of the house's current stay filed before it, else the check-in's reading date.
// lodgedesk starts the period the day after that reading, lodgehome on its day.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkNewBillReadingStart(qlonglong id, const Snapshot& after, std::vector<Violation>* v) {
  const auto b = after.bills.find(id);
  if (b == after.bills.end() || !b->second.current) return;
  const Bill& bill = b->second;
  const auto stay = after.stays.find(after.currentStay(bill.house));
  if (stay == after.stays.end()) return;
  // The stay's bills as the reading finds them: by contract number or tenant, the tenant alone
  // when the stay has no number (text compared without case, as the file's columns are).
  const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
  const auto ofStay = [&](const Bill& o) {
    return same(o.tenant, stay->second.tenant) ||
           (!stay->second.contract.trimmed().isEmpty() && same(o.contract, stay->second.contract));
  };
  const Bill* previous = nullptr;
  for (const auto& [otherId, o] : after.bills) {
    if (otherId == id || o.house != bill.house || !o.current || !ofStay(o)) continue;
    if (o.month.trimmed() > bill.month.trimmed() || (o.month.trimmed() == bill.month.trimmed() && otherId > id)) continue;
    if (!previous || o.month.trimmed() > previous->month.trimmed() ||
        (o.month.trimmed() == previous->month.trimmed() && otherId > previous->id))
      previous = &o;
  }
  db::Query q(&conn());
  q.open(QStringLiteral("select b.up_cbdatetime,s.cs_cb_date from cb b,client_into s where b.id=%1 and s.id=%2")
             .arg(id)
             .arg(stay->first));
  if (q.isEmpty()) return;
  const QDate read = previous ? previous->readOn : q.asDate("cs_cb_date");
  const QDate expected = read.isValid() && program_ == Program::Desk ? read.addDays(1) : read;
  const QDate found = q.asDate("up_cbdatetime");
  if (found != expected)
    v->push_back({QStringLiteral("a new bill's reading period starts from the reading before it (lodgedesk the day after)"),
                  QStringLiteral("cb %1 after %2").arg(id).arg(previous ? QStringLiteral("cb %1").arg(previous->id)
                                                                        : QStringLiteral("the check-in")),
                  expected.isValid() ? expected.toString(Qt::ISODate) : QStringLiteral("(none)"),
                  found.isValid() ? found.toString(Qt::ISODate) : QStringLiteral("(none)")});
}

}  // namespace sim
