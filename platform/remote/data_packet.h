#pragma once
// A data packet: the rows of a remote dataset with named, typed columns, as they travel between
// an application server and its clients. Column names compare without regard to case.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
class Query;
}  // namespace db

namespace remote {

enum class FieldType { Text, Integer, Float, Boolean, Date, DateTime, Blob };

QString fieldTypeName(FieldType type);

struct Column {
  QString name;
  FieldType type = FieldType::Text;
};

class DataPacket {
 public:
  DataPacket() = default;
  explicit DataPacket(QList<Column> columns, const QString& tableName = QString());

  // The one table the rows came from, when the query read a single table; the server writes
  // inserted rows back into it.
  QString tableName() const { return table_; }
  void setTableName(const QString& table) { table_ = table; }

  const QList<Column>& columns() const { return columns_; }
  int columnCount() const { return int(columns_.size()); }
  // -1 when there is no such column.
  int columnIndex(const QString& name) const;
  bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
  void addColumn(const QString& name, FieldType type);

  int rowCount() const { return int(rows_.size()); }
  bool isEmpty() const { return rows_.isEmpty(); }

  // Raw value (null QVariant for NULL). A missing column or row throws remote::Error.
  QVariant value(int row, const QString& column) const;
  QVariant value(int row, int column) const;
  bool isNull(int row, const QString& column) const { return value(row, column).isNull(); }

  // The value read the way a dataset field reads it: as text (NULL gives "", yes/no
  // "True"/"False", dates "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss"), as yes/no (NULL gives
  // false) and as date and time (NULL gives an invalid QDateTime).
  QString text(int row, const QString& column) const;
  bool boolean(int row, const QString& column) const;
  QDateTime dateTime(int row, const QString& column) const;

  // Appends a row of NULLs and returns its index.
  int appendRow();
  // Appends a whole row; the values are converted to the column types.
  void appendRow(const QVariantList& values);
  // Sets one value, converted to the column's type; a missing column or a value that cannot
  // be read as that type throws remote::Error.
  void setValue(int row, const QString& column, const QVariant& value);

  QJsonObject toJson() const;
  // Reads a packet; false with *error when the JSON is not a well-formed packet.
  static bool fromJson(const QJsonObject& json, DataPacket* packet, QString* error);

  // Every row of an open dataset (the cursor does not move). Column types come from the
  // values; a column whose values are all NULL takes the declared type of `table`'s column
  // of that name when `table` is given, else text.
  static DataPacket fromQuery(const db::Query& query, const QString& table = QString());
  // Opens the Jet text on the connection and packs its rows; for a select of one table the
  // packet carries that table's name. Throws db::Error when the text fails.
  static DataPacket fromSql(db::Connection& connection, const QString& jetSql);
  // Appends row `row` to the target dataset (insert, the columns the target also has, post).
  void appendRowTo(int row, db::Query& target) const;

  bool operator==(const DataPacket& other) const;

 private:
  // Converts a value to a column type; false when it cannot be read as that type.
  static bool convert(const QVariant& in, FieldType type, QVariant* out);
  const Column& column(int index) const;

  QString table_;
  QList<Column> columns_;
  QList<QVariantList> rows_;
};

// The table of a select that reads exactly one table ("select * from cb where id=0" gives
// "cb"); empty for joins, several tables, sub-queries and statements that are no select.
QString singleTableOf(const QString& jetSql);

}  // namespace remote

Q_DECLARE_METATYPE(remote::DataPacket)
