#pragma once
// lodgehome's charge ledger: dzday rebuilt from its money tables for a range of days, one row per
// document. Its fw_id holds the document's charge type and dh the document's id (the serial
// number expand24 for other income, expenses and bookings); parking fees are kind "车位费". A
// balance a document left empty reads 0, so that due less previous balance adds up.
#include <QString>
#include <QStringList>

#include "common/engine/ledger_fill.h"

namespace db {
class Connection;
}

namespace homeledger {

// The statements of one fill in the order they run: the delete, then one insert-select per kind
// (入住, 车位费, 其他支出, 其他收入, 定金, 退房, 收租水电, 中途补费). Days are "yyyymmdd", both
// inclusive; rent::InputError for other text. The basis chooses the date that selects check-ins
// (kdrq or startdate) and bills (cldate or cbdatetime; by period the kind reads
// "收租水电★正常结算时间" and the reading date); thismonth is always the document's date.
QStringList LedgerFillStatements(ledger::DateBasis basis, const QString& from, const QString& to);

// Rebuild dzday in one transaction: a statement that fails rolls everything back and throws
// db::Error naming it, so a ledger never misses a source silently.
void FillLedgerByDocDate(db::Connection& connection, const QString& from, const QString& to);
void FillLedgerByPeriodDate(db::Connection& connection, const QString& from, const QString& to);

}  // namespace homeledger
