#include "cs_library/csDataType.h"

#include "cs_library/csAllClass.h"

void TclassDataType::OpenSQL(const QString& sql, db::Query& query) {
  query.close();
  query.setSql(sql);
  try {
    query.open();
  } catch (const db::Error&) {
    query.close();
    // The day's log entry; a log that cannot be written never hides the statement's error.
    GetFileBase().AppendLog(sql);
    throw;
  }
}

bool TclassDataType::HasRows(const QString& sql, db::Query& query) {
  OpenSQL(sql, query);
  return query.recordCount() > 0;
}

bool TclassDataType::ExecuteSQL(const QString& sql, db::Query& query) {
  query.close();
  query.setSql(sql);
  try {
    query.execute();
    return true;
  } catch (...) {
    return false;
  }
}
