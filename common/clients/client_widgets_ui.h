#pragma once
// Pieces the client windows share: the list grid over a dataset, the pinyin lookup of names,
// the photo area, and the binding of edit boxes to the fields of the current row.
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <vector>

#include "platform/db/table_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QTableView;
class QWidget;

namespace clients {

// A window that runs FormShow() when it is shown the first time.
class ShownOnceDialog : public QDialog {
 public:
  using QDialog::QDialog;
  virtual void FormShow() = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool shown_ = false;
};

// A push button and an edit box with their object names; buttons do not take Enter.
QPushButton* NamedButton(const char* name, const QString& caption);
QLineEdit* NamedEdit(const char* name);
// A box of a date typed as yyyy-mm-dd, and the sex box ("", "男", "女") named "cbSex".
QLineEdit* DateEdit(const char* name);
QComboBox* SexBox();

// A read-only grid of a dataset with chosen columns; selecting a line moves the dataset to it.
class DatasetGrid : public QObject {
  Q_OBJECT
 public:
  DatasetGrid(QTableView* view, db::Query* query, std::vector<db::TableModel::Column> columns,
              QObject* parent = nullptr);
  // Call after the dataset was opened or changed: the grid shows it and selects its current row.
  void refresh();
  QTableView* view() const { return view_; }
  db::TableModel* model() const { return model_; }
  // Hides a column (the window's own hidden columns).
  void hideField(const QString& field);

 Q_SIGNALS:
  // The user moved to another line (the dataset is on it).
  void rowChosen();

 private:
  QTableView* view_;
  db::Query* query_;
  db::TableModel* model_;
  QStringList fields_;
};

// Shows values of a column through a lookup (an id shown by its code).
class LookupDelegate : public QStyledItemDelegate {
 public:
  LookupDelegate(QHash<QString, QString> names, QObject* parent) : QStyledItemDelegate(parent), names_(std::move(names)) {}
  QString displayText(const QVariant& value, const QLocale& locale) const override;

 private:
  QHash<QString, QString> names_;
};

// Codes by id of the rows of a query ("select id,code from ...").
QHash<QString, QString> CodesById(db::Connection& connection, const QString& sql);

// The incremental search by pinyin initials: every change of the box fills and shows the list;
// a double-click on a line takes that name and hides the list.
class PinyinLookup : public QObject {
 public:
  PinyinLookup(QLineEdit* box, QListWidget* list, QObject* parent);
  // The lookup of a window's search box, its list ("ResultList") floating below the box.
  static PinyinLookup* attach(QWidget* window, QLineEdit* box);
  void setSource(const QStringList& names) { source_ = names; }
  void hide();

 private:
  QLineEdit* box_;
  QListWidget* list_;
  QStringList source_;
};

// Loads a picture file into the label, scaled to fit; an empty path or an unreadable file leaves
// the label as it is. True when a picture was shown.
bool ShowPicture(QLabel* area, const QString& path);

// Edit boxes bound to fields of a dataset's current row: load() shows the row, store() writes
// the boxes back into the row being edited. Date boxes take "yyyy-mm-dd" or nothing.
class RowBinder {
 public:
  void text(const QString& field, QLineEdit* box);
  void date(const QString& field, QLineEdit* box);
  void choice(const QString& field, QComboBox* box);
  // A box whose lines carry ids (item data) and show codes.
  void idChoice(const QString& field, QComboBox* box);
  void memo(const QString& field, QPlainTextEdit* box);
  void tick(const QString& field, QCheckBox* box);

  // Shows the row's values; an empty or closed dataset empties the boxes.
  void load(const db::Query& row) const;
  // Writes the boxes into the row; false with a message naming the box when a date is not one.
  bool store(db::Query& row, QString* error) const;

 private:
  enum class Kind { Text, Date, Choice, IdChoice, Memo, Tick };
  struct Item {
    QString field;
    QWidget* box;
    Kind kind;
  };
  std::vector<Item> items_;
};

// Fills sex, birth date and native place boxes from a typed ID number; an invalid number
// changes nothing, and the native place only changes when the region table names it.
void ApplyIdNumber(const QString& number, QComboBox* sex, QLineEdit* birth, QLineEdit* nativePlace);

// Lines of a box from the first column of a query, the box cleared first.
void FillChoices(QComboBox* box, db::Connection& connection, const QString& sql, const QString& field);
// Lines showing the codes of a query's rows and carrying their ids, after an empty line.
void FillIdChoices(QComboBox* box, db::Connection& connection, const QString& sql);

}  // namespace clients
