#pragma once
#include <QString>

#include "common/engine/app_state.h"

// Shared statements by kind number, in the Access/Jet dialect that the database layer runs.
//
// Kinds: 1 to 5, 7, 8, 12, 13, 18 to 20, 22 to 31, 33 to 36, 38 to 43, 45, 47, 49 to 51, 55 to
// 62 and 64 to 70. Any other number gives the empty text. The monthly summaries append rows to
// the work tables mon and yb (thismonth, xm = what the row sums, the aggregates). The SQL Server dialect is not kept: no caller asks for it, so the dialect flag of
// the data module's BuildSql does not change the text.
//
// Ids and months are pasted only when they are plain numbers (anything else leaves the place
// empty, which the database rejects); texts and dates (operator code, password, operator name,
// the dates of kinds 45 and 66) go through db::quote().
struct SqlBuilderContext {
  QString operatorName;        // kinds 20, 22, 24
  QString contractExpiryDays;  // kind 41, whole days as text
};

QString BuildSqlText(int kind, const QString& p1, const QString& p2, const SqlBuilderContext& context);

// The statement of a kind as the product builds it. lodgehome knows the kinds 1 to 5, 7, 8, 12,
// 13, 18 to 20, 22, 24, 41 to 43 and 69 (any other gives the empty text); of these, 7, 20, 22,
// 24 and 41 read differently there (its houses carry no meter multipliers, its bills show the
// rent period up to cb_thisdate, and its contract alarm counts whole months up to two).
QString BuildSqlTextFor(ProductKind product, int kind, const QString& p1, const QString& p2,
                        const SqlBuilderContext& context);
