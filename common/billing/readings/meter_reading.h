#pragma once
// The monthly reading of one house: the save of a new or edited bill row with its checks (one
// reading per house and month, not before the check-in's month), the computation and the periods,
// posted with its audit row in one transaction; the edit lock of bills; the usage per month of a
// house for the charts.
#include <QList>
#include <QPair>
#include <QString>

#include "common/billing/bills/stale_guard.h"

class DataModule;
namespace db {
class Query;
}

namespace reading {

struct SaveOutcome {
  bool posted = false;
  QString message;  // why not; empty after a refused reading whose message was the controller's
};

// Saves the bill row of the dataset (insert state: a new reading; edit state: a correction).
// yearText and monthText are the spin edits' texts. On any refusal or failure nothing is written
// and the row keeps its insert or edit state. `prepared`, when given, holds the previous readings
// the new row was prepared with: a save after another operator changed them is refused as stale.
SaveOutcome SaveReading(DataModule& dm, db::Query& bills, bool newReading, const QString& yearText,
                        const QString& monthText, const bill::PreparedReadings* prepared = nullptr);

// The lock test of edits and deletes is bill::ReadingLockMessage (payment.h).
// Locks every listed bill for the operator (taking over any other operator's lock), under the data
// right and with one audit row, in one transaction. The message to show.
QString LockAll(DataModule& dm, db::Query& bills);

// Usage of one meter column (rsyl, lsyl, ydl, mqyl) per month of the bill's year up to its month,
// for its house and client, paid bills included: (month, usage) in month order.
QList<QPair<QString, double>> UsagePerMonth(DataModule& dm, const db::Query& bill, const char* usageColumn);
// The same over a house code's bills of a year up to a month (1-12), of every tenant when tenant
// is nullptr. Months stored as "5" and as "05" count as one month.
QList<QPair<QString, double>> HouseUsagePerMonth(DataModule& dm, const QString& year, const QString& houseCode,
                                                 const QString* tenant, int upToMonth, const char* usageColumn);

}  // namespace reading
