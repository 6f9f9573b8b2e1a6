#pragma once
// A grid's view of a dataset: one row per record, one column per field (or the chosen fields).
// Editing a cell writes the value back through the dataset (edit, setValue, post).
#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <vector>

#include "platform/db/db.h"

namespace db {

// True for the fields that hold an amount of money in every table and query that has them
// (rent, deposits, fees, amounts due and paid, balances). Fields whose name means a meter
// reading in one table and a fee in another (df) are not among them; a grid marks those itself.
bool isMoneyField(const QString& field);

// The grid text of a money value: two decimals ("283.00"), also for text that is a number;
// empty for NULL; other values as displayText shows them.
QString moneyText(const QVariant& value);

class TableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A chosen column: the field, its caption, and whether it is a tick box whose ticks are
  // written into the row at once (selection marks), also in an otherwise read-only grid.
  struct Column {
    QString field;
    QString caption;
    bool checkBox = false;
  };

  explicit TableModel(Query* query = nullptr, QObject* parent = nullptr);
  TableModel(Query* query, std::vector<Column> columns, QObject* parent = nullptr);

  // Shows another dataset (or none).
  void setQuery(Query* query);
  Query* query() const { return query_; }
  // Call after the dataset was opened, reopened or changed outside the model.
  void refresh();
  // Column captions by field name (the field name is shown otherwise); with chosen columns it
  // renames the chosen column of that field.
  void setCaption(const QString& field, const QString& caption);
  // Shows only these fields, in this order; an empty list shows every field.
  void setColumns(std::vector<Column> columns);
  // Lets the grid change cells; read-only by default.
  void setEditable(bool editable) { editable_ = editable; }
  // Marks a field as an amount of money (or not): its numbers show with two decimals, right
  // aligned. Fields that hold money in every table (isMoneyField) are marked from the start.
  void setMoney(const QString& field, bool money);
  bool isMoney(const QString& field) const;
  // Marks a field that holds a day as yyyymmdd text: the grid shows it as yyyy-MM-dd (the
  // value, and so sorting and filtering, stay the text).
  void setDayText(const QString& field);
  // A column (its field need not be in the dataset) that shows, for each row, the text found
  // under the value of the row's keyField: a client's bank account by the bill's kh_id.
  void setLookup(const QString& field, const QString& keyField, QHash<QString, QString> values);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: the field's text (dates "yyyy-MM-dd", money "283.00"); EditRole: the value; CheckStateRole
  // for yes/no fields.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Moves the dataset to the row and posts the value; false (and the edit cancelled) when the
  // database refuses it, the message in lastError().
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QString lastError() const { return lastError_; }

 private:
  // The dataset's field of a grid column; -1 when the dataset has no such field.
  int fieldOf(int column) const;
  bool isCheckColumn(int column) const;

  Query* query_ = nullptr;
  std::vector<Column> columns_;
  QHash<QString, QString> captions_;
  QHash<QString, bool> money_;  // lower-case field name -> marked by setMoney
  QSet<QString> dayText_;       // lower-case field names marked by setDayText
  struct Lookup {
    QString keyField;
    QHash<QString, QString> values;
  };
  QHash<QString, Lookup> lookups_;  // lower-case field name -> its look-up
  bool editable_ = false;
  QString lastError_;
};

}  // namespace db
