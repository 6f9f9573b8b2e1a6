#pragma once
#include <QString>

#include "platform/db/db.h"

// SQL text on a query the caller passes; the facade's DataType part.
class TclassDataType {
 public:
  // Closes the query, sets the text and opens it on its first row. On failure: the day's log
  // entry, then db::Error; the query stays closed.
  void OpenSQL(const QString& sql, db::Query& query);
  // OpenSQL, then true when the query holds at least one row.
  bool HasRows(const QString& sql, db::Query& query);
  // Executes a statement that returns no rows; false on any failure, nothing shown or logged.
  bool ExecuteSQL(const QString& sql, db::Query& query);
};
