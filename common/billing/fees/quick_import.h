#pragma once
// The quick import that fills a new installation from one workbook: buildings, houses, clients
// and their current tenancies. The sheet is staged row by row in the connection's work table
// drb, checked, and written one row at a time. No widgets: the window calls these and shows the
// messages.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataModule;
struct Settings;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace quickimport {

// Sheet rows are counted from 1; rows 1 and 2 hold the captions.
inline constexpr int kFirstDataRow = 3;
inline constexpr int kLastDataRow = 3000;
// The characters of a cell the reader keeps: more than any text column takes, so that a longer
// text is still refused as too long.
inline constexpr int kMaxCellText = 1000;

// What a column of the sheet holds.
enum class Kind { Text, Number, Day, Date };

struct Column {
  QString caption;  // the caption of the sheet and the grid
  QString field;    // the drb column
  Kind kind;
  QString hint;     // how to fill it in
  int maxLength = 0;  // the longest text a text column takes
};

// The 30 columns in sheet order; the fee and meter captions are the configured names.
QList<Column> SheetColumns(const Settings& settings);

// Bands over the columns: caption and number of columns.
struct Band {
  QString caption;
  int columns;
};
QList<Band> SheetBands();

// The payment types a row may name.
QStringList PaymentTypes();

// The drb rows one import or the template staged: ids first..last.
struct Staged {
  qlonglong first = 0;
  qlonglong last = -1;
  bool isEmpty() const { return last < first; }
  // "select * from drb where ..." over these rows in sheet order.
  QString sql() const;
};

// Progress of a long run: rows done of the total.
using Progress = std::function<void(int done, int total)>;

// The template command: empties drb and stages one sample row (building A栋, room 101, a sample
// tenant on a monthly rent settled on today's day, dates today).
Staged StageSampleRow(db::Connection& c);

// Writes the staged rows as a workbook to fill in: a band row and a caption row over the 30
// columns, the rows from row 3, a hint on every column, the payment types as a drop-down, ID
// numbers and phones kept as text, and a second sheet "填写说明" explaining each column. False
// and *error when it cannot be written.
bool WriteTemplate(db::Connection& c, const Settings& settings, const Staged& rows, const QString& path,
                   QString* error = nullptr);

struct ReadResult {
  Staged rows;
  int rowsBeyond = 0;  // rows after row 3000 with a building: not read, to be imported separately
};

// Reads the first worksheet of an .xlsx or .xls file, rows 3 to 3000, into drb: one row per
// sheet row whose trimmed first cell is not empty (other rows are skipped, not ended at); rows
// after row 3000 are only counted. A sheet whose caption row (row 2) is not the template's, or
// without any row to read, is refused with the column that differs or where it was looked for.
// Values are staged as the sheet has them, a date turned into "yyyy-mm-dd" when it is one; a
// value that does not fit its column is staged as its text and refused by the checks. False and
// *error when the file is no readable workbook or is refused (nothing staged then).
bool ReadSheet(db::Connection& c, const QString& path, ReadResult* result, QString* error = nullptr,
               const Progress& progress = {});

// The reason a staged row (current row of a select over drb) cannot be saved, or an empty text:
// no cell an Excel error value or a formula without its result; building and room given; texts
// within their column's length; amounts, area and prices finite numbers not below 0 (the balance
// may be), within what Money holds; dates real dates; a phone digits with the usual separators;
// for a let house
// a payment type of the list, a settlement day, a valid ID number when one is given and a
// contract that does not end before it starts; tenant details only with a tenant's name. The
// captions in the reasons are the configured ones.
QString RowProblem(const db::Query& row, const Settings& settings);

struct SaveResult {
  QStringList lines;   // "第N条数据，..." for every refused or partly skipped row
  int refused = 0;     // rows that wrote nothing because of a problem or a failure
  int buildings = 0;
  int houses = 0;
  int clients = 0;
  int checkins = 0;
};

// "审核并保存": checks each staged row (numbered from 1 in sheet order) and writes what it brings,
// each row in one transaction: its new building, its house (let or vacant), its client (a current
// client with the same name and ID number is taken instead of a new one) and its tenancy with a
// "Rzd" number and audit row, linking the client to the house as a check-in does. An existing
// house is not changed, but gets the row's tenancy when it has no current one. Every id comes
// from NextId. A refused row or a row whose writing fails is listed and the run goes on. Without
// the data right nothing is done and db::Error says so.
SaveResult SaveStaged(DataModule& dm, const Staged& rows, const Progress& progress = {});

inline const QString kNoDataRight = QStringLiteral("你没数据操作权力，不能操作数据！");

}  // namespace quickimport
