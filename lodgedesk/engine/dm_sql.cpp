/*
 * Runs SQL text on the caller's query, closing it first; a failed select throws to the caller,
 * while ExecuteSql turns failure into false.
 */
#include "lodgedesk/engine/dm_sql.h"

#include "platform/db/db.h"

void OpenSql(const QString& sql, db::Query& query) {
  query.close();
  query.open(sql);
}

bool HasRowsSql(const QString& sql, db::Query& query) {
  OpenSql(sql, query);
  return query.recordCount() > 0;
}

bool ExecuteSql(const QString& sql, db::Query& query) {
  try {
    query.close();
    query.setSql(sql);
    query.execute();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
