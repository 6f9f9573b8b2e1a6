// The next settlement date a new bill or stay keeps (zjyxq_sd), worked out by the calendar: the
// settlement day of a month strictly after the day it counts from.
#include <algorithm>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QDate monthEnd(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

}  // namespace

QDate NextSettlementAfter(const QDate& from, int settleDay) {
  if (!from.isValid() || settleDay < 0) return QDate();
  // The settlement day of a month: 0 its last day, a day past its length its last day too.
  const auto in = [settleDay](const QDate& first) {
    return QDate(first.year(), first.month(), settleDay == 0 ? first.daysInMonth() : std::min(settleDay, first.daysInMonth()));
  };
  const QDate month(from.year(), from.month(), 1);
  QDate next = in(month);
  if (next <= from) next = in(month.addMonths(1));
  // From a month's last day the utilities run to a month's end: that of the month after the
  // settlement date reached (for the month's end, the next month's).
  if (from == monthEnd(from) && settleDay != 0) next = monthEnd(QDate(next.year(), next.month(), 1).addMonths(1));
  return next;
}

void World::checkSettlementDates(Kind kind, const Snapshot& before, const Snapshot& after, std::vector<Violation>* v) {
  auto day = [](const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); };
  // lodgedesk's new bill keeps the next settlement date after its reading.
  if (program_ == Program::Desk)
    for (const auto& [id, b] : after.bills) {
      if (before.bills.count(id) || history_.fromHeadOffice.contains(QStringLiteral("B%1").arg(id)) || !b.readOn.isValid())
        continue;
      const QDate want = NextSettlementAfter(b.readOn, b.settleDay);
      if (b.settleValid != want)
        v->push_back({QStringLiteral("a new bill keeps the next settlement date after its reading"),
                      QStringLiteral("cb %1 read %2, settlement day %3").arg(id).arg(day(b.readOn)).arg(b.settleDay), day(want),
                      day(b.settleValid)});
    }
  // A check-in's stay keeps the next settlement date after its start ("0" and "00" both store 0,
  // and differ: a stored 0 is not checked).
  if (kind != Kind::CheckIn && kind != Kind::CheckInTyped && kind != Kind::CheckInValidUntil) return;
  db::Query q(&conn());
  for (const auto& [id, t] : after.stays) {
    if (before.stays.count(id) || t.settleDay <= 0 || !t.start.isValid()) continue;
    q.open(QStringLiteral("select zjyxq_sd from client_into where id=%1").arg(id));
    const QDate want = NextSettlementAfter(t.start, t.settleDay);
    if (q.asDate("zjyxq_sd") != want)
      v->push_back({QStringLiteral("a check-in keeps the next settlement date after its start"),
                    QStringLiteral("client_into %1 from %2, settlement day %3").arg(id).arg(day(t.start)).arg(t.settleDay), day(want),
                    day(q.asDate("zjyxq_sd"))});
  }
}

void World::checkReadingOfVacated(qlonglong house, bool posted, const QString& message) {
  // Only a house left without a current stay: the other operator's check-out may have been refused.
  if (conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1").arg(house)).toInt()) return;
  if (posted || message != QStringLiteral("房号该房间还未出租,不能进行抄表处理!"))
    otherViolations_.push_back({QStringLiteral("a reading of a house checked out before its save is refused as vacant"),
                                QStringLiteral("house %1").arg(house), QStringLiteral("房号该房间还未出租,不能进行抄表处理!"),
                                posted ? QStringLiteral("read") : message});
}

}  // namespace sim
