// What a correction's save stores: its row as the window held it at the save, column for column
// (but the columns the save works out itself), and every other row of its table as it was; a
// refused save leaves the table as it was.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

World::Held World::holdRow(const QString& table, const db::Query& row) {
  Held held;
  held.table = table;
  held.id = row.asInt("id");
  for (int f = 0; f < row.fieldCount(); ++f) held.row.insert(row.fieldName(f), row.value(f));
  db::Query q(&conn());
  q.open(QStringLiteral("select * from %1").arg(table));
  for (q.first(); !q.eof(); q.next()) {
    QVariantMap& r = held.before[QStringLiteral("%1 %2").arg(table).arg(q.asInt("id"))];
    for (int f = 0; f < q.fieldCount(); ++f) r.insert(q.fieldName(f), q.value(f));
  }
  return held;
}

void World::checkStoredAsHeld(const QString& what, const Held& held, bool saved, std::initializer_list<const char*> worked) {
  Rows expected = held.before;
  const QString key = QStringLiteral("%1 %2").arg(held.table).arg(held.id);
  if (saved && expected.contains(key)) {
    QVariantMap& row = expected[key];
    for (auto col = held.row.cbegin(); col != held.row.cend(); ++col)
      if (row.contains(col.key())) row[col.key()] = col.value();
    for (const char* col : worked) row.remove(QLatin1String(col));
  }
  // An open bill brings in the balance its stay's documents leave: a paid bill's correction moves
  // it, and the bill's own amounts with it (the invariants check those).
  if (saved && held.table == QLatin1String("cb"))
    for (auto it = expected.begin(); it != expected.end(); ++it)
      if (it.key() != key && !it.value().value(QStringLiteral("isover")).toBool())
        for (const char* col : {"up_yskye", "ysje", "zj", "ssje", "dxze"}) it.value().remove(QLatin1String(col));
  Rows after;
  db::Query q(&conn());
  q.open(QStringLiteral("select * from %1").arg(held.table));
  for (q.first(); !q.eof(); q.next()) {
    QVariantMap& r = after[QStringLiteral("%1 %2").arg(held.table).arg(q.asInt("id"))];
    for (int f = 0; f < q.fieldCount(); ++f) r.insert(q.fieldName(f), q.value(f));
  }
  QStringList want, got;
  DiffRows(expected, after, &want, &got);
  if (!want.isEmpty())
    listViolation(what + QStringLiteral(" stores its row as the window held it and no other row of its table; a refused one none"),
                  key, want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
}

}  // namespace sim
