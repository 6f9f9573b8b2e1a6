/*
 * Keeps report rows in memory as value lists in column order, and widens the table when a keyed
 * row brings a new field.
 */
#include "platform/report/row_source.h"

namespace report {

void MemoryRowSource::addRow(const QVariantHash& values) {
  QVariantList row(fields_.size());
  for (auto it = values.begin(); it != values.end(); ++it) {
    int i = fieldIndex(it.key());
    if (i < 0) {
      fields_.append(it.key());
      for (QVariantList& r : rows_) r.append(QVariant());
      row.append(QVariant());
      i = int(fields_.size()) - 1;
    }
    row[i] = it.value();
  }
  rows_.append(row);
}

int MemoryRowSource::fieldIndex(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// A list row may be shorter than fields_, so a missing cell reads as an invalid QVariant, as does
// fieldIndex()'s -1.
QVariant MemoryRowSource::value(int row, int field) const {
  if (row < 0 || row >= rows_.size() || field < 0) return {};
  const QVariantList& r = rows_[row];
  return field < r.size() ? r[field] : QVariant();
}

}  // namespace report
