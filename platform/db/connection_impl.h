#pragma once
// Internals shared by the connection, the dataset and the translator.
#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/checkpointer.h"
#include "platform/db/db.h"

namespace db {

// How a column is presented and how values written to it are normalised.
enum class ColumnKind { Unknown, Text, Integer, Real, Bool, Date };

// Kind from a declared type such as "BOOLEAN NOT NULL ...", "DATETIME", "TEXT COLLATE NOCASE".
ColumnKind kindFromDeclType(const char* decl);

struct TableInfo {
  bool exists = false;
  QString name;                     // as the schema spells it
  std::vector<QString> columns;     // in table order
  std::vector<ColumnKind> kinds;
  QHash<QString, int> index;        // lower-case name -> position
  bool hasId = false;

  // Names as the schema spells them (lower case) are found without a lower-case copy.
  int find(const QString& column) const {
    const auto it = index.constFind(column);
    return it != index.constEnd() ? *it : index.value(column.toLower(), -1);
  }
};

// Names and kinds of the result columns of one statement, worked out on its first open.
struct ResultColumns {
  std::vector<QString> names;
  QHash<QString, int> index;  // lower-case name -> first column of that name
  std::vector<ColumnKind> kinds;
  // Names found in these columns, by where their text lives: a name a caller keeps (a literal, a
  // constant) is found again without hashing it by every dataset opened on the statement, also a
  // new one for each command. A hit holds its name, so the text it points to cannot change or be
  // freed while it is in the table. Made on the first look-up; used by the connection's thread.
  struct NameHit {
    QString name;
    int index = -1;
  };
  mutable std::unique_ptr<NameHit[]> hits;
  mutable int hitBits = 0;  // the table has 2^hitBits slots
};

// How a literal written as a parameter becomes its bound value.
enum class LiftedAs : quint8 {
  Number,         // the number itself
  Text,           // the text itself (a date literal in its stored form)
  NumberText,     // a number compared with text, as its text
  NegNumberText,  // the same, negated
  DateText,       // a text compared with a date, in the stored form
  WrittenDate,    // a text written into a date column: stored form, blank is NULL
};
struct Lifted {
  int lit;  // ordinal of the literal in the statement
  LiftedAs as;
};

// A prepared statement kept with what it was made for, so that running it again costs no look-up
// of its text; while it runs (busy), a second user of the same text prepares its own.
struct KeptStatement {
  KeptStatement() = default;
  KeptStatement(KeptStatement&& o) noexcept : stmt(std::exchange(o.stmt, nullptr)), busy(o.busy) {}
  KeptStatement& operator=(KeptStatement&& o) noexcept {
    std::swap(stmt, o.stmt);
    std::swap(busy, o.busy);
    return *this;
  }
  ~KeptStatement() {
    if (stmt) sqlite3_finalize(stmt);
  }
  sqlite3_stmt* stmt = nullptr;
  bool busy = false;
};

// What writing a dataset's rows back to its table needs, worked out on the first post and kept
// with the translation: datasets opened again on the same text reuse the statement texts.
struct WriteStatements {
  quint64 schema = 0;                               // the schema generation it was made for
  std::shared_ptr<const ResultColumns> columns;     // the result layout it was made for
  std::vector<int> tableColumn;                     // result column -> column of the table, or -1
  // The written row read back by rowid: its text, the result columns it reads and their kinds.
  QByteArray reread;
  KeptStatement rereadStatement;
  std::vector<int> rereadCols;
  std::vector<ColumnKind> rereadKinds;
  // Insert and update texts by the set of fields written, the most recently used last.
  struct Write {
    int how;                   // 0 insert, 1 update by id, 2 update by rowid
    std::vector<char> fields;  // per result column: written
    QByteArray sql;
    KeptStatement statement;
    // The written table columns read back alone (an update nothing else can have touched).
    QByteArray rereadSql;
    KeptStatement rereadStatement;
    std::vector<int> rereadCols;
    std::vector<ColumnKind> rereadKinds;
  };
  std::vector<Write> writes;
};

// The result of translating one Jet text.
struct Translation {
  ~Translation();
  mutable std::shared_ptr<const ResultColumns> columns;  // filled by the first open
  mutable std::shared_ptr<WriteStatements> writes;       // filled by the first post
  // The prepared statement of this text, kept while the translation is cached.
  mutable sqlite3_stmt* stmt = nullptr;
  mutable bool busy = false;
  // The bound translation whose values the kept statement holds (its serial): the same text run
  // again keeps them bound.
  mutable quint64 boundSerial = 0;
  QByteArray sql;                   // SQLite text, UTF-8
  bool isSelect = false;
  QString table;                    // the one table of a single-table select, else empty
  bool rowidColumn = false;         // the last result column is the hidden rowid
  std::vector<ColumnKind> itemKinds;  // kinds of the select items when no '*' is among them
  // ?1, ?2... of the text: which literal of the statement each one takes.
  std::vector<Lifted> params;
  // The literals the text depends on and their values: another statement of the same shape
  // may use this translation when its literals there hold the same values.
  std::vector<int> pinnedLits;
  QStringList pinnedValues;
};

// A parameter value as it is bound: worked out once when its text is first seen, so a text
// run again binds without converting anything.
struct BoundValue {
  enum class Kind : quint8 { Null, Integer, Real, Text } kind = Kind::Null;
  qint64 i = 0;
  double d = 0;
  QByteArray text;  // UTF-8
};
// A translation with the values for its parameters.
struct BoundTranslation {
  std::shared_ptr<const Translation> tr;
  std::vector<BoundValue> values;
  quint64 serial = 0;  // tells bound translations apart, also one made where another one was
};

// Looks tables up for the translator.
class SchemaSource {
 public:
  virtual ~SchemaSource() = default;
  virtual const TableInfo* table(const QString& name) = 0;
};

// Translates a Jet text; throws db::Error naming the text when it cannot. lift: literals become
// parameters where the translation does not depend on their values.
std::shared_ptr<const Translation> translateJet(const QString& jetSql, SchemaSource& schema, bool lift);
// The shape of a Jet text (its tokens with every literal left out) and the values of its
// literals in order; false when the text cannot be read (translating it reports why).
bool statementShape(const QString& jetSql, QString* key, QStringList* literals);
// The value a literal is bound as.
QVariant liftedValue(LiftedAs as, const QString& literal);

// Registers the SQL functions the translated text calls.
void registerFunctions(sqlite3* handle);

// A text with ? in place of its values, as its values are laid in: which lifted parameter of the
// translation takes which value, so that another set of values costs no tokenizer pass.
struct ParamText {
  std::shared_ptr<const Translation> tr;  // null: the translation depends on the values
  std::vector<BoundValue> fixed;          // per parameter of tr: a literal of the text itself
  std::vector<int> fromValue;             // per parameter of tr: the value it takes, or -1
  std::vector<quint8> kinds;              // per value: how it was pasted (valueKind())
};

struct Connection::Impl : SchemaSource {
  sqlite3* h = nullptr;
  QString file;
  // Translations with their bound values by text, and by shape for texts that differ only in
  // their literals.
  QHash<QString, std::shared_ptr<const BoundTranslation>> translations;
  quint64 boundSerials = 0;
  QHash<QString, std::vector<std::shared_ptr<const Translation>>> shapes;
  // Texts with ? by text.
  QHash<QString, std::shared_ptr<const ParamText>> paramTexts;
  // SQLite texts with their values written in, by Jet text (translated()).
  QHash<QString, QString> writtenTexts;
  QHash<QByteArray, sqlite3_stmt*> statements;
  QHash<QString, std::shared_ptr<TableInfo>> tables;
  int savepointDepth = 0;
  // An outer transaction opened with Transaction::Nested::Joined is open; a transaction inside it
  // was rolled back, so it must not be committed.
  bool joinNested = false;
  bool joinedRolledBack = false;
  // Counts the ends of transactions (commits and rollbacks, however they were asked for).
  quint64 transactionEnds = 0;
  // data_version as read in the write transaction before transactionEnds last moved (-1: none).
  qlonglong writeDataVersion = -1;
  quint64 writeDataVersionEnds = 0;
  // Counts forgetSchema() calls: what was worked out from an older schema is not used again.
  quint64 schemaGeneration = 0;
  QStringList upgradeNotes;
  // Copies the log back into a file on a thread of its own (not for a database in memory).
  std::unique_ptr<Checkpointer> checkpointer;

