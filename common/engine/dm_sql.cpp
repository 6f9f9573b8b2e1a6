/*
 * Passes SQL calls on to the class library's shared DataType object, so callers get its logging
 * and error handling.
 */
#include "common/engine/dm_sql.h"

#include "cs_library/csAllClass.h"

void OpenSql(const QString& sql, db::Query& query) { GetAllClass().DataType.OpenSQL(sql, query); }

bool HasRowsSql(const QString& sql, db::Query& query) { return GetAllClass().DataType.HasRows(sql, query); }

bool ExecuteSql(const QString& sql, db::Query& query) { return GetAllClass().DataType.ExecuteSQL(sql, query); }
