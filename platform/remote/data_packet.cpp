/*
 * Holds rows of typed cells in memory and carries them to and from JSON. Values that enter through
 * appendRow and setValue pass through convert, which brings them to the column's type or refuses
 * them; toJson and fromJson use cellToJson and cellFromJson, which know a single wire form per
 * type. Each row is kept as wide as the column list, and the readers index cells relying on that.
 * A separate part splits SQL text into tokens so that singleTableOf can name the table of a simple
 * select.
 */
#include "platform/remote/data_packet.h"

#include <QJsonArray>
#include <cmath>

#include "platform/remote/error.h"

namespace remote {

namespace {

// Indexed by the numeric value of FieldType, so the order must match the enum: "date" is entry 4
// and FieldType::Date is 4. The names also travel in the JSON, so renaming one makes packets
// written with the old name unreadable.
const char* const kTypeNames[] = {"text", "integer", "float", "boolean", "date", "datetime", "blob"};

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeText = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kDateTimeWire = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

bool typeFromName(const QString& name, FieldType* type) {
  for (int i = 0; i < int(std::size(kTypeNames)); ++i) {
    if (name == QLatin1String(kTypeNames[i])) {
      *type = FieldType(i);
      return true;
    }
  }
  return false;
}

// Tries the accepted formats in turn, each of which must match the whole text, and falls back to a
// bare date, which becomes the start of that day. "2024-03-05 08:30" fails the first four and is
// read by the last; text that fits none gives an invalid QDateTime.
QDateTime parseDateTime(const QString& text) {
  const QString t = text.trimmed();
  for (const QString& f : {kDateTimeWire, QStringLiteral("yyyy-MM-ddTHH:mm:ss"), kDateTimeText,
                           QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd hh:mm")}) {
    QDateTime dt = QDateTime::fromString(t, f);
    if (dt.isValid()) return dt;
  }
  QDate d = QDate::fromString(t, kDateFormat);
  return d.isValid() ? d.startOfDay() : QDateTime();
}

bool isTextLike(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// A JSON value of a row cell, by the column's type.
QJsonValue cellToJson(const QVariant& v, FieldType type) {
  if (v.isNull()) return QJsonValue::Null;
  switch (type) {
    case FieldType::Text: return v.toString();
    case FieldType::Integer: return QJsonValue(v.toLongLong());
    case FieldType::Float: return v.toDouble();
    case FieldType::Boolean: return v.toBool();
    case FieldType::Date: return v.toDate().toString(kDateFormat);
    case FieldType::DateTime: return v.toDateTime().toString(kDateTimeWire);
    case FieldType::Blob: return QString::fromLatin1(v.toByteArray().toBase64());
  }
  return QJsonValue::Null;
}

// Reverse of cellToJson, without leniency: a number sent as text or a date in another format gives
// false, and *out is then left as it was. JSON null is accepted for every type.
bool cellFromJson(const QJsonValue& j, FieldType type, QVariant* out) {
  if (j.isNull()) {
    *out = QVariant();
    return true;
  }
  switch (type) {
    case FieldType::Text:
      if (!j.isString()) return false;
      *out = j.toString();
      return true;
    case FieldType::Integer: {
      if (!j.isDouble()) return false;
      // JSON has one number type, so wholeness is checked on the value: 3.0 passes and 3.5 is
      // refused. The result is read with toInteger so that large whole numbers keep all their
      // digits.
      const double d = j.toDouble();
      if (d != std::floor(d)) return false;
      *out = QVariant(qlonglong(j.toInteger()));
      return true;
    }
    case FieldType::Float:
      if (!j.isDouble()) return false;
      *out = j.toDouble();
      return true;
    case FieldType::Boolean:
      if (!j.isBool()) return false;
      *out = j.toBool();
      return true;
    case FieldType::Date: {
      QDate d = QDate::fromString(j.toString(), kDateFormat);
      if (!j.isString() || !d.isValid()) return false;
      *out = d;
      return true;
    }
    case FieldType::DateTime: {
      QDateTime dt = QDateTime::fromString(j.toString(), kDateTimeWire);
      if (!j.isString() || !dt.isValid()) return false;
      *out = dt;
      return true;
    }
    case FieldType::Blob: {
      if (!j.isString()) return false;
      // Abort mode refuses the cell at the first invalid character; the default mode would skip
      // such characters and yield altered bytes.
      auto r = QByteArray::fromBase64Encoding(j.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!r) return false;
      *out = *r;
      return true;
    }
  }
  return false;
}

}  // namespace

QString fieldTypeName(FieldType type) { return QLatin1String(kTypeNames[int(type)]); }

DataPacket::DataPacket(QList<Column> columns, const QString& tableName)
    : table_(tableName), columns_(std::move(columns)) {}

int DataPacket::columnIndex(const QString& name) const {
  for (int i = 0; i < columns_.size(); ++i) {
    if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void DataPacket::addColumn(const QString& name, FieldType type) {
  if (hasColumn(name)) throw Error(Error::Kind::Data, QStringLiteral("数据包的字段重复：%1").arg(name));
  columns_.append({name, type});
  // Existing rows get a NULL for the new column, which keeps their width equal to the column
  // count; value() checks the index against columns_ only and then reads the row directly.
  for (QVariantList& r : rows_) r.append(QVariant());
}

const Column& DataPacket::column(int index) const {
  if (index < 0 || index >= columns_.size())
    throw Error(Error::Kind::Data, QStringLiteral("数据包没有第 %1 个字段").arg(index + 1));
  return columns_[index];
}

QVariant DataPacket::value(int row, int column) const {
  // Called just for its range check, which throws; this-> is needed because the parameter hides
  // the method of the same name.
  this->column(column);
  if (row < 0 || row >= rows_.size())
    throw Error(Error::Kind::Data, QStringLiteral("数据包没有第 %1 行").arg(row + 1));
  return rows_[row][column];
}

QVariant DataPacket::value(int row, const QString& column) const {
  const int c = columnIndex(column);
  if (c < 0) throw Error(Error::Kind::Data, QStringLiteral("数据包中没有字段：%1").arg(column));
  return value(row, c);
}

QString DataPacket::text(int row, const QString& column) const {
  const QVariant v = value(row, column);
  if (v.isNull()) return QString();
  switch (columns_[columnIndex(column)].type) {
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as 0.3.
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date: return v.toDate().toString(kDateFormat);
    case FieldType::DateTime: return v.toDateTime().toString(kDateTimeText);
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
  }
}

bool DataPacket::boolean(int row, const QString& column) const {
  const QVariant v = value(row, column);
  if (v.isNull()) return false;
  QVariant b;
  // Going through convert lets a text column serve as yes/no: "yes" or "-1" reads as true, and a
  // blank text becomes a null variant, which toBool turns into false.
  if (!convert(v, FieldType::Boolean, &b))
    throw Error(Error::Kind::Data, QStringLiteral("字段 %1 的值“%2”不是是/否值").arg(column, v.toString()));
  return b.toBool();
}

QDateTime DataPacket::dateTime(int row, const QString& column) const {
  const QVariant v = value(row, column);
  if (v.isNull()) return QDateTime();
  QVariant dt;
  if (!convert(v, FieldType::DateTime, &dt))
    throw Error(Error::Kind::Data, QStringLiteral("字段 %1 的值“%2”不是日期时间").arg(column, v.toString()));
  return dt.toDateTime();
}

int DataPacket::appendRow() {
  rows_.append(QVariantList(columns_.size()));
  return int(rows_.size()) - 1;
}

void DataPacket::appendRow(const QVariantList& values) {
  if (values.size() != columns_.size())
    throw Error(Error::Kind::Data,
                QStringLiteral("行有 %1 个值，数据包有 %2 个字段").arg(values.size()).arg(columns_.size()));
  // The row is completed aside and appended last, so a refused value leaves the packet unchanged.
  QVariantList row(columns_.size());
  for (int c = 0; c < columns_.size(); ++c) {
    if (!convert(values[c], columns_[c].type, &row[c]))
      throw Error(Error::Kind::Data, QStringLiteral("字段 %1 不能取值“%2”").arg(columns_[c].name, values[c].toString()));
  }
  rows_.append(row);
}

void DataPacket::setValue(int row, const QString& column, const QVariant& value) {
  const int c = columnIndex(column);
  if (c < 0) throw Error(Error::Kind::Data, QStringLiteral("数据包中没有字段：%1").arg(column));
  if (row < 0 || row >= rows_.size())
    throw Error(Error::Kind::Data, QStringLiteral("数据包没有第 %1 行").arg(row + 1));
  QVariant v;
  if (!convert(value, columns_[c].type, &v))
    throw Error(Error::Kind::Data, QStringLiteral("字段 %1 不能取值“%2”").arg(column, value.toString()));
  rows_[row][c] = v;
}

// Callers turn false into an error or a fallback. *out may already be set by then, as for an
// invalid QDateTime, so it must not be used after a false.
bool DataPacket::convert(const QVariant& in, FieldType type, QVariant* out) {
  if (in.isNull() || !in.isValid()) {
    *out = QVariant();
    return true;
  }
  const int id = in.metaType().id();
  const bool textIn = isTextLike(in);
  // The trimmed copy serves parsing and the blank test; text and blob columns take the untrimmed
  // value from in. " 42 " thus gives 42 in an integer column but keeps its spaces in a text
  // column.
  const QString s = textIn ? in.toString().trimmed() : QString();
  // An empty text is NULL in every column but a text column.
  if (textIn && s.isEmpty() && type != FieldType::Text && type != FieldType::Blob) {
    *out = QVariant();
    return true;
  }
  bool ok = true;
  switch (type) {
    case FieldType::Text:
      if (id == QMetaType::Bool) *out = in.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      else if (id == QMetaType::QDate) *out = in.toDate().toString(kDateFormat);
      else if (id == QMetaType::QDateTime) *out = in.toDateTime().toString(kDateTimeText);
      else if (id == QMetaType::Double) *out = QString::number(in.toDouble(), 'g', 15);
      else if (id == QMetaType::QByteArray) *out = QString::fromUtf8(in.toByteArray());
      else if (in.canConvert<QString>()) *out = in.toString();
      else return false;
      return true;
    case FieldType::Integer: {
      if (id == QMetaType::Bool) { *out = qlonglong(in.toBool() ? 1 : 0); return true; }
      if (textIn) {
        // Whole numbers are parsed directly first, since a double is exact only up to 2^53. The
        // detour through double accepts forms such as "12.0" or "1e3", giving 12 and 1000, while
        // "12.5" is refused.
        qlonglong n = s.toLongLong(&ok);
        if (!ok) {
          const double d = s.toDouble(&ok);
          if (!ok || d != std::floor(d)) return false;
          n = qlonglong(d);
        }
        *out = n;
        return true;
      }
      if (id == QMetaType::Double) {
        const double d = in.toDouble();
        if (d != std::floor(d)) return false;
        *out = qlonglong(d);
        return true;
      }
      const qlonglong n = in.toLongLong(&ok);
      if (!ok) return false;
      *out = n;
      return true;
    }
    case FieldType::Float: {
      if (id == QMetaType::Bool) { *out = in.toBool() ? 1.0 : 0.0; return true; }
      const double d = textIn ? s.toDouble(&ok) : in.toDouble(&ok);
      if (!ok) return false;
      *out = d;
      return true;
    }
    case FieldType::Boolean: {
      if (id == QMetaType::Bool) { *out = in.toBool(); return true; }
      if (textIn) {
        const QString l = s.toLower();
        // Only the listed words count, so the text "2" is refused although the number 2 is true
        // further down. "-1" is there because Jet stores yes as -1.
        if (l == u"true" || l == u"yes" || l == u"1" || l == u"-1") { *out = true; return true; }
        if (l == u"false" || l == u"no" || l == u"0") { *out = false; return true; }
        return false;
      }
      const double d = in.toDouble(&ok);
      if (!ok) return false;
      *out = d != 0;
      return true;
    }
    case FieldType::Date: {
      if (id == QMetaType::QDate) { *out = in.toDate(); return true; }
      if (id == QMetaType::QDateTime) { *out = in.toDateTime().date(); return true; }
      if (!textIn) return false;
      const QDateTime dt = parseDateTime(s);
      if (!dt.isValid()) return false;
      *out = dt.date();
      return true;
    }
    case FieldType::DateTime: {
      // An invalid QDateTime is not a null variant, so it gets past the first test and has to be
      // refused here.
      if (id == QMetaType::QDateTime) { *out = in.toDateTime(); return in.toDateTime().isValid(); }
      if (id == QMetaType::QDate) { *out = in.toDate().startOfDay(); return in.toDate().isValid(); }
      if (!textIn) return false;
      const QDateTime dt = parseDateTime(s);
      if (!dt.isValid()) return false;
      *out = dt;
      return true;
    }
    case FieldType::Blob:
      if (id == QMetaType::QByteArray) *out = in.toByteArray();
      else if (id == QMetaType::QString) *out = in.toString().toUtf8();
      else return false;
      return true;
  }
  return false;
}

// Rows are arrays in column order, with names and types given once:
// {"columns":[{"name":"id","type":"integer"}],"rows":[[1]]}. An empty table name is left out, and
// fromJson reads its absence as empty.
QJsonObject DataPacket::toJson() const {
  QJsonArray cols;
  for (const Column& c : columns_) {
    cols.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), fieldTypeName(c.type)}});
  }
  QJsonArray rows;
  for (const QVariantList& r : rows_) {
    QJsonArray row;
    for (int c = 0; c < columns_.size(); ++c) row.append(cellToJson(r[c], columns_[c].type));
    rows.append(row);
  }
  QJsonObject o{{QStringLiteral("columns"), cols}, {QStringLiteral("rows"), rows}};
  if (!table_.isEmpty()) o.insert(QStringLiteral("table"), table_);
  return o;
}

// Builds the packet in p and moves it out at the very end, so *packet is unchanged on false; error
// may be null. Types and row widths are checked here because later reads index the cells without
// testing them again.
bool DataPacket::fromJson(const QJsonObject& json, DataPacket* packet, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QJsonValue colsValue = json.value(QStringLiteral("columns"));
  const QJsonValue rowsValue = json.value(QStringLiteral("rows"));
  if (!colsValue.isArray() || !rowsValue.isArray()) return fail(QStringLiteral("数据包缺少字段表或行表"));
  DataPacket p;
  const QJsonValue table = json.value(QStringLiteral("table"));
  if (!table.isUndefined() && !table.isString()) return fail(QStringLiteral("数据包的表名不是文字"));
  p.table_ = table.toString();
  for (const QJsonValue& c : colsValue.toArray()) {
    const QJsonObject co = c.toObject();
    FieldType type;
    const QString name = co.value(QStringLiteral("name")).toString();
    if (!c.isObject() || name.isEmpty() || !typeFromName(co.value(QStringLiteral("type")).toString(), &type))
      return fail(QStringLiteral("数据包的字段说明不完整"));
    // The comparison ignores case, so "ID" and "id" collide; a lookup by name could reach only the
    // first of them.
    if (p.hasColumn(name)) return fail(QStringLiteral("数据包的字段重复：%1").arg(name));
    p.columns_.append({name, type});
  }
  for (const QJsonValue& r : rowsValue.toArray()) {
    const QJsonArray cells = r.toArray();
    if (!r.isArray() || cells.size() != p.columns_.size())
      return fail(QStringLiteral("数据包第 %1 行的值个数不对").arg(p.rows_.size() + 1));
    QVariantList row(p.columns_.size());
    for (int c = 0; c < p.columns_.size(); ++c) {
      if (!cellFromJson(cells[c], p.columns_[c].type, &row[c]))
        return fail(QStringLiteral("数据包第 %1 行字段 %2 的值不合类型")
                        .arg(p.rows_.size() + 1)
                        .arg(p.columns_[c].name));
    }
    p.rows_.append(row);
  }
  *packet = std::move(p);
  return true;
}

// Stricter than columnIndex: column names must agree in case too, and columns and rows must come
// in the same order.
bool DataPacket::operator==(const DataPacket& other) const {
  if (table_ != other.table_ || columns_.size() != other.columns_.size() || rows_ != other.rows_) return false;
  for (int i = 0; i < columns_.size(); ++i) {
    if (columns_[i].name != other.columns_[i].name || columns_[i].type != other.columns_[i].type) return false;
  }
  return true;
}

namespace {

// Words and punctuation of SQL text, enough to find the tables of a select; quoted texts and
// bracketed names are single tokens.
QStringList sqlTokens(const QString& sql) {
  QStringList out;
  int i = 0;
  const int n = int(sql.size());
  while (i < n) {
    const QChar ch = sql[i];
    if (ch.isSpace()) { ++i; continue; }
    if (ch == u'\'' || ch == u'"') {
      int j = i + 1;
      while (j < n) {
        if (sql[j] == ch) {
          // A doubled quote stands for one quote within the text and does not end it: 'it''s' is a
          // single token.
          if (j + 1 < n && sql[j + 1] == ch) { j += 2; continue; }
          break;
        }
        ++j;
      }
      out.append(sql.mid(i, j - i + 1));
      // For an unclosed quote j equals n, so the token takes the rest of the text and i passes n,
      // which ends the loop.
      i = j + 1;
      continue;
    }
    if (ch == u'[') {
      const int j = sql.indexOf(u']', i);
      const int end = j < 0 ? n : j + 1;
      out.append(sql.mid(i, end - i));
      i = end;
      continue;
    }
    if (ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'#') {
      // Dots belong to a word, so dbo.cb stays one token and can be returned whole as a table
      // name.
      int j = i;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'.' || sql[j] == u'#')) ++j;
      out.append(sql.mid(i, j - i));
      i = j;
      continue;
    }
    out.append(QString(ch));
    ++i;
  }
  return out;
}

