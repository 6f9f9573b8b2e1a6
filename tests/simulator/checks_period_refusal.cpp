// A paid bill's rent period correction refused for an end not after where its rent begins names
// that day: the latest end of the rent its house's current check-in and the stay's bills with rent
// filed before it charged, read from the documents.
#include <QRegularExpression>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

qlonglong World::lastPaidBillWithRent(int choice) {
  QList<qlonglong> last;
  for (const auto& [id, b] : last_.bills) {
    if (b.open || !b.current || b.rent <= Money()) continue;
    bool later = false;
    for (const auto& [otherId, o] : last_.bills)
      later = later || (otherId != id && o.current && o.house == b.house && o.month > b.month);
    if (!later) last << id;
  }
  return choose(last, QStringLiteral("cb"), choice);
}

QDate World::paidRentBegins(qlonglong id, QString month) {
  // The latest end of the rent the house's current check-in and the stay's bills with rent filed
  // before this one (under `month`, else the month it is filed under now) charged.
  db::Connection& cn = conn();
  db::Query bill(&cn);
  bill.open(QStringLiteral("select fw_id,thismonth from cb where id=%1").arg(id));
  if (bill.isEmpty()) return {};
  const qlonglong house = bill.asInt("fw_id");
  if (month.isEmpty()) month = bill.asString("thismonth").trimmed();
  QDate begins;
  auto later = [&](const QDate& d) {
    if (d.isValid() && (!begins.isValid() || d > begins)) begins = d;
  };
  db::Query stays(&cn);
  stays.open(QStringLiteral("select zjyxq_zx from client_into where istrue=true and fw_id=%1").arg(house));
  for (stays.first(); !stays.eof(); stays.next()) later(stays.asDate("zjyxq_zx"));
  db::Query bills(&cn);
  bills.open(QStringLiteral("select id,thismonth,zjyxq,fwzj from cb where istrue=true and fw_id=%1").arg(house));
  for (bills.first(); !bills.eof(); bills.next()) {
    const QString other = bills.asString("thismonth").trimmed();
    const bool before = other < month || (other == month && bills.asInt("id") < id);
    if (bills.asInt("id") != id && before && bills.asMoney("fwzj") > Money()) later(bills.asDate("zjyxq"));
  }
  return begins;
}

void World::checkPaidPeriodRefusal(qlonglong id, const QDate& typedEnd, const QString& refusal) {
  static const QRegularExpression from(QStringLiteral("本账单的租金从(\\d{4}-\\d{2}-\\d{2})以后收取"));
  const QRegularExpressionMatch m = from.match(refusal);
  if (!m.hasMatch() || !otherWhat_.isEmpty()) return;
  const QDate begins = paidRentBegins(id, QString());
  const QString expected = begins.isValid() ? begins.toString(Qt::ISODate) : QStringLiteral("(none)");
  if (m.captured(1) != expected || !(typedEnd <= begins))
    listViolation(QStringLiteral("a paid bill's period correction is refused only for an end not after where its rent begins"),
                  QStringLiteral("cb %1, end typed %2").arg(id).arg(typedEnd.toString(Qt::ISODate)), expected, m.captured(1));
}

void World::checkPaidPeriodTaken(qlonglong id, const Bill& before, const QDate& typedEnd) {
  // A current paid bill with rent whose rent end was moved: taken only to a day after where its
  // rent begins.
  if (!otherWhat_.isEmpty() || before.open || !before.current || before.rent <= Money()) return;
  if (!typedEnd.isValid() || typedEnd == before.paidTo) return;
  const QDate begins = paidRentBegins(id, before.month);
  if (begins.isValid() && begins != QDate(2000, 1, 1) && typedEnd <= begins)
    listViolation(QStringLiteral("a paid bill's period correction is refused for an end not after where its rent begins"),
                  QStringLiteral("cb %1, end typed %2").arg(id).arg(typedEnd.toString(Qt::ISODate)),
                  QStringLiteral("refused: rent begins after ") + begins.toString(Qt::ISODate), QStringLiteral("saved"));
}

}  // namespace sim
