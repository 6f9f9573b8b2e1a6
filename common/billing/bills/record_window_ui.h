#pragma once
// The frame of the fee record windows: a query group (date range, a code and a name matched
// anywhere, the hidden number of the ledger's drill-down) whose "查询显示" runs when the window
// is shown, a read-only grid with its pop-up menu, an input box over the current row, and the
// commands 新增, 编辑, 删除, 保存, 取消, 导出, the receipt and the review. Browsing and editing
// flip the enabled state of each part; edit and delete first ask the review lock. A window on it
// gives its list, its input box, its save, its delete and its receipt.
#include <QDialog>
#include <memory>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

class RecordWindow : public QDialog {
 public:
  ~RecordWindow() override;

  // The listed rows; the input box shows and edits the current one.
  db::Query records;

  void BitBtn22Click();           // "查询显示"
  virtual void btnAddClick() = 0; // "新增"
  void btnEditClick();            // "编辑"
  void btnSaveClick();            // "保存"
  void btnCancelClick();          // "取消"
  void btnDelClick();             // "删除"
  void btnExcelClick();           // "导出"
  virtual void PrintClick() = 0;  // the receipt of the current row
  void N2Click();                 // review
  void N5Click();                 // cancel the review

  QDateEdit* dtStart = nullptr;
  QDateEdit* dtEnd = nullptr;
  QLineEdit* edtCheck = nullptr;  // the code filter
  QLineEdit* Edit1 = nullptr;     // the name filter
  QLineEdit* edt_dh = nullptr;    // the drill-down's number (hidden)
  QTableView* grid = nullptr;

 protected:
  struct Frame {
    const char* objectName;
    QString title;
    QString codeCaption;  // the caption of edtCheck
    std::vector<db::TableModel::Column> columns;
    const char* printName;
    QString printCaption;
    QString reviewCaption, cancelReviewCaption;
    QString note;  // a line above the grid; empty for none
  };
  RecordWindow(DataModule& dm, QWidget* parent);
  // Lays the window out around the input box; browsing afterwards.
  void build(const Frame& frame, QWidget* box);

  // The list to open: the filters as the query group holds them.
  virtual QString listSql() const = 0;
  // Checks the dates before listing; a drill-down by number lists whatever the dates say.
  virtual bool listsByNumber() const = 0;
  // The input box shows the current row / takes what is typed into it before a save (false:
  // nothing is saved; the box has said why).
  virtual void loadBox() = 0;
  virtual bool commitBox() { return true; }
  // Saves the row being edited; empty when it was saved, else why not.
  virtual QString saveRow() = 0;
  // Deletes the current row (asked already); false with *message when it could not.
  virtual bool deleteRow(QString* message) = 0;
  // The edit the cursor goes to when editing starts.
  virtual QWidget* firstEdit() const = 0;
  // A line under the grid (sums, counts); empty hides it.
  virtual QString footerText() const { return {}; }

  // After a subclass inserted a row: the grid shows it and the window edits it.
  void startEditing();
  void SetEditMode(bool editing);
  // The grid, the footer and the input box read the rows again.
  void refresh();

  DataModule& dm_;

 private:
  void RowChanged();

  std::unique_ptr<db::TableModel> model_;
  QLabel* lblFooter_ = nullptr;
  QList<QWidget*> browsing_;
  QList<QWidget*> editing_;
  QWidget* box_ = nullptr;
};
