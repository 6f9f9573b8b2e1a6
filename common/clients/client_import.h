#pragma once
// Importing clients from a workbook without widgets: reading the sheet's names, phones and ID
// numbers into staged rows, and saving the rows that pass the checks as new clients.
#include <QList>
#include <QString>
#include <QStringList>

class DataModule;

namespace clients {

// One staged row as read from the sheet: columns 1 to 3, texts as they stand.
struct ImportRow {
  QString name;
  QString phone;
  QString idNumber;
};

// The last sheet row read (row 1 holds the captions).
constexpr int kLastImportRow = 1000;

// The captions of the sheet's row 1, as the grid shows them.
QStringList ImportCaptions();

// Reads the first worksheet of an .xlsx or .xls file, rows 2 to 1000; a row whose trimmed name
// is empty is skipped; *rowsBeyond counts the rows with a name after row 1000, not read. False
// and *error when the file is no readable workbook, its row 1 does not name the three columns
// (saying which differs), or no row has a name (saying where the import looked).
bool ReadClientSheet(const QString& path, QList<ImportRow>* rows, QString* error = nullptr, int* rowsBeyond = nullptr);

// A phone as people write one: 7 to 20 digits with blanks, "-", brackets, "/" between two
// numbers and a leading "+"; not a date.
bool IsPhoneText(const QString& text);

// The reason a staged row is refused, or an empty text when it may be saved: no cell an Excel
// error value, a formula without its result or a number cell that lost digits beyond 15 (an ID
// number typed as a number); the trimmed name and phone must not be empty nor longer than their
// columns take; the phone a phone. The ID number is otherwise stored as read.
QString RefusalOfImportRow(const ImportRow& row);

struct ImportResult {
  QList<qlonglong> ids;  // the clients written, in row order
  QStringList refused;   // "第N条数据，reason", N counting the staged rows from 1
};

// Checks every staged row, then writes the accepted ones as clients (flag 2, id from NextId,
// registration date today, name, phone and ID number as read) in one transaction. Needs the
// data right (the refusal text as db::Error otherwise); every accepted row must pass the data
// module's AllowsClientRegistration first (the first refused one: db::Error naming it, nothing
// written); on a database failure nothing is written and db::Error says why. Clients already on
// file are not looked for.
ImportResult SaveImportedClients(DataModule& dm, const QList<ImportRow>& rows);

inline const QString kNoDataRight = QStringLiteral("你没数据操作权力，不能操作数据！");

}  // namespace clients