// Quoted and bracketed tokens keep their delimiters, so 'from' or [from] is not taken for the
// keyword.
bool isWord(const QString& token, const char* word) { return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

}  // namespace

// Finds the first from outside parentheses, takes the token after it, then scans the rest of the
// table list for signs of a second table. "select * from cb where id=0" gives cb; "select * from
// cb, kh" gives an empty string.
QString singleTableOf(const QString& jetSql) {
  const QStringList t = sqlTokens(jetSql);
  if (t.isEmpty() || !isWord(t[0], "select")) return QString();
  // Parentheses are counted so that a from inside a sub-query of the select list is passed over; a
  // union ends the search at any depth.
  int depth = 0;
  int from = -1;
  for (int i = 0; i < t.size(); ++i) {
    if (t[i] == u"(") ++depth;
    else if (t[i] == u")") --depth;
    else if (isWord(t[i], "union")) return QString();
    else if (depth == 0 && from < 0 && isWord(t[i], "from")) from = i;
  }
  if (from < 0 || from + 1 >= t.size()) return QString();
  QString table = t[from + 1];
  if (table == u"(" || table.startsWith(u'\'') || table.startsWith(u'"')) return QString();
  if (table.startsWith(u'[')) table = table.mid(1, table.size() - 2);
  // Only the part up to where, group, order or having is searched, so the comma in "order by a, b"
  // does not count as a second table. An alias after the table is simply passed over.
  depth = 0;
  for (int i = from + 2; i < t.size(); ++i) {
    if (t[i] == u"(") ++depth;
    else if (t[i] == u")") --depth;
    else if (depth == 0 && (t[i] == u"," || isWord(t[i], "join"))) return QString();
    else if (depth == 0 && (isWord(t[i], "where") || isWord(t[i], "group") || isWord(t[i], "order") ||
                            isWord(t[i], "having")))
      break;
  }
  return table;
}

}  // namespace remote
