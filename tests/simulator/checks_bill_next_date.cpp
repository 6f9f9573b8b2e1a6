// A new bill's next settlement date (cb_thisdate), by the calendar: its settlement day in the month
// one period after the bill's month.
#include <algorithm>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

}  // namespace

void World::checkNewBillNextDate(qlonglong id, bool batch, std::vector<Violation>* v) {
  db::Query b(&conn());
  b.open(QStringLiteral("select thismonth,jfdate,jzlx,fwzj,zjyxq,cb_thisdate from cb where id=%1").arg(id));
  if (b.isEmpty()) return;
  const int months = HomePeriodMonths(b.asString("jzlx").trimmed());
  const QDate month = QDate::fromString(b.asString("thismonth").trimmed() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  bool number = false;
  const int settleDay = b.asString("jfdate").trimmed().toInt(&number);
  if (months == 0 || !month.isValid() || !number || settleDay < 0 || settleDay > 31) return;
  const QDate reached = month.addMonths(months);
  // Day 0 is the month's last day, a day past its end the last day too; a bill settled on the 1st
  // in a window runs to the day before it (the batch keeps the 1st).
  QDate expected(reached.year(), reached.month(),
                 settleDay == 0 ? reached.daysInMonth() : std::min(settleDay, reached.daysInMonth()));
  if (settleDay == 1 && !batch) expected = expected.addDays(-1);
  const QDate found = b.asDate("cb_thisdate");
  if (found == expected) return;
  // lodgehome's bill that charges rent while the house is paid beyond its month runs to the end of
  // the period it buys, its rent date.
  if (program_ == Program::Home && !b.asMoney("fwzj").isZero() && found == b.asDate("zjyxq")) return;
  v->push_back({QStringLiteral("a new bill's next settlement is its settlement day one period after its month"),
                QStringLiteral("cb %1 month %2 day %3 %4").arg(id).arg(b.asString("thismonth"), b.asString("jfdate"), b.asString("jzlx")),
                day(expected), day(found)});
}

}  // namespace sim
