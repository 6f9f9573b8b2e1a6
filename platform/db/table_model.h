#pragma once
// A grid's view of a dataset: one row per record, one column per field. Editing a cell writes
// the value back through the dataset (edit, setValue, post).
#include <QAbstractTableModel>
#include <QStringList>

#include "platform/db/db.h"

namespace db {

class TableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TableModel(Query* query = nullptr, QObject* parent = nullptr);

  // Shows another dataset (or none).
  void setQuery(Query* query);
  Query* query() const { return query_; }
  // Call after the dataset was opened, reopened or changed outside the model.
  void refresh();
  // Column captions by field name (the field name is shown otherwise).
  void setCaption(const QString& field, const QString& caption);
  // Lets the grid change cells; read-only by default.
  void setEditable(bool editable) { editable_ = editable; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: the field's text (dates "yyyy-MM-dd"); EditRole: the value; CheckStateRole
  // for yes/no fields.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Moves the dataset to the row and posts the value; false (and the edit cancelled) when the
  // database refuses it, the message in lastError().
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QString lastError() const { return lastError_; }

 private:
  Query* query_ = nullptr;
  QHash<QString, QString> captions_;
  bool editable_ = false;
  QString lastError_;
};

}  // namespace db
