#pragma once
// Fees paid for parking spaces (table cw_sf; the id is the receipt number): the list by date,
// space, tenant or receipt, the new row, the space taken from the picker, the save with its
// audit row, the delete and the receipt.
#include <QDate>
#include <QString>

#include "platform/report/printing.h"

class DataModule;
struct AppState;
namespace db {
class Query;
}

namespace parkingfee {

inline const QString kTitle = QStringLiteral("车位费用管理");

// By the receipt's id alone when one is given (the ledger's drill-down: that fee, whatever the
// dates); else the fees of the date range whose space code and tenant contain the texts.
QString ListSql(const QDate& from, const QDate& to, const QString& spaceCode, const QString& tenant,
                const QString& receipt = QString());

// Inserts a new row into the open list: amount 0, dated today.
void StartEntry(db::Query& rows, const QDate& today);
// Takes the space the picker handed over (CurSpaceId, CurSpaceCode, CurSpaceTenant) into the row
// being edited and resets the amount; false, and nothing changed, when none was chosen.
bool TakeSpace(const AppState& state, db::Query& row);

// Saves the row being edited: the data right, a space, the amount in capitals, the post with its
// audit row ("新增" or "修改"); a correction only of the fee as it was read. Empty when saved,
// else why not (nothing written).
QString Save(DataModule& dm, db::Query& row);
// Deletes the current fee as it was read, without an audit row. False with *message otherwise.
bool Delete(DataModule& dm, db::Query& row, QString* message);

// The receipt ("cwf.frf") of one fee.
QString ReceiptSql(qlonglong id);
report::PrintJob ReceiptJob();

}  // namespace parkingfee
