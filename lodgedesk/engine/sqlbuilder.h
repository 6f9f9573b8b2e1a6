#pragma once
#include <QString>

// Shared statements by kind number, in the Access/Jet dialect that the database layer runs.
//
// Kinds: 1 to 5, 7, 8, 12, 13, 18 to 20, 22, 24, 41 to 43 and 69. Any other number gives the
// empty text. The SQL Server dialect is not kept: no caller asks for it, so the dialect flag of
// the data module's BuildSql does not change the text.
//
// Ids and months are pasted without quotes and only when they are plain numbers (anything else
// leaves the place empty, which the database rejects); texts (operator code, password, operator
// name) go through db::quote().
struct SqlBuilderContext {
  QString operatorName;        // kinds 20, 22, 24
  QString contractExpiryDays;  // kind 41, whole days as text
};

QString BuildSqlText(int kind, const QString& p1, const QString& p2, const SqlBuilderContext& context);
