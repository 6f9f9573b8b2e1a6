// Slips of every rule, for the test of scripts/mutate-slips; not built.
#include <QString>
#define TWICE(x) ((x) + (x))

// A comment with a + b < c and fee = 0; that is never changed.
/* Nor a block: total -= 1; */

Money Rent(Money monthly, int months, int day) {
  Money total = monthly * months;
  if (day > 28) total += monthly;
  const QString note = QStringLiteral("a + b < c");
  return total - Money::fromFen(day);
}

QDate PaidUntil(const QDate& start, int months) { return start.addMonths(months).addDays(-1); }

void Save(db::Connection& c, db::Query& row, Money amount) {
  db::Transaction guard(c);
  row.requireUnchanged();
  if (c.changes() != 1) throw db::RowChanged();
  c.executeNative(QStringLiteral("UPDATE cb SET ysje=ysje-?1 WHERE id=?2 AND fwzj>0"), {amount.toYuan(), 1});
  row.setValue(QStringLiteral("yskye"), amount.toYuan());
  guard.commit();
}
