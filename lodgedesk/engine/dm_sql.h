#pragma once
#include <QString>

#include "cs_library/csDataType.h"

// SQL text on a dataset through the class library: a select that fails is logged and thrown,
// a statement that fails returns false silently.
inline void OpenSql(const QString& sql, db::Query& query) { TclassDataType().OpenSQL(sql, query); }
inline bool HasRowsSql(const QString& sql, db::Query& query) { return TclassDataType().HasRows(sql, query); }
inline bool ExecuteSql(const QString& sql, db::Query& query) { return TclassDataType().ExecuteSQL(sql, query); }
