#pragma once
// One page of a base-data editor: the kind's list over its dataset and its input box, built from
// the kind's table. Object names: "grid<code>", "box<code>", "edt<code>_<column>" for every
// input, "btnPick<code>" for the house pick, "lblCount<code>" for the footer.
#include <QHash>
#include <QWidget>
#include <functional>

#include "common/houses/baseinfo_pages.h"

class DataModule;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
namespace db {
class Query;
class TableModel;
}  // namespace db

class BaseinfoPage : public QWidget {
 public:
  BaseinfoPage(const RecordKind& kind, DataModule& dm, db::Query& dataset, QWidget* parent = nullptr);

  const RecordKind& kind() const { return kind_; }
  db::Query& dataset() { return dataset_; }
  QTableView* list() const { return list_; }
  QGroupBox* box() const { return box_; }
  QWidget* input(const QString& column) const { return inputs_.value(column); }
  QPushButton* pickButton() const { return pick_; }
  // Where a page adds its own boxes and buttons: above the list, and beside the input box.
  QVBoxLayout* topArea() const { return top_; }
  QVBoxLayout* sideArea() const { return side_; }

  // The list again after the dataset was opened or changed; the cursor's row selected.
  void refreshList();
  // The current row into the inputs, and the inputs into the row (edit or insert state).
  void load();
  void store();
  // Reads the lookup drop-downs' rows again.
  void fillLookups();

 private:
  QWidget* makeInput(const InputField& field);
  void rowChanged();

  const RecordKind& kind_;
  DataModule& dm_;
  db::Query& dataset_;
  db::TableModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  QGroupBox* box_ = nullptr;
  QLabel* footer_ = nullptr;
  QPushButton* pick_ = nullptr;
  QVBoxLayout* top_ = nullptr;
  QVBoxLayout* side_ = nullptr;
  QHash<QString, QWidget*> inputs_;
  bool loading_ = false;
};

// The house picker as the editors open it: it sets the house hand-over (CurHouseId empty when
// nothing was picked). The picker window unless another picker was set (tests).
void SetHousePicker(std::function<void()> picker);
void PickHouse(DataModule& dm);

// Enter moves the focus to the next control except in a memo; installed on a window.
void InstallEnterAsTab(QWidget* window);
