#pragma once
// Extra fees taken from a tenant between bills (table bfy, numbers "Bfd..."): the new row with
// the house's balance brought in, the amounts rule, the save that moves the house's balance by
// the change this fee makes, the delete with its audit row, the register's list and the voucher.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/core/money.h"

class DataModule;
namespace db {
class Query;
}

namespace extrafee {

inline const QString kTitle = QStringLiteral("中途补交费用");
inline constexpr int kDocKind = 6;  // "Bfd"

// The eighteen item columns: four deposits, rent, four meter fees, TV, other, six custom, late fee.
const QStringList& ItemColumns();

// The items plus the balance brought in (up_yskye): what the tenant owes with this fee.
Money Owed(const db::Query& row);
// Leaving an item: the amount received proposes the whole sum and the balance after is 0.
void ItemChanged(db::Query& row);
// Leaving the amount received: the balance after is what is owed minus what was received
// (positive still owed, negative credit).
void ReceivedChanged(db::Query& row);

// Opens "select * from bfy where id=0" on the data module's connection and inserts a new row:
// amounts 0, operator, date `when`.
void StartEntry(DataModule& dm, db::Query& row, const QDateTime& when);
// Fills the row being entered with the handed-over house (CurHouseId, CurHouseCode,
// CurHouseBranch, CurHouseBalance), proposes the balance as the amount received, and takes the
// client and contract of the house's current check-in.
void FillHouse(DataModule& dm, db::Query& row);

struct SaveResult {
  bool posted = false;
  QString message;    // why not
  QString docNumber;  // the number stored
};
// Saves the row: a new fee takes its id and number, writes its capitals and audit row and moves
// the house's balance by (yskye - up_yskye), all in one transaction; a correction of a saved fee
// is posted with its audit row and leaves the house alone.
SaveResult Save(DataModule& dm, db::Query& row);

// Deletes the current row with an audit row "删除" in one transaction; the house's balance is
// left as the fee set it. False with *message when it could not.
bool Delete(DataModule& dm, db::Query& row, QString* message);

// The register's list: by document number when docNo is given, else by date range, house code
// and client name (both matched anywhere).
QString ListSql(const QDate& from, const QDate& to, const QString& houseCode, const QString& client,
                const QString& docNo = QString());
// The voucher's dataset of one fee.
QString VoucherSql(qlonglong id);

}  // namespace extrafee
