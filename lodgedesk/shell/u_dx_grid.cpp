/*
 * Shows the rows of a db::Query in a Qt view without copying them: row count, texts and ticks are
 * read from the dataset on request, and a tick is posted straight back. The model only refers to
 * the dataset, which must outlive it. After a reopening, views learn of the new rows through
 * reload.
 */
#include "lodgedesk/shell/u_dx_grid.h"

#include "platform/db/db.h"

DatasetGridModel::DatasetGridModel(db::Query& dataset, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns)) {}

void DatasetGridModel::reload() {
  beginResetModel();
  endResetModel();
}

int DatasetGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !dataset_.isOpen() ? 0 : dataset_.recordCount();
}

int DatasetGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !dataset_.isOpen()) return {};
  const Column& c = columns_[size_t(index.column())];
  // A field the dataset lacks gives blank cells instead of an error.
  const int field = dataset_.fieldIndex(c.field);
  if (field < 0) return {};
  const QVariant v = dataset_.valueAt(index.row(), field);
  if (c.checkBox) {
    if (role == Qt::CheckStateRole) return v.toBool() ? Qt::Checked : Qt::Unchecked;
    // The other roles stay empty, so no text stands beside the tick box.
    return {};
  }
  if (role == Qt::DisplayRole) return db::displayText(v);
  return {};
}

QVariant DatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
    return columns_[size_t(section)].caption;
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && columns_[size_t(index.column())].checkBox) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool DatasetGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !columns_[size_t(index.column())].checkBox) return false;
  // The edit goes through the dataset's current row, so ticking leaves the dataset positioned on
  // that row. Qt::Checked (2) writes true and Qt::Unchecked (0) writes false.
  dataset_.moveTo(index.row());
  dataset_.setValue(columns_[size_t(index.column())].field, value.toInt() == Qt::Checked);
  dataset_.post();
  Q_EMIT dataChanged(index, index, {role});
  return true;
}
