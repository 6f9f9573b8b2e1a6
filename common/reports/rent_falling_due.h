#pragma once
// Rent falling due in a year: for every let house, one payment of its payment cycle every cycle,
// from the month after its rent is paid up to and until the cycle before its contract ends.
// Rows per payment in start_month_yw, the twelve month totals in stat_bt. No widgets.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace rentdue_year {

// Months of a payment cycle ("季度交租" 3, "年交租" 12, ...); 0 for the cycles it does not
// forecast (multi-year and daily).
int CycleMonths(const QString& paymentType);

// The months of the year in which a payment of `cycle` months falls, given the day the rent is
// paid up to and the contract end (invalid: no end).
QList<int> DueMonths(int cycle, const QDate& paidTo, const QDate& contractEnd, int year);

// Rebuilds start_month_yw and stat_bt for the year in one transaction. A rent that is not a
// number counts as 0 and its house code goes to *skipped. progress(done, total) per house.
void BuildRentFallingDue(db::Connection& c, int year, QStringList* skipped = nullptr,
                         const std::function<void(int, int)>& progress = {});

// One line per house with its months and total, in display order.
QString RentFallingDueListSql();
// The chart: month and total.
QString RentFallingDueChartSql();

}  // namespace rentdue_year
