/*
 * Writes test rows through db::Query datasets on an in-memory database, so that columns are set by
 * name.
 */
#include "rent_data_fixture.h"

#include <QStringList>

#include "support/test_data.h"

namespace rentdata {

std::unique_ptr<db::Connection> freshDb() { return db::Connection::createInMemory(); }

void insertRow(db::Connection& c, const char* table, Values values) {
  db::Query q(&c);
  // The condition is false for every row, so the query yields the table's columns with no data,
  // ready for an insert.
  q.open(QStringLiteral("select * from %1 where 1=0").arg(QString::fromLatin1(table)));
  q.insert();
  for (const auto& [field, value] : values) q.setValue(QString::fromLatin1(field), value);
  q.post();
}

void insertHouse(db::Connection& c, int id, const char* code, const char* rent, Values more) {
  insertRow(c, "baseinfo", {{"id", id}, {"flag", 4}, {"code", u(code)}, {"expand5", u(rent)}});
  if (more.size() == 0) return;
  db::Query q(&c);
  // The posted house is reopened by id, so the further columns may also replace its flag, code or
  // rent.
  q.open(QStringLiteral("select * from baseinfo where id=%1").arg(id));
  q.edit();
  for (const auto& [field, value] : more) q.setValue(QString::fromLatin1(field), value);
  q.post();
}

QStringList column(db::Connection& c, const QString& sql, const char* field) {
  return testdata::column(c, sql, field);
}

}  // namespace rentdata
