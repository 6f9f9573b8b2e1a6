#pragma once
// Reading the meters of many houses of one month through a workbook: the list of houses due for
// reading in the work table plcb, the sheet written from it and read back once filled in, and the
// bills made from the accepted rows. Row errors are collected as lines for the result box and the
// file cb_error.txt.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "common/engine/app_state.h"

class DataModule;
namespace db {
class Connection;
}

namespace reading {

// Progress of a long run: rows done of the total.
using Progress = std::function<void(int done, int total)>;

// The captions of the sheet's 15 columns, the meter captions from the configured meter names.
QStringList ReadingSheetHeaders(const std::array<QString, 4>& meterNames);

// Refills plcb with the let houses that have a current tenancy and no bill of the month (yyyymm),
// every one of them or only those whose rent runs to that month, each with its previous readings
// (the stay's latest bill, whatever its cycle, as the single reading takes them; else the check-in) as both
// previous and current reading. One transaction; returns the number of rows.
int FillReadingList(db::Connection& c, const QString& month, bool everyLetHouse, const Progress& progress = {});
// Whether the reading list holds every let house: with utilities read monthly, and in lodgehome
// also when bills carry no rent (BillIncludesRent "0"); otherwise the houses whose rent runs to
// the month.
bool ListsEveryLetHouse(const Settings& settings, ProductKind product);

// The list as the window shows it and the sheet holds it, in list order (the houses' display
// order after a query, the sheet's order after an import).
QString ReadingListSql();

// Writes plcb as the reading sheet; false and *error when the file could not be written.
bool ExportReadingSheet(db::Connection& c, const QString& path, const std::array<QString, 4>& meterNames,
                        QString* error);

struct ImportResult {
  bool ok = false;
  int rows = 0;
  QString message;  // why nothing was imported
};

// Replaces plcb by the rows of the first sheet of an .xlsx or .xls file (every row after the
// captions; a row counts when its first cell is not empty). The table is emptied only once the workbook was
// read, and filled in one transaction.
ImportResult ImportReadingSheet(db::Connection& c, const QString& path, const Progress& progress = {});

struct BatchResult {
  int made = 0;
  QStringList errors;  // "第N条数据：..." one line per rejected row
};

// Makes one bill of every acceptable plcb row in list order (needs the data right, checked by the
// caller). Each bill is made and posted in its own savepoint of one transaction: a row that fails
// its checks or its computation leaves nothing behind and is reported. Writes one audit row for
// the run. The error lines replace the content of errorFile (a failure to write it is ignored).
// Throws db::Error when the run as a whole cannot be written (nothing stays then).
BatchResult MakeBatchBills(DataModule& dm, const QString& errorFile, const Progress& progress = {});

// The result box's lines as the file cb_error.txt keeps them (replaced; a failure is ignored).
void SaveErrorLines(const QStringList& lines, const QString& path);
QStringList LoadErrorLines(const QString& path);

}  // namespace reading
