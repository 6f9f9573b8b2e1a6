/*
 * Presents the records of a Query to Qt views as a flat table and writes cell edits back through
 * it. The model keeps no rows of its own: counts, texts and flags are read from the query on
 * demand, so views must be told by a reset when its rows change elsewhere. With a column list,
 * fieldOf maps each view column to a query field by name; with an empty list the query's own
 * fields are the columns. Display text depends on per-field settings, all keyed by lower-case
 * field name: captions, money, day text and lookups.
 */
#include "platform/db/table_model.h"

#include <QDate>

namespace db {

// The set is built once, on the first call. The argument is lower-cased before the search, so a
// name added here must be lower case or it will never match.
bool isMoneyField(const QString& field) {
  static const QSet<QString> names = [] {
    QSet<QString> n;
    for (const char* f : {"fwzj", "fwzj_new", "zj", "bszj", "bszj_new", "ckzj", "yj", "sbyj", "yjfy", "ysje", "ssje",
                          "yskye", "up_yskye", "wsfy", "hj", "je", "je1", "czje", "xzje", "tfje", "znj", "wyj", "rsfy",
                          "lsfy", "ydfy", "mqfy", "dsf", "swf", "rsf", "lsf", "mqf", "qtf", "pcf", "cqgf", "otherfy",
                          "htze", "dqqf", "dqys", "bysf", "byws", "thfz", "pcj", "dz_oldzj", "dz_newzj"})
      n.insert(QString::fromLatin1(f));
    for (int i = 1; i <= 12; ++i) n.insert(QStringLiteral("zj%1").arg(i));
    for (int i = 1; i <= 6; ++i) {
      n.insert(QStringLiteral("field%1").arg(i));
      n.insert(QStringLiteral("dzzj%1").arg(i));
    }
    for (int i = 1; i <= 4; ++i) n.insert(QStringLiteral("yj%1").arg(i));
    for (int i = 1; i <= 3; ++i) n.insert(QStringLiteral("next_zj%1").arg(i));
    return n;
  }();
  return names.contains(field.toLower());
}

// Null gives an empty string, not "0.00", so a missing amount stays distinct from zero. The number
// 1234.5 gives "1234.50".
QString moneyText(const QVariant& value) {
  if (value.isNull()) return QString();
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
      return QString::number(value.toDouble(), 'f', 2);
    case QMetaType::QString: {
      // Amounts kept in columns that hold numbers or text, or read back as text.
      bool ok = false;
      // Surrounding blanks are ignored for the conversion, so " 12.5 " gives "12.50". Text that is
      // no number, such as "1,200" with its comma, comes back unchanged.
      const double d = value.toString().trimmed().toDouble(&ok);
      return ok ? QString::number(d, 'f', 2) : value.toString();
    }
    default:
      return displayText(value);
  }
}

TableModel::TableModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query) {}

TableModel::TableModel(Query* query, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {}

void TableModel::setQuery(Query* query) {
  beginResetModel();
  query_ = query;
  endResetModel();
}

// The empty reset makes attached views ask again for counts and cells; it does not run the query
// again.
void TableModel::refresh() {
  beginResetModel();
  endResetModel();
}

void TableModel::setColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

// Gives -1 for a listed column whose field the query lacks. data() relies on that to find lookup
// columns, and flags() and setData() to refuse edits there.
int TableModel::fieldOf(int column) const {
  if (!query_) return -1;
  if (columns_.empty()) return column;
  if (column < 0 || column >= int(columns_.size())) return -1;
  return query_->fieldIndex(columns_[size_t(column)].field);
}

bool TableModel::isCheckColumn(int column) const {
  return column >= 0 && column < int(columns_.size()) && columns_[size_t(column)].checkBox;
}

// Captions live in two places: headerData reads the column list when there is one, otherwise
// captions_. Only the header change is signalled, so views keep their selection and scroll
// position.
void TableModel::setCaption(const QString& field, const QString& caption) {
  captions_.insert(field.toLower(), caption);
  if (!columns_.empty()) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].field.compare(field, Qt::CaseInsensitive) != 0) continue;
      columns_[i].caption = caption;
      Q_EMIT headerDataChanged(Qt::Horizontal, int(i), int(i));
    }
    return;
  }
  if (query_) {
    const int col = query_->fieldIndex(field);
    if (col >= 0) Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
  }
}

void TableModel::setMoney(const QString& field, bool money) {
  beginResetModel();
  money_.insert(field.toLower(), money);
  endResetModel();
}

