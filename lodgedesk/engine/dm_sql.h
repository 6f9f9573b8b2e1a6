#pragma once
#include <QString>

namespace db {
class Query;
}

// SQL text on a dataset: a select that fails throws db::Error and leaves the dataset closed;
// a statement that fails returns false silently.
void OpenSql(const QString& sql, db::Query& query);
bool HasRowsSql(const QString& sql, db::Query& query);
bool ExecuteSql(const QString& sql, db::Query& query);
