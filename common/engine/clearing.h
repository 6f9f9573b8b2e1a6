#pragma once
#include <QString>
#include <QStringList>

#include "platform/db/db.h"

// Data clearing: empties the business data of an installation so that work starts afresh with
// the same operators (baseinfo kind 9), expense types (22) and house types (13). Settings, the
// audit log, baseinfo1 and the head-office copies keep their rows.

// The clearing statements, in the order they run.
const QStringList& ClearingStatements();

struct ClearingResult {
  bool ok = false;
  QString failedStatement;  // the statement that failed; empty when the refusal came earlier
  QString error;            // what failed, for the window to show
};

// Runs the clearing statements in one transaction and then records in maxvalue the highest id
// of every table that keeps rows, so ids issued later do not repeat a kept row's id. Refused
// without the data right. On failure nothing is changed.
ClearingResult ClearBusinessData(db::Connection& connection, bool rightDataOperation);
