#pragma once
// Corrections of stored check-out records: listing, a record added for a check-out that was
// never registered, amounts edited with the refund recomputed, and the readings corrected
// without touching any amount. The house, the stay, the bills and the clients are not touched.
#include <QString>

#include "common/engine/app_state.h"

class DataModule;
namespace db {
class Query;
}  // namespace db

namespace checkout {

// The list: the record of one document number (opened from the ledger), else the records whose
// house code contains the text, newest check-out first. lodgehome's ledger hands over the row id,
// found exactly (never as a part of a longer id).
QString RecordsSql(bool byDocNumber, const QString& docNumber, const QString& houseCode,
                   ProductKind product = ProductKind::Desk);

// Inserts a blank record ("补退房数据") into the open dataset; the house is chosen afterwards.
void AddRecord(DataModule& dm, db::Query& records);

// Saves the new or edited record with the refund recomputed, its capitals and its audit row.
// lodgehome keeps the refund as typed. A record another operator changed since it was loaded is
// refused. Empty text when saved; otherwise why not (the record stays as it is).
QString SaveRecord(DataModule& dm, db::Query& records);

// Saves corrected readings and usages of the record being edited (no amount changes), with the
// data right checked and an audit row. Empty text when saved.
QString SaveReadings(DataModule& dm, db::Query& records);

}  // namespace checkout
