// A stay's first reading on its check-in's reading day: a house whose current stay has no bill yet
// and whose settlement day falls on the day the check-in's meters were read.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

std::pair<qlonglong, QDate> World::firstReadingOnCheckinDay(int choice) {
  db::Query q(&conn());
  q.open(QStringLiteral("select fw_id,jfdate,cs_cb_date from client_into where istrue=true and fw_id not in "
                        "(select fw_id from cb where istrue=true) order by id"));
  QList<std::pair<qlonglong, QDate>> found;
  for (q.first(); !q.eof(); q.next()) {
    const QDate next = q.asDate("cs_cb_date");
    bool number = false;
    const int day = q.asString("jfdate").trimmed().toInt(&number);
    if (!next.isValid() || !number) continue;
    const int last = next.daysInMonth();
    if ((day <= 0 || day > last ? last : day) == next.day()) found << std::pair{q.asInt("fw_id"), next};
  }
  return found.isEmpty() ? std::pair<qlonglong, QDate>{} : found[choice % found.size()];
}

}  // namespace sim
