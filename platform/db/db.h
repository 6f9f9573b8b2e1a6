#pragma once
// The database layer: one SQLite file per installation, SQL text written in the Access/Jet
// dialect by the business code, translated once per shape of statement (texts that differ only
// in pasted values share one translation and one prepared statement) and run on SQLite.
//
// Values as the layer presents them: yes/no columns as bool, date columns as QDate/QDateTime
// (stored as sortable text "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss"), numbers as qlonglong or
// double, text as QString, NULL as a null QVariant.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/money.h"

struct sqlite3;

namespace db {

// A statement that failed: the message of the database and the SQL text as the caller wrote it.
class Error : public std::runtime_error {
 public:
  // code: the database's extended result code when the database raised it, else 0.
  Error(const QString& message, const QString& sql, int code = 0);
  QString message() const { return message_; }
  QString sql() const { return sql_; }
  int code() const { return code_; }
  // True when a row broke a unique index or key; column names the index's column when given
  // (the message of the database names the column as "table.column").
  bool isUniqueViolation(const QString& column = QString()) const;
  // True when another connection held the file locked for longer than the busy timeout.
  bool isBusy() const;
  // True when the data file itself is damaged (a page or its header cannot be read).
  bool isDamaged() const;

 private:
  QString message_;
  QString sql_;
  int code_ = 0;
};

// A command's row that another operator changed or deleted since the window read it: the command
// writes nothing and the operator is told to refresh.
class RowChanged : public Error {
 public:
  explicit RowChanged(const QString& sql = QString());
};
inline const QString kRowChangedMessage = QStringLiteral("该记录已被其他操作员修改，请刷新后再试!");

// Quotes a value for pasting into SQL text: 'O''Neil'. Every value pasted into SQL goes
// through this (or through isNumber() when pasted without quotes). A value holding a NUL
// character cannot be written as SQL text: db::Error says so.
QString quote(const QString& value);
// True for a plain decimal number ("12", "-3.5") that may be pasted into SQL unquoted.
bool isNumber(const QString& text);
// A value as a dataset field shows it as text: NULL "", dates "yyyy-MM-dd", date-times
// "yyyy-MM-dd hh:mm:ss", booleans "True"/"False", numbers without a trailing ".0".
QString displayText(const QVariant& value);

// Why a data file could not be opened.
enum class OpenProblem {
  None,
  Missing,  // no such file
  Damaged,  // not a database, or its pages cannot be read
  Foreign,  // a database, but not one of this program
  Newer,    // written by a newer version of this program
  Locked,   // another program held it locked for longer than the busy timeout
  ReadOnly, // the program may not write it: nothing could be saved
  Other,    // no access to the file or its folder, and the like
};

class Connection {
 public:
  // Opens an existing data file (WAL journal, busy timeout). On failure returns nullptr, sets
  // *error to a message that names the file and *problem to the kind of failure. A file that is
  // refused is left exactly as it was.
  static std::unique_ptr<Connection> open(const QString& file, QString* error = nullptr,
                                          OpenProblem* problem = nullptr);
  // Opens the file, creating a new database with the whole schema, the settings row and the
  // administrator when the file does not exist or is empty (a new installation).
  static std::unique_ptr<Connection> openOrCreate(const QString& file, QString* error = nullptr);
  // A fresh in-memory database with the whole schema (tests).
  static std::unique_ptr<Connection> createInMemory();
  // How long a statement waits for another operator's lock before failing (default 5 s);
  // applies to connections opened afterwards.
  static void setBusyTimeout(int milliseconds);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  QString fileName() const;
  sqlite3* handle() const;
  // What bringing the file up to this program's schema changed in the data (one line each);
  // empty when nothing was changed.
  QStringList upgradeNotes() const;

  // Runs one statement in the Jet dialect; throws db::Error on failure.
  void execute(const QString& jetSql);
  // Runs one statement; false (and *error) on failure, nothing thrown.
  bool tryExecute(const QString& jetSql, QString* error = nullptr);
  // The first column of the first row, or a null QVariant; throws db::Error on failure.
  QVariant scalar(const QString& jetSql);
  // Number of rows changed by the last insert, update or delete.
  int changes() const;
  // Rowid of the last insert.
  qlonglong lastInsertId() const;
  // True while a transaction is open.
  bool inTransaction() const;
  // The file's data_version, which moves whenever another connection commits to the file. Read
  // once in each write transaction: while this connection holds the write lock it cannot move.
  qlonglong dataVersion();
  // How many of this connection's commits wrote to the data file itself (not counting
  // transactions that wrote nothing or only temporary tables); -1 for an in-memory database.
  qlonglong fileCommits() const;

  // Statements in SQLite's own dialect with bound values (?1, ?2...), for the few places that
  // must not paste values (login and password checks) and for the layer itself.
  void executeNative(const QString& sql, const QVariantList& params = {});
  // The first column of the first row of a native statement with bound values, or null.
  QVariant scalarNative(const QString& sql, const QVariantList& params = {});
  // The SQLite text of a Jet text with its values written in (it runs with them bound as
  // parameters where they do not change the translation); throws db::Error when it cannot be
  // translated.
  QString translated(const QString& jetSql);

