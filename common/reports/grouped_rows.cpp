/*
 * Reads a grouped select once and keeps one row for each house in a hash, so that callers look
 * groups up by HouseKey.
 */
#include "common/reports/grouped_rows.h"

#include "platform/db/db.h"

namespace reports {

QString HouseKey(const QVariant& houseCode) { return db::displayText(houseCode).toLower(); }

QHash<QString, Group> FirstGroups(db::Connection& c, const QString& sql) {
  QHash<QString, Group> out;
  db::Query q(&c);
  q.open(sql);
  const QStringList fieldNames = q.fieldNames();
  auto names = std::make_shared<QHash<QString, int>>();
  // A name given twice reads as its first column.
  for (int i = fieldNames.size() - 1; i >= 0; --i) names->insert(fieldNames[i], i);
  const int code = q.fieldIndex(QStringLiteral("fw_code"));
  for (q.first(); !q.eof(); q.next()) {
    const QString k = HouseKey(q.value(code));
    // Later groups of the same house are dropped, so the select must be ordered with the wanted
    // group first.
    if (out.contains(k)) continue;
    Group g;
    g.names = names;
    g.values.reserve(static_cast<size_t>(fieldNames.size()));
    for (int i = 0; i < fieldNames.size(); ++i) g.values.push_back(q.value(i));
    out.insert(k, std::move(g));
  }
  return out;
}

}  // namespace reports
