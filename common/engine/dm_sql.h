#pragma once
#include <QString>

namespace db {
class Query;
}

// SQL text on a dataset through the class library: a select that fails is written to the day's
// log and throws db::Error, leaving the dataset closed;
// a statement that fails returns false silently.
void OpenSql(const QString& sql, db::Query& query);
bool HasRowsSql(const QString& sql, db::Query& query);
bool ExecuteSql(const QString& sql, db::Query& query);
