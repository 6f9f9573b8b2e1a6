// The first rent of a check-in under the house's rent steps, and the split record it writes when
// the period is charged at more than one monthly rent: the part month at the rent in force on the
// start day, each whole month at the rent in force on its first day, the whole months counted
// back from the end of the period by the settlement day.
#include <algorithm>

#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/ledger.h"
#include "simulator/world.h"

namespace sim {

namespace {

struct StepRent {
  Money rent;
  QDate from;  // the step's day; invalid for the stay's own rent
};

StepRent rentOn(const House& house, Money own, const QDate& day) {
  StepRent r{own, QDate()};
  for (const auto& [from, rent] : house.steps)
    if (from.isValid() && from <= day && (!r.from.isValid() || from >= r.from)) r = {rent, from};
  return r;
}

}  // namespace

void CheckSteppedCheckins(db::Connection& c, const Snapshot& before, const Snapshot& after, const History& h,
                          std::vector<Violation>* out) {
  if (!h.rentSteps || h.feesWithBills) return;
  for (const auto& [id, t] : after.stays) {
    if (before.stays.count(id) || !t.current || !after.houses.count(t.house)) continue;
    const House& house = after.houses.at(t.house);
    if (house.steps.empty() || t.settleDay < 0 || !t.start.isValid() || !t.paidTo.isValid()) continue;
    // A daily stay pays its days at the daily rent, not months at a monthly one.
    if (t.cycle == rent::DailyPaymentType()) continue;
    if (std::any_of(house.steps.begin(), house.steps.end(), [](const auto& s) { return !s.first.isValid(); })) continue;
    const int length = t.start.daysInMonth();
    const int d = t.start.day();
    const bool monthEnd = t.settleDay == 0;
    const int settle = monthEnd ? length : std::min(t.settleDay, length);
    // A start on the month's last day under month end is a day or a month: the stored day cannot tell.
    if (monthEnd && d == length) continue;
    const int part = t.chargedDays;
    const int whole = (t.paidTo.year() - t.start.year()) * 12 + t.paidTo.month() - t.start.month() - (d < settle ? 0 : 1);
    if (part <= 0 || part > length || whole < 0) continue;

    // The charges in order: the part month, then the whole months, earliest first.
    struct Charge {
      StepRent at;
      int months, days;
    };
    std::vector<Charge> charges;
    const bool partIsMonth = part == length;
    charges.push_back({rentOn(house, t.rent, t.start), partIsMonth ? 1 : 0, partIsMonth ? 0 : part});
    for (int k = whole; k >= 1; --k) {
      const QDate month = QDate(t.paidTo.year(), t.paidTo.month(), 1).addMonths(-k);
      const int last = monthEnd ? month.daysInMonth() : std::min(t.settleDay, month.daysInMonth());
      charges.push_back({rentOn(house, t.rent, QDate(month.year(), month.month(), last).addDays(1)), 1, 0});
    }
    std::int64_t scaled = 0;
    for (const Charge& ch : charges) scaled += ch.at.rent.fen() * (static_cast<std::int64_t>(ch.months) * length + ch.days);
    const Money expected = Money::rounded(scaled, length, h.roundToYuan);
    const QString where = house.code + QStringLiteral(" client_into %1").arg(id);
    if (t.firstRent != expected)
      out->push_back({QStringLiteral("check-in: under rent steps each month of the first period at the rent in force on its first day"),
                      where, QStringLiteral("%1 (%2 days of %3, %4 months)").arg(expected.toText()).arg(part).arg(length).arg(whole),
                      t.firstRent.toText()});

    // The split: the months and days at the first rent, then those after the rent first changed.
    int months1 = 0, days1 = 0, months2 = 0, days2 = 0;
    bool changed = false;
    StepRent last;
    const Money oldRent = charges.front().at.rent;
    for (const Charge& ch : charges) {
      if (!changed && ch.at.rent == oldRent) {
        months1 += ch.months;
        days1 += ch.days;
        continue;
      }
      changed = true;
      months2 += ch.months;
      days2 += ch.days;
      last = ch.at;
    }
    if (!changed) continue;
    db::Query q(&c);
    q.open(QStringLiteral("select dz_month1,dz_day1,dz_oldzj,dz_month2,dz_day2,dz_sjd,dz_newzj from client_into where id=%1").arg(id));
    const QString want = QStringLiteral("%1m%2d at %3, %4m%5d at %6 from %7")
                             .arg(months1).arg(days1).arg(oldRent.toText()).arg(months2).arg(days2)
                             .arg(last.rent.toText(), last.from.toString(Qt::ISODate));
    // Each count stored, 0 too: the check-in window and the step line show an empty one as blank.
    const auto count = [&q](const char* column) {
      return q.value(QLatin1String(column)).isNull() ? QStringLiteral("(none)") : QString::number(q.asInt(column));
    };
    const QString got = QStringLiteral("%1m%2d at %3, %4m%5d at %6 from %7")
                            .arg(count("dz_month1"), count("dz_day1"), q.asMoney("dz_oldzj").toText(), count("dz_month2"),
                                 count("dz_day2"))
                            .arg(q.asMoney("dz_newzj").toText(), q.asDate("dz_sjd").toString(Qt::ISODate));
    if (want != got)
      out->push_back({QStringLiteral("check-in: the split record of a first period charged at more than one rent"), where,
                      want, got});
  }
}

}  // namespace sim