// A setting made by setMoney wins in both directions; the built-in name list decides only for
// fields without one.
bool TableModel::isMoney(const QString& field) const {
  const auto it = money_.constFind(field.toLower());
  return it != money_.constEnd() ? *it : isMoneyField(field);
}

void TableModel::setDayText(const QString& field) {
  beginResetModel();
  dayText_.insert(field.toLower());
  endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !query_ ? 0 : query_->recordCount();
}

int TableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !query_) return 0;
  return columns_.empty() ? query_->fieldCount() : int(columns_.size());
}

// Takes effect only for a listed column whose field is not in the query. The keys of values must
// be spelled as displayText writes the key field's value.
void TableModel::setLookup(const QString& field, const QString& keyField, QHash<QString, QString> values) {
  beginResetModel();
  lookups_.insert(field.toLower(), {keyField, std::move(values)});
  endResetModel();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  const int field = index.isValid() ? fieldOf(index.column()) : -1;
  // The column has no field behind it, so its text comes from the lookup, using the key field of
  // the same row.
  if (field < 0 && index.isValid() && query_ && index.column() < int(columns_.size()) && role == Qt::DisplayRole) {
    const auto lookup = lookups_.constFind(columns_[size_t(index.column())].field.toLower());
    if (lookup == lookups_.constEnd()) return QVariant();
    const int key = query_->fieldIndex(lookup->keyField);
    return key < 0 ? QVariant() : QVariant(lookup->values.value(displayText(query_->valueAt(index.row(), key))));
  }
  if (field < 0) return QVariant();
  const QVariant v = query_->valueAt(index.row(), field);
  if (isCheckColumn(index.column())) {
    if (role == Qt::CheckStateRole) return v.toBool() ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  switch (role) {
    case Qt::DisplayRole:
    {
      // A yes/no value is drawn as a tick box through CheckStateRole; text here would appear
      // beside the box.
      if (v.typeId() == QMetaType::Bool) return QVariant();
      const QString name = query_->fieldName(field);
      if (isMoney(name)) return moneyText(v);
      const QString text = displayText(v);
      if (dayText_.contains(name.toLower())) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        // Only a real date of exactly eight digits is rewritten: "20240305" shows as "2024-03-05",
        // while "20240230" stays as stored.
        if (text.size() == 8 && day.isValid()) return day.toString(QStringLiteral("yyyy-MM-dd"));
      }
      return text;
    }
    case Qt::EditRole:
      return v;
    case Qt::CheckStateRole:
      if (v.typeId() == QMetaType::Bool) return v.toBool() ? Qt::Checked : Qt::Unchecked;
      return QVariant();
    case Qt::TextAlignmentRole:
      if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || isMoney(query_->fieldName(field)))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant();
    default:
      return QVariant();
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !query_) return QVariant();
  if (orientation == Qt::Vertical) return section + 1;
  if (!columns_.empty())
    return section < int(columns_.size()) ? QVariant(columns_[size_t(section)].caption) : QVariant();
  const QString name = query_->fieldName(section);
  return captions_.value(name.toLower(), name);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!index.isValid()) return f;
  // Check columns can be ticked even when the model is not editable; setData makes the same
  // exception.
  if (isCheckColumn(index.column())) return f | Qt::ItemIsUserCheckable;
  const int field = fieldOf(index.column());
  if (!editable_ || field < 0) return f;
  if (query_->valueAt(index.row(), field).typeId() == QMetaType::Bool) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int field = index.isValid() ? fieldOf(index.column()) : -1;
  const bool tick = isCheckColumn(index.column()) && role == Qt::CheckStateRole;
  if (field < 0 || (!editable_ && !tick)) return false;
  QVariant v = value;
  // Views send a Qt::CheckState, where Checked is 2, so the comparison turns it into a plain bool;
  // a partial check (1) counts as false.
  if (role == Qt::CheckStateRole)
    v = value.toInt() == Qt::Checked;
  else if (role != Qt::EditRole)
    return false;
  try {
    // Moves the query's current record to the edited row, and it is not moved back afterwards. The
    // move must come first, since setValue names only a field.
    query_->moveTo(index.row());
    query_->setValue(query_->fieldName(field), v);
    query_->post();
  } catch (const Error& e) {
    // The message is kept because setData can report failure to the view only as false.
    lastError_ = e.message();
    query_->cancel();
    return false;
  }
  lastError_.clear();
  // Posting reads the whole row back (defaults, stored dates).
  Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

}  // namespace db
