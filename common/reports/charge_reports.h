#pragma once
// The daily and monthly charge reports over the ledger work table dzday: the daily sums per
// office and day, and the money received per office and house in each month of a year, kept in
// the work table start_month. No widgets.
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace reports {

// The daily report's list: dzday summed per office and day.
QString DailyReportSql();

// Refills dzday with the money received in one month (year yyyy, month two digits) per office
// and house: check-ins, other expense (one row, negative), other income, booking deposits,
// check-out refunds (negative), paid bills and extra fees. A statement that fails is skipped and
// named in *failures; the others still run.
// With parking (lodgehome) each parking space paid in the month is a row of its own: the space
// code in the house column, no office, the fees received.
void FillMonthIncomeByPayDate(db::Connection& c, const QString& year, const QString& month,
                              QStringList* failures, bool parking = false);
// The same month by due date: check-ins by their contract start, paid bills by the end of their
// reading period; the other documents (parking fees included) keep their own dates.
void FillMonthIncomeByDueDate(db::Connection& c, const QString& year, const QString& month,
                              QStringList* failures, bool parking = false);

// Rebuilds start_month for the year: one set of rows per month, by payment or by due date.
// progress(month) after each month. Returns the names of the statements that failed (empty
// when all ran).
QStringList BuildMonthlyReport(db::Connection& c, const QString& year,
                               const std::function<void(int)>& progress = {}, bool parking = false,
                               bool byDueDate = false);

// The monthly report's list: start_month folded per office and house with the year's total,
// narrowed to house codes containing the filter (quoted as typed).
QString MonthlyReportSql(const QString& houseFilter);

// One warning for a report whose statements partly failed: what failed, and that the figures
// lack it.
QString FailureWarning(const QStringList& failures);

}  // namespace reports
