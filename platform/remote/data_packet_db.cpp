// Data packets to and from the rows of local datasets.
#include <sqlite3.h>

#include "platform/db/db.h"
#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"

namespace remote {

namespace {

// The declared type of each column of a table, upper-cased, by lower-cased column name.
QHash<QString, QString> declaredTypes(db::Connection* connection, const QString& table) {
  // Keys are lower-cased because fromQuery looks names up that way. An empty result covers a
  // missing connection, an unknown table and a failed prepare alike; the caller then falls back to
  // text.
  QHash<QString, QString> out;
  if (!connection || table.isEmpty()) return out;
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = "select name, type from pragma_table_info(?1)";
  if (sqlite3_prepare_v2(connection->handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) return out;
  const QByteArray name = table.toUtf8();
  sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // SQLite's pointer is good only until the next step, so the text is copied into a QString at
    // once.
    const auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))); };
    out.insert(text(0).toLower(), text(1).toUpper());
  }
  sqlite3_finalize(stmt);
  return out;
}

// The order of the tests matters: NUMERIC must be caught before NUM, which would make it a float.
// NUMERIC(10,2) gives text, DATETIME gives DateTime, and VARCHAR(20) or an empty declaration gives
// text.
FieldType typeOfDeclared(const QString& declared) {
  // NUMERIC columns hold numbers or codes: text keeps either.
  if (declared.startsWith(u"NUMERIC")) return FieldType::Text;
  if (declared.contains(u"BOOL")) return FieldType::Boolean;
  if (declared.contains(u"DATE") || declared.contains(u"TIME")) return FieldType::DateTime;
  if (declared.contains(u"INT")) return FieldType::Integer;
  if (declared.contains(u"REAL") || declared.contains(u"FLOA") || declared.contains(u"DOUB") ||
      declared.contains(u"NUM") || declared.contains(u"DEC") || declared.contains(u"MONEY") ||
      declared.contains(u"CURR"))
    return FieldType::Float;
  if (declared.contains(u"BLOB") || declared.contains(u"IMAGE")) return FieldType::Blob;
  return FieldType::Text;
}

FieldType typeOfValue(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Text;
  }
}

// The type that holds values of both types without loss; text when none does.
FieldType widen(FieldType a, FieldType b) {
  // Works as a running fold over a column: Integer then Float gives Float, a Boolean after that
  // gives Text, and Text stays Text whatever follows.
  if (a == b) return a;
  auto either = [&](FieldType x, FieldType y) { return (a == x && b == y) || (a == y && b == x); };
  if (either(FieldType::Integer, FieldType::Float)) return FieldType::Float;
  if (either(FieldType::Date, FieldType::DateTime)) return FieldType::DateTime;
  return FieldType::Text;
}

}  // namespace

// Two passes are needed, because a column's type is settled by all its values before a cell can be
// converted. With 1 and 2.5 in a column the type is Float, and the 1 is stored as 1.0.
DataPacket DataPacket::fromQuery(const db::Query& query, const QString& table) {
  const int columns = query.fieldCount();
  const int rows = query.recordCount();
  const QHash<QString, QString> declared = declaredTypes(query.connection(), table);
  DataPacket packet;
  packet.table_ = table;
  for (int c = 0; c < columns; ++c) {
    const QString name = query.fieldName(c);
    std::optional<FieldType> type;
    for (int r = 0; r < rows; ++r) {
      const QVariant v = query.valueAt(r, c);
      if (v.isNull()) continue;
      type = type ? widen(*type, typeOfValue(v)) : typeOfValue(v);
    }
    // Reached when there are no rows or the column holds just NULLs; a name without a declaration
    // looks up an empty string, which maps to text.
    if (!type) type = typeOfDeclared(declared.value(name.toLower()));
    packet.columns_.append({name, *type});
  }
  for (int r = 0; r < rows; ++r) {
    QVariantList row(columns);
    for (int c = 0; c < columns; ++c) {
      const QVariant v = query.valueAt(r, c);
      if (!convert(v, packet.columns_[c].type, &row[c])) row[c] = v.toString();
    }
    packet.rows_.append(row);
  }
  return packet;
}

DataPacket DataPacket::fromSql(db::Connection& connection, const QString& jetSql) {
  db::Query q(&connection);
  q.open(jetSql);
  return fromQuery(q, singleTableOf(jetSql));
}

void DataPacket::appendRowTo(int row, db::Query& target) const {
  // Checked before append(), so that a bad index does not start an insert in the target.
  if (row < 0 || row >= rows_.size())
    throw Error(Error::Kind::Data, QStringLiteral("数据包没有第 %1 行").arg(row + 1));
  target.append();
  try {
    for (int c = 0; c < columns_.size(); ++c) {
      if (target.hasField(columns_[c].name)) target.setValue(columns_[c].name, rows_[row][c]);
    }
    target.post();
  } catch (...) {
    // Takes back the insert begun above, then lets the caller see the error.
    target.cancel();
    throw;
  }
}

}  // namespace remote
