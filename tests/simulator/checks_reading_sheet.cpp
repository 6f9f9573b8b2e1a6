// The reading sheet's round trip: the list the batch reading works from after the sheet is
// imported holds the rows its export wrote, each with every column the sheet carries, and no row
// of the list it replaced.
#include <QStringList>
#include <algorithm>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

QStringList World::readingListRows() {
  // The sheet's columns of each row (the display order is written but not read back), as text
  // the two ways of storing them read alike: numbers by value, dates by day and time of day, empty
  // for NULL.
  static const char* const texts[] = {"ts", "fw_code", "zkhname", "glc"};
  static const char* const numbers[] = {"rsyl", "rs", "lsyl", "ls", "ydl", "df", "mqyl", "mq", "jfdate"};
  db::Query list(&conn());
  list.open(QStringLiteral("select * from plcb"));
  QStringList rows;
  for (list.first(); !list.eof(); list.next()) {
    QStringList row;
    for (const char* column : texts) row << list.asString(column).trimmed();
    for (const char* column : numbers) row << QString::number(list.asFloat(column), 'g', 12);
    row << list.asDateTime("startdate").toString(Qt::ISODate);
    rows << row.join(QLatin1Char('|'));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void World::checkImportedList(const QStringList& exported) {
  const QStringList imported = readingListRows();
  if (imported == exported) return;
  QStringList lost, gained;
  for (const QString& row : exported)
    if (!imported.contains(row)) lost << row;
  for (const QString& row : imported)
    if (!exported.contains(row)) gained << row;
  listViolation(QStringLiteral("the reading list after the sheet's import holds the rows its export wrote, column for "
                               "column, and no other"),
                QStringLiteral("%1 rows exported, %2 imported").arg(exported.size()).arg(imported.size()),
                QStringLiteral("missing: ") + lost.join(QStringLiteral("; ")),
                QStringLiteral("found: ") + gained.join(QStringLiteral("; ")));
}

}  // namespace sim

namespace sim {

void World::checkNewBillTerms(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  // A new bill is made on its stay's terms as stored when it is saved, also where another operator
  // changed them after the window read the stay: every column it copies from the stay, its house
  // and its tenant's row.
  if (o.status != Outcome::Status::Done) return;
  if (c.kind != Kind::Settle && c.kind != Kind::ReadSingle && c.kind != Kind::ReadBatch) return;
  const bool home = program_ == Program::Home;
  // Each bill column with where it is copied from: s the stay, h the house, k the tenant.
  static const std::pair<const char*, const char*> desk[] = {
      {"jzlx", "s.jzlx"},   {"kh_id", "s.kh_id"},     {"zfdate", "s.startdate"}, {"enddate", "s.enddate"},
      {"jfdate", "s.jfdate"}, {"hth", "s.hth"},        {"bm_id", "h.bm_id"},      {"lxr", "k.name"},
      {"lxdh", "k.expand4"}, {"sfzh", "k.expand2"}, {"sflx_type", "k.sbsl1"}};
  QStringList billColumns, sources;
  for (const auto& [column, source] : desk) {
    const bool contract = QLatin1String(column) == QLatin1String("hth");
    billColumns << QStringLiteral("b.") + QLatin1String(contract && home ? "mans" : column);
    sources << QLatin1String(contract && home ? "s.jznum" : source);
  }
  const qlonglong newest = last_.bills.empty() ? 0 : last_.bills.rbegin()->first;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select b.id,%1,%2 from cb b, client_into s, baseinfo h, baseinfo k where s.istrue=true and "
                            "s.fw_id=b.fw_id and h.flag=4 and h.id=b.fw_id and k.flag=2 and k.id=s.kh_id and b.id>%3")
                 .arg(billColumns.join(QLatin1Char(',')), sources.join(QLatin1Char(',')))
                 .arg(newest));
  const int n = billColumns.size();
  for (bills.first(); !bills.eof(); bills.next()) {
    QStringList want, got;
    for (int i = 0; i < n; ++i) {
      const QString stored = db::displayText(bills.value(1 + i)), copied = db::displayText(bills.value(1 + n + i));
      if (stored == copied) continue;
      want << QStringLiteral("%1=%2").arg(billColumns[i].mid(2), copied);
      got << QStringLiteral("%1=%2").arg(billColumns[i].mid(2), stored);
    }
    if (!want.isEmpty())
      v->push_back({QStringLiteral("a new bill copies its stay's, house's and tenant's columns as stored"),
                    QStringLiteral("cb %1").arg(bills.asInt("id")), want.join(QLatin1Char(' ')), got.join(QLatin1Char(' '))});
  }
}

}  // namespace sim
