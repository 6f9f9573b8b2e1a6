#pragma once
// Extra fees taken from a tenant between bills (table bfy, numbers "Bfd..."): the new row with
// the house's balance brought in, the amounts rule, the save and the delete that move the house's
// balance by the change the fee makes, the register's list and the voucher.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/engine/app_state.h"
#include "platform/core/money.h"
#include "platform/report/printing.h"

struct Settings;
class DataModule;
namespace db {
class Connection;
class Query;
}

namespace bill {
struct ClosedDocument;
}

namespace extrafee {

inline const QString kTitle = QStringLiteral("中途补交费用");
inline constexpr int kDocKind = 6;  // "Bfd"

// The item columns: lodgedesk's four deposits (lodgehome takes one, yj), rent, four meter fees,
// TV, other, six custom fees and the late fee.
const QStringList& ItemColumns(ProductKind product = ProductKind::Desk);

// Where the programs differ: lodgehome keeps no document number on a fee (its id is the number
// the ledger shows) and deletes a fee without an audit row.
struct Policy {
  bool numbered = true;     // dj_h from the document numbers
  bool auditDelete = true;  // "删除" in log1
  static Policy forProduct(ProductKind product);
};

// The items plus the balance brought in (up_yskye): what the tenant owes with this fee.
Money Owed(const db::Query& row);
// Leaving an item: the amount received proposes the whole sum and the balance after is 0.
void ItemChanged(db::Query& row);
// Leaving the amount received: the balance after is what is owed minus what was received
// (positive still owed, negative credit).
void ReceivedChanged(db::Query& row);

// Opens an empty work set of bfy on the data module's connection and inserts a new row:
// the program's amounts 0, operator, date `when`.
void StartEntry(DataModule& dm, db::Query& row, const QDateTime& when);
// Fills the row being entered with the handed-over house (CurHouseId, CurHouseCode,
// CurHouseBranch, CurHouseBalance), proposes the balance as the amount received, and takes the
// client and the contract of the house's current check-in.
void FillHouse(DataModule& dm, db::Query& row);

struct SaveResult {
  bool posted = false;
  QString message;    // why not
  QString docNumber;  // the number stored
};
// Saves the row, in one transaction, with its capitals and audit row. A new fee takes its id and
// number and moves the house by (yskye - up_yskye); it is refused with the stale-row message when
// the house's current stay or the balance it brings in (the house's balance less what its open
// bills ask for) is no longer what the window read. A correction of a saved fee whose items or
// amount received changed takes its balance again, and a fee of the house's current stay moves the
// house (and the open bill that brought the fee's balance in, bill::MoveStayBalance) by its change,
// also after room changes, in the house the stay lives in now. A new fee stores close_seq.
SaveResult Save(DataModule& dm, db::Query& row);

// Deletes the current row, as it was read, in one transaction (with an audit row "删除" where the
// program writes one); a fee of a stay still current takes back what it moved the stay's house
// (yskye - up_yskye, bill::MoveStayBalance). False with *message when it could not.
bool Delete(DataModule& dm, db::Query& row, QString* message);

// The fee as a closed document of its stay, which may have moved on to another house since.
bill::ClosedDocument ClosedFee(db::Connection& c, const db::Query& fee);

// The register's list: by the ledger's number when docNo is given (the document number, in
// lodgehome the id; whatever the dates), else by date range, house code and client name (both
// matched anywhere).
QString ListSql(const QDate& from, const QDate& to, const QString& houseCode, const QString& client,
                const QString& docNo = QString(), ProductKind product = ProductKind::Desk);
// The voucher's dataset of one fee. lodgehome's names the id as the number and leaves out what
// it does not keep (contract, the further deposits), so the shared template prints blanks there.
QString VoucherSql(qlonglong id, ProductKind product = ProductKind::Desk);
// The voucher's print ("bfy.frf"): the fee and meter-fee captions by the configured names, the
// deposits as the program keeps them, lodgehome's office caption 管理处 and no contract line.
report::PrintJob VoucherJob(const Settings& settings, ProductKind product);

}  // namespace extrafee
