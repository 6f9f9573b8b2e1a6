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
  // the two ways of storing them read alike: numbers by value, dates by day, empty for NULL.
  static const char* const texts[] = {"ts", "fw_code", "zkhname", "glc"};
  static const char* const numbers[] = {"rsyl", "rs", "lsyl", "ls", "ydl", "df", "mqyl", "mq", "jfdate"};
  db::Query list(&conn());
  list.open(QStringLiteral("select * from plcb"));
  QStringList rows;
  for (list.first(); !list.eof(); list.next()) {
    QStringList row;
    for (const char* column : texts) row << list.asString(column).trimmed();
    for (const char* column : numbers) row << QString::number(list.asFloat(column), 'g', 12);
    row << list.asDate("startdate").toString(Qt::ISODate);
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
  // A new bill is made on its stay's terms as stored when it is saved: its payment type, client and
  // contract start, also where another operator changed them after the window read the stay.
  if (o.status != Outcome::Status::Done) return;
  if (c.kind != Kind::Settle && c.kind != Kind::ReadSingle && c.kind != Kind::ReadBatch) return;
  const qlonglong newest = last_.bills.empty() ? 0 : last_.bills.rbegin()->first;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select b.id,b.jzlx,b.kh_id,b.zfdate,s.jzlx as stay_jzlx,s.kh_id as stay_kh_id,"
                            "s.startdate from cb b, client_into s where s.istrue=true and s.fw_id=b.fw_id and b.id>%1")
                 .arg(newest));
  for (bills.first(); !bills.eof(); bills.next()) {
    const QString want = QStringList{bills.asString("stay_jzlx"), bills.asString("stay_kh_id"),
                                     bills.asDate("startdate").toString(Qt::ISODate)}
                             .join(QLatin1Char('|'));
    const QString got = QStringList{bills.asString("jzlx"), bills.asString("kh_id"),
                                    bills.asDate("zfdate").toString(Qt::ISODate)}
                            .join(QLatin1Char('|'));
    if (want != got)
      v->push_back({QStringLiteral("a new bill is of its stay's payment type, client and start as stored"),
                    QStringLiteral("cb %1").arg(bills.asInt("id")), want, got});
  }
}

}  // namespace sim
