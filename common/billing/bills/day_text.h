#pragma once
// The date of a column as yyyymmdd text built inside the SQL, for range conditions.
#include <QString>

namespace bill {

// "Cstr(year(c))+..." giving the column's day as yyyymmdd text.
QString DayTextSql(const QString& column);
// " and <day text of column> >= 'from' and <day text> <= 'to'" (from/to as yyyyMMdd).
QString DayRangeSql(const QString& column, const QString& from, const QString& to);

}  // namespace bill
