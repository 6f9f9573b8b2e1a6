/*
 * Reads the string lists that feed the searches, either by a query of its own on baseinfo, where
 * flag tells the kinds of record apart, or from a dataset the caller has already opened.
 */
#include "common/engine/listutil.h"
#include "platform/db/db.h"

namespace listutil {
namespace {

QStringList column(db::Connection& connection, const QString& sql, const QString& field) {
  db::Query q(&connection);
  q.open(sql);
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.asString(field);
  return out;
}

}  // namespace

QStringList HouseCodeList(db::Connection& connection) {
  return column(connection, QStringLiteral("select code from baseinfo where flag=4"),
                QStringLiteral("code"));
}

QStringList ActiveClientNames(db::Connection& connection) {
  return column(connection, QStringLiteral("select name from baseinfo where flag=2 and istrue=true"),
                QStringLiteral("name"));
}

QStringList ColumnTexts(const db::Query& rows, const QString& field) {
  QStringList out;
  const int column = rows.fieldIndex(field);
  // A closed dataset or an unknown column gives an empty list, not an error.
  if (!rows.isOpen() || column < 0) return out;
  const int count = rows.recordCount();
  out.reserve(count);
  // Rows are read by index through valueAt, so the caller's current row stays where it was.
  for (int row = 0; row < count; ++row) out << db::displayText(rows.valueAt(row, column));
  return out;
}

}  // namespace listutil
