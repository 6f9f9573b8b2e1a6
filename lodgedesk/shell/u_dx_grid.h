#pragma once
// A grid model over an open dataset: chosen columns with captions, and check-box columns whose
// ticks are written into the row at once (the selection marks of the SMS windows).
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace db {
class Query;
}

class DatasetGridModel : public QAbstractTableModel {
 public:
  struct Column {
    QString field, caption;
    bool checkBox = false;
  };
  DatasetGridModel(db::Query& dataset, std::vector<Column> columns, QObject* parent = nullptr);

  // Call after the dataset was opened again.
  void reload();
  db::Query& dataset() { return dataset_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  db::Query& dataset_;
  std::vector<Column> columns_;
};
