/*
 * Builds SQL text that turns a date column into fixed-width yyyymmdd text and compares it with two
 * quoted bounds.
 */
#include "common/billing/bills/day_text.h"

#include "platform/db/db.h"

namespace bill {

QString DayTextSql(const QString& column) {
  // Zero-padding makes text order match date order: 5 March 2024 becomes 20240305, which sorts
  // before 20241001.
  return QStringLiteral(
             "Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))+"
             "Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))")
      .arg(column);
}

QString DayRangeSql(const QString& column, const QString& from, const QString& to) {
  const QString day = DayTextSql(column);
  // Both bounds are inclusive, and the leading " and " means the caller's SQL must already hold a
  // condition.
  return QStringLiteral(" and ") + day + QStringLiteral(">=") + db::quote(from) + QStringLiteral(" and ") + day +
         QStringLiteral("<=") + db::quote(to);
}

}  // namespace bill
