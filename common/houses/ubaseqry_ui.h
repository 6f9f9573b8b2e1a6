#pragma once
// The base of the browse and query windows: a date range, "导出数据" and "本期查询" on a tool
// bar, and one read-only grid over the window's query. Each descendant sets the query and its
// columns and binds "本期查询" to its own query handler; showing the window sets both dates to
// today and runs that query.
#include <QDialog>

#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableView;
class QToolBar;

class TfrmBase_Qry : public QDialog {
 public:
  explicit TfrmBase_Qry(DataModule& dm, QWidget* parent = nullptr);

  // Dates to today, then "本期查询". Runs once when the window is first shown; descendants that
  // do more on showing run it first.
  virtual void FormShow();
  // The grid to the spreadsheet program, with the operator's export right.
  void btnExcelClick();

  // The period as the date pickers hold it.
  QDate StartDate() const;
  QDate EndDate() const;

 protected:
  void showEvent(QShowEvent* event) override;

  DataModule& dm;
  QToolBar* toolBar;
  QPushButton* btnExcel;
  QPushButton* btnRefresh;  // no action here: each descendant connects its query
  QGroupBox* grpRange;      // "查询条件"
  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  QTableView* cxGrid;       // the grid's one table view
  db::Query cdsBill;
  db::TableModel dsBill;

 private:
  bool shown_ = false;
};