  ~Impl() override;
  const TableInfo* table(const QString& name) override;

  // The translation of a text: a text seen before costs one look-up. The result stays valid
  // while the caller holds it, whatever the cache does meanwhile.
  std::shared_ptr<const BoundTranslation> translate(const QString& jetSql);
  // The same for a text with a ? for each value: the values are bound, never pasted, once the
  // text has been seen. Throws db::Error when the ? and the values do not pair up.
  std::shared_ptr<const BoundTranslation> translate(const QString& jetSql, const QVariantList& values);
  // A prepared statement for the text, from the cache when there is one; the caller hands it
  // back with release() when done. Throws db::Error with the caller's text on failure.
  sqlite3_stmt* acquire(const QByteArray& sql, const QString& callerSql);
  void release(const QByteArray& sql, sqlite3_stmt* stmt);
  // The same for a statement kept by its user.
  sqlite3_stmt* acquire(KeptStatement& kept, const QByteArray& sql, const QString& callerSql);
  void release(KeptStatement& kept, const QByteArray& sql, sqlite3_stmt* stmt);
  // The same for a translated text, whose statement is kept with its translation; its
  // parameters are bound.
  sqlite3_stmt* acquire(const BoundTranslation& t, const QString& callerSql);
  void release(const Translation& t, sqlite3_stmt* stmt);
  // Drops every cached translation, statement and table description (after a schema change).
  void forgetSchema();
  [[noreturn]] void fail(const QString& callerSql) const;
  void run(const QByteArray& sql, const QString& callerSql);
  void run(const BoundTranslation& t, const QString& callerSql);
};

// Binds a value the way the layer stores it (bool 1/0, dates as stored text).
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

}  // namespace db

namespace db {
// A result column as the layer presents it (bool, QDate/QDateTime by kind).
QVariant readColumn(sqlite3_stmt* stmt, int index, ColumnKind kind);
// A value of the given storage class (SQLITE_INTEGER...) as the layer presents it.
QVariant presentValue(int type, qint64 i, double d, const char* text, int length, ColumnKind kind);
// The local date-time of a day and a time of day. Working out the local time is the costly part
// of reading a date-time, so the moments read lately are kept (per thread) and handed out again.
QDateTime localDateTime(const QDate& date, int hour, int minute, int second);
// The text of UTF-8 bytes. Short texts repeat (codes, names, months) and making a string is the
// costly part of reading them, so the short texts read lately are kept (per thread) and shared.
QString textOf(const char* bytes, qsizetype length);
}  // namespace db
