// What a correction's save stores: its row as the window held it at the save, column for column
// (but the columns the save works out itself), and every other row of its table as it was; what a
// deletion leaves: every row of the table but its own. A refused one leaves the table as it was.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

using Rows = QMap<QString, QVariantMap>;  // as World's: each row by its table and id

// An open bill brings in the balance its stay's documents leave: a paid bill's correction or
// deletion moves it, and the bill's own amounts with it (the invariants check those).
void leaveOpenBillsBalance(Rows* expected, const QString& table) {
  if (table != QLatin1String("cb")) return;
  for (auto it = expected->begin(); it != expected->end(); ++it)
    if (!it.value().value(QStringLiteral("isover")).toBool())
      for (const char* col : {"up_yskye", "ysje", "zj", "ssje", "dxze"}) it.value().remove(QLatin1String(col));
}

}  // namespace

void World::ReadRows(db::Connection& c, const QString& table, const QString& where, Rows* rows) {
  db::Query q(&c);
  q.open(QStringLiteral("select * from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
  for (q.first(); !q.eof(); q.next()) {
    QVariantMap& r = (*rows)[QStringLiteral("%1 %2").arg(table).arg(q.asInt("id"))];
    for (int f = 0; f < q.fieldCount(); ++f) r.insert(q.fieldName(f), q.value(f));
  }
}

World::Held World::holdRow(const QString& table, const db::Query& row) {
  Held held;
  held.table = table;
  held.id = row.asInt("id");
  for (int f = 0; f < row.fieldCount(); ++f) held.row.insert(row.fieldName(f), row.value(f));
  ReadRows(conn(), table, QString(), &held.before);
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
  if (saved) {
    const QVariantMap own = expected.take(key);
    leaveOpenBillsBalance(&expected, held.table);
    if (!own.isEmpty()) expected.insert(key, own);
  }
  Rows after;
  ReadRows(conn(), held.table, QString(), &after);
  QStringList want, got;
  // A new row (no id yet): the one row the save adds is the window's.
  if (saved && held.id == 0) {
    QStringList added;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
      if (!held.before.contains(it.key())) added << it.key();
    if (added.size() != 1) {
      want << QStringLiteral("one row added");
      got << QStringLiteral("%1 added").arg(added.size());
    } else {
      // A box the window left empty takes what the save or the file gives a new row.
      QVariantMap row;
      for (auto col = held.row.cbegin(); col != held.row.cend(); ++col)
        if (!col.value().isNull() && col.key() != QLatin1String("id")) row.insert(col.key(), col.value());
      for (const char* col : worked) row.remove(QLatin1String(col));
      expected.insert(added.first(), row);
    }
  }
  DiffRows(expected, after, &want, &got);
  if (!want.isEmpty())
    listViolation(what + QStringLiteral(" stores its row as the window held it and no other row of its table; a refused one none"),
                  key, want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
}

void World::checkDeletedAlone(const QString& what, const Held& held, bool deleted) {
  Rows expected = held.before;
  const QString key = QStringLiteral("%1 %2").arg(held.table).arg(held.id);
  if (deleted) {
    expected.remove(key);
    leaveOpenBillsBalance(&expected, held.table);
  }
  Rows after;
  ReadRows(conn(), held.table, QString(), &after);
  QStringList want, got;
  DiffRows(expected, after, &want, &got);
  if (deleted && after.contains(key)) want << key + QStringLiteral(" deleted"), got << key + QStringLiteral(" kept");
  if (!want.isEmpty())
    listViolation(what + QStringLiteral(" deletes its row and no other row of its table, and changes none; a refused one "
                                        "leaves the table as it was"),
                  key, want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
}

QVariantMap World::shownValues(const db::Query& row) {
  QVariantMap values;
  for (int f = 0; f < row.fieldCount(); ++f) values.insert(row.fieldName(f), row.value(f));
  return values;
}

void World::checkCancelledAsRead(const QString& what, const db::Query& row, const QVariantMap& asRead) {
  QStringList wrong;
  for (auto it = asRead.begin(); it != asRead.end(); ++it) {
    const QVariant shown = row.fieldIndex(it.key()) < 0 ? QVariant() : row.value(it.key());
    if (shown != it.value()) wrong << QStringLiteral("%1: %2/%3").arg(it.key(), it.value().toString(), shown.toString());
  }
  if (!wrong.isEmpty())
    listViolation(QStringLiteral("a refused save the window cancels shows its row as read"), what,
                  QStringLiteral("column: read/shown"), wrong.join(QStringLiteral("; ")));
}

}  // namespace sim
