#pragma once
// The charge ledger's work table dzday: emptied and rebuilt from the money tables for a date
// range, one row per document (check-ins, expenses, other income, booking deposits, check-outs,
// paid bills, extra fees), its amounts split by fee. Reports then read dzday with their own
// filters, sums and orderings.
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ledger {

// The date by which check-ins and bills are selected and dated: the day the money changed
// hands (check-in kdrq, bill cldate) or the day it fell due (check-in startdate, bill
// cbdatetime). Other documents are dated by their record date in both.
enum class DateBasis { Document, Period };

// The statements of one fill, in the order they run: the delete, then one insert-select per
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
