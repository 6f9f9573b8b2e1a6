#pragma once
// The reading reminders of the administrator's home page: the work tables wcb (let houses due
// for reading this month, with their last readings) and wcb1 (the other let houses without a
// bill of this month).
#include <QString>
#include <functional>

namespace db {
class Connection;
}

// The part of the reminder's where clause shared by the counter and the rebuild: let houses
// (b) with their active tenancy (a) and no bill of `month` (yyyymm).
QString LetWithoutBillCondition(const QString& month);

// Empties and refills wcb and wcb1 for today's month: the houses due, their last readings and
// usages (the newest bill of the period before, else the readings of the check-in with usages
// 0), settlement days beyond the month's end as its last day, and the days to that day in ts.
// One transaction: a statement that fails rolls everything back and throws db::Error whose
// text names the step. progress(done, total) is called for each house whose readings are read.
void RebuildReadingReminders(db::Connection& connection, bool readMetersMonthly,
                             const std::function<void(int, int)>& progress = {});
