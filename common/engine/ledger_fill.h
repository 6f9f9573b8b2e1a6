#pragma once
// The charge ledger's work table dzday: emptied and rebuilt from the money tables for a date
// range, one row per document (check-ins, expenses, other income, booking deposits, check-outs,
// paid bills, extra fees), its amounts split by fee. Reports then read dzday with their own
// filters, sums and orderings.
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace ledger {

// The date by which check-ins and bills are selected and dated: the day the money changed
// hands (check-in kdrq, bill cldate) or the day it fell due (check-in startdate, bill
// cbdatetime). Other documents are dated by their record date in both.
enum class DateBasis { Document, Period };

// A date column and the column that dates a row where it is empty (none when `fallback` is empty).
struct DateWithFallback {
  QString date;
  QString fallback;
  // The row's date as one SQL expression.
  QString expression() const;
  // The rows (meeting `condition`, when not empty) dated from `first` up to, not including,
  // `end` (no end when invalid): the dated ones by the date, the undated ones by the fallback,
  // as two ranges so that an index on each date serves. An undated row without a fallback is in
  // no range.
  QString inRange(const QString& condition, const QDate& first, const QDate& end) const;
};

// The day a paid bill counts on by payment: its payment date cldate, or its reading date
// cbdatetime where it has none. The bill itself keeps its empty payment date.
DateWithFallback BillPaymentDate();

// One kind of ledger row: an insert-select into dzday from one money table. Each program lists
// its own kinds; the statements are built and run here for both.
struct LedgerSource {
  QString czy;           // the kind, as an SQL expression
  QString table;
  QString condition;     // row condition, may be empty
  QString selectDate;    // the date that selects the rows
  QString documentDate;  // the date thismonth is made of
  // The date of a row whose selectDate is empty, for both; empty when every row has its date.
  QString undatedDate;
  QString filterColumn;  // house code column the house filter applies to; empty = no filter
  // Records that agree in every grouped column merge into one row with summed amounts; empty
  // where each source row is one ledger row.
  QString groupBy;
  bool groupByDate = false;  // the date text ends the group
  std::vector<std::pair<QString, QString>> columns;  // dzday column, source expression
};

// The statements of a fill from the kinds: the delete, then one insert-select per kind. From and
// to are "yyyymmdd", both inclusive; the house filter is empty or a part of a house code. Throws
// rent::InputError for bounds that are not eight-digit dates.
QStringList LedgerFillStatements(const std::vector<LedgerSource>& kinds, const QString& from, const QString& to,
                                 const QString& houseFilter);
// Runs a fill's statements in one transaction: on any failure db::Error is thrown and dzday
// keeps what it held.
void RunLedgerFill(db::Connection& connection, const QStringList& statements);

// The statements of lodgedesk's fill, in the order they run: the delete, then one insert-select per
// kind of row. From and to are "yyyymmdd", both inclusive; the house filter is empty or a part
// of a house code. Throws rent::InputError for bounds that are not eight-digit dates.
QStringList LedgerFillStatements(DateBasis basis, const QString& from, const QString& to,
                                 const QString& houseFilter);

// Rebuilds dzday by document date, in one transaction: on any failure db::Error is thrown and
// dzday keeps what it held.
void FillLedgerByDocDate(db::Connection& connection, const QString& from, const QString& to,
                         const QString& houseFilter);
// The same by period date.
void FillLedgerByPeriodDate(db::Connection& connection, const QString& from, const QString& to,
                            const QString& houseFilter);

}  // namespace ledger
