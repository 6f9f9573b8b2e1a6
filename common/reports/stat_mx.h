#pragma once
// The charge ledger's logic without widgets: the query over dzday by payment or due date with
// the list filters, the source row of each kind of line, the correction window a line opens,
// and review and cancel review of a line's document.
#include <QDate>
#include <QString>
#include <functional>

#include "common/engine/app_state.h"

class DataModule;
namespace db {
class Connection;
class Query;
}

namespace ledger {

// The filters of the query area.
struct LedgerFilter {
  QDate start, end;
  QString house;    // edtCheck
  QString client;   // Edit1
  QString item;     // Edit2: kind of document
  QString docNo;    // Edit4
  QString memo;     // Edit3
};

// Refills dzday through the program's data module by payment date (byDueDate false) or by due
// date for the period and house (lodgehome fills every house and its parking fees); false with
// the message for a start after the end (dzday then keeps its rows).
bool FillLedger(DataModule& dm, const LedgerFilter& f, bool byDueDate, QString* message);
// The list of dzday with every filter; typed texts are quoted, so a quote only narrows the list,
// and an empty filter adds no condition. lodgehome's list holds the columns its grid shows and
// hj1, the amount due less the previous balance.
QString LedgerListSql(const LedgerFilter& f, ProductKind product = ProductKind::Desk);
// Opens the same list, the same lines in the same order, on the dataset: the year's tens of
// thousands of wide lines are sorted in memory, a fraction of what SQLite's sorter costs.
void OpenLedgerList(db::Query& list, const LedgerFilter& f, ProductKind product = ProductKind::Desk);

// The statement that opens the source row of a line's document, empty for an unknown kind.
QString SourceRowSql(const QString& kind, const QString& docNo);

// Where a line's drill-down goes: the function code the window runs under (0: left as it is)
// and its caption; the window finds its record by the document number.
struct DrillTarget {
  int code = 0;
  QString caption;
  int formCode = 0;       // the code the window is registered under
  bool byDocNo = true;    // sets OpenByDocNo for the window
  bool ownCaption = false;  // the window keeps its own caption
};
// False for a kind the ledger does not know. lodgehome knows its parking fees, opens some
// windows without OpenByDocNo and leaves their captions.
bool DrillDownTarget(const QString& kind, DrillTarget* target, ProductKind product = ProductKind::Desk);

// The upload to the head office locks a document for every operator under this name.
inline const QString kUploadLock = QStringLiteral("上传");

// What the review buttons read of the selected ledger line.
struct LedgerLine {
  QString kind;   // czy
  QString docNo;  // dh
  QString lock;   // js_man as the ledger was filled
};

// Review of the document of a ledger line (nullptr: the list is empty): the checks on the line
// with their messages, then the source row is opened on the data module's scratch dataset, the
// voucher window runs (whatever its outcome), and the review is recorded. Returns whether the
// review was recorded.
bool ReviewLine(DataModule& dm, const LedgerLine* line,
                const std::function<void(const QString& docNo)>& voucherWindow);
// Cancelling the review of a line's document; only its reviewer may, never for an upload lock.
bool CancelReviewLine(DataModule& dm, const LedgerLine* line);

}  // namespace ledger
