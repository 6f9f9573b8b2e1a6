#pragma once
// Money in and out on each day of a month, by source (check-ins, other income, expenses,
// bookings, check-outs, settled bills, extra fees), into dzday (dh day, srxm in, zcxm out),
// rebuilt in one transaction. Reading the data changes no document. No widgets.
#include <QString>

namespace db {
class Connection;
}

namespace incomeexpense {

// Refills dzday for the days of the month.
void FillDailyIncomeExpense(db::Connection& c, int year, int month);
// Day, income and expense of each day that has any.
QString DailyIncomeExpenseSql();

}  // namespace incomeexpense