namespace sim {

void World::stepAheadOfCheckin(qlonglong house, const Command& c, const QString& settleDay) {
  // The house window sets a rent step due one to four months on, at a rent with odd fen: a click
  // of its own before the check-in window opens.
  if (program_ != Program::Desk || !history_.rentSteps || c.d % 3 != 1) return;
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  QDate from = today_.addMonths(1 + (c.c / 3) % 4).addDays(-((c.c / 12) % 28));
  // Before a monthly stay (c.c % 5 == 0), whose first period is mostly its part month, now and then
  // a step already in force on any start the check-in draws.
  if (c.c % 5 == 0 && (c.b / 9) % 2) {
    from = today_.addDays(-35 - (c.c / 12) % 10);
  } else if ((c.b / 18) % 4 <= 1) {
    // Now and then on the second day of next month's rent month by the settlement day the
    // check-in will type: that month is charged at the rent before it, the next at the step's;
    // or on that month's first day, which charges the month at the step's rent.
    const QDate next = QDate(today_.year(), today_.month(), 1).addMonths(1);
    const int day = settleDay.toInt();
    from = QDate(next.year(), next.month(), day == 0 ? next.daysInMonth() : std::min(day, next.daysInMonth()))
               .addDays((c.b / 18) % 4 == 0 ? 2 : 1);
  }
  stepBeforeWindow(row, 1 + (c.b / 3) % 3, from, 1 + c.b % 3);
}

bool World::stepBeforeWindow(db::Query& row, int n, const QDate& from, int raise) {
  const Outcome o = saveRentStep(row, n, from, row.asMoney("expand5") + Money::fromFen(10037 * raise), true, false);
  if (o.status != Outcome::Status::Done) return false;
  checkCommittedStep(Kind::RentStep, o.what);
  return true;
}

bool World::stepAfterRentDate(qlonglong house, int n, int days, int raise) {
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  const QDate paidTo = row.isEmpty() ? QDate() : row.asDate("zjyxq");
  return paidTo.isValid() && stepBeforeWindow(row, n, paidTo.addDays(days), raise);
}

void World::stepAheadOfSettle(qlonglong house, const Command& c) {
  // The house window sets a rent step from the day after the house's rent date, the first day of
  // the period its next bill charges: a click of its own before the settle window opens.
  if (program_ != Program::Desk || !history_.rentSteps || ((c.a >> 13) & 3) != 0) return;
  if (!stepAfterRentDate(house, 1 + (c.d / 3) % 6, 1, 1 + c.d % 3)) return;
  // Its audit row is the house window's, not the settling's.
  auditSeen_ = conn().scalar(QStringLiteral("select max(id) from log1")).toLongLong();
}

void World::checkSettleDayRefusal(const QString& typed, const QString& refusal) {
  // "0" and "00" are the month's end, 1 to 31 a day, "-1" the day the window proposed: none is
  // refused as no settlement day.
  bool ok = false;
  const int day = typed.toInt(&ok);
  if (ok && (day >= 0 || typed == QLatin1String("-1")) && day <= 31 && refusal.contains(QStringLiteral("结算日")))
    listViolation(QStringLiteral("a check-in takes a settlement day of 0, 00 or 1 to 31"), QStringLiteral("jfdate ") + typed,
                  QStringLiteral("taken"), refusal);
}

}  // namespace sim