 private:
  Connection();
  // create: a new file (no schema check); acceptEmpty: an existing empty file gets the schema.
  static std::unique_ptr<Connection> openFile(const QString& file, bool create, bool acceptEmpty,
                                              QString* error, OpenProblem* problem);
  struct Impl;
  std::unique_ptr<Impl> d;
  friend class Query;
  friend class Transaction;
  friend class ReadSnapshot;
};

// Rolls back unless commit() was called before it goes out of scope. Opened inside another
// transaction it is a savepoint: rolled back, it undoes its own writes alone.
class Transaction {
 public:
  enum class Nested {
    Savepoint,  // transactions opened inside this one are savepoints
    // This whole transaction is one command that is kept whole or not at all: transactions opened
    // inside it write straight into it (no savepoint to keep), and once one of them is rolled back
    // this one cannot be committed: commit() rolls everything back and throws db::Error.
    Joined,
  };
  explicit Transaction(Connection& c, Nested nested = Nested::Savepoint);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& c_;
  bool done_ = false;
  bool nested_ = false;
  bool joined_ = false;  // inside a transaction opened with Nested::Joined
  bool joins_ = false;   // opened with Nested::Joined
};

// The reads of a piece of work seen as one state of the file, in one read transaction from
// construction to destruction: no write lock is taken, so other operators go on saving, and the
// reads do not each lock and unlock the file. Nothing may be written inside it. Inside a
// transaction it does nothing.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Connection& c);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Connection& c_;
  bool open_ = false;
};

// The dataset: SQL text opened on the connection, all rows held in memory, a cursor, fields
// by name (without regard to case), and edit/insert/post/cancel/delete written back to the
// one table of a single-table select by its key (the column "id" where the table has one,
// else the rowid).
class Query {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  explicit Query(Connection* connection = nullptr);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void setConnection(Connection* connection);
  Connection* connection() const;

  void setSql(const QString& jetSql);
  QString sql() const;

  // Opens the current text; on failure the dataset stays closed and db::Error is thrown.
  void open();
  void open(const QString& jetSql) { setSql(jetSql); open(); }
  // Opens a text with a ? for each value (numbers and text are bound, never pasted, so the same
  // text with other values is not read again; NULL and other kinds are pasted as literals).
  // reopen() uses the same values; setSql() drops them.
  void open(const QString& jetSql, const QVariantList& values);
  // Puts the rows held in the order an "order by" of these fields gives on this schema's columns
  // (NULL first, then numbers, then text compared without regard to ASCII case, as the columns'
  // NOCASE collation compares it, then blobs), equal rows in the order they were read, as SQLite
  // orders them; the cursor goes to the first row. A large result of wide rows sorts here at a
  // fraction of what SQLite's sorter costs, which copies every row whole. Open and not being
  // edited, else db::Error; a field not held throws db::Error naming it. reopen() reads the
  // statement's own order again.
  void sortRows(const QStringList& fields);
  // Runs the current text as a statement returning no rows; throws db::Error on failure.
  void execute();
  void close();
  // Opens again with the current text, keeping the cursor on the same row number when it can.
  void reopen();
  bool isOpen() const;
  State state() const;
  // The table a one-table select writes back to, as the statement names it; empty otherwise.
  QString tableName() const;

  int recordCount() const;
  bool isEmpty() const { return recordCount() == 0; }
  bool eof() const;
  bool bof() const;
  void first();
  void next();
  void prior();
  void last();
  // 0-based row number of the cursor; -1 when empty.
  int recNo() const;
  void moveTo(int row);
  // Moves to the first row whose field equals the value (text without regard to case);
  // false and the cursor unchanged when none does.
  bool locate(const QString& field, const QVariant& value);

  int fieldCount() const;
  QString fieldName(int index) const;
  QStringList fieldNames() const;
  // -1 when there is no such field.
  int fieldIndex(const QString& field) const;
  bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

  // Values of the current row; a missing field throws db::Error naming it.
  QVariant value(const QString& field) const;
  QVariant value(int index) const;
  // Value of any row without moving the cursor.
  QVariant valueAt(int row, int index) const;
  // The same as an amount, as asMoney reads it (0 outside the rows), without making a QVariant:
  // sums over thousands of rows stay cheap.
  Money moneyAt(int row, int index) const;
  // The sums over every row of the amounts of the fields at these indexes, each as moneyAt reads
  // it (an index that is no field sums to 0): a footer's sums over a year's rows without a call
  // for each cell.
  std::vector<Money> moneySums(const std::vector<int>& indexes) const;
  bool isNull(const QString& field) const;
  QString asString(const QString& field) const;      // NULL gives ""; dates "yyyy-MM-dd"
  qlonglong asInt(const QString& field) const;       // NULL or text that is no number gives 0
  double asFloat(const QString& field) const;        // NULL gives 0
  bool asBool(const QString& field) const;           // NULL gives false
  QDate asDate(const QString& field) const;          // NULL gives an invalid date
  QDateTime asDateTime(const QString& field) const;
  Money asMoney(const QString& field) const;         // NULL gives 0

  // Editing the current row (edit) or a new row (insert/append, placed at the end).
  void edit();
  void insert();
  void append() { insert(); }
  // Sets a field of the row being edited or inserted; starts edit() from Browse.
  void setValue(const QString& field, const QVariant& value);
  // Writes the row back with bound parameters; throws db::Error and keeps the edit on failure.
  void post();
  // Whether post() reads the written row back, so that it shows the table's defaults and dates as
  // stored (on by default). A command that drops its row after posting spares the read.
  void setReadBackOnPost(bool on);
  void cancel();
  // Deletes the current row from the table and the dataset.
  void remove();
  // Reads the current row again from its table and throws RowChanged when it is gone or any of
  // its columns differs from the row as it was read (or last posted); pending edits do not
  // count. Run inside the command's transaction, so what it checked is what the command writes.
  void requireUnchanged();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
  friend class TableModel;
};

}  // namespace db
