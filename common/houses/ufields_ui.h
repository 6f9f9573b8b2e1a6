#pragma once
// The column chooser "字段显示自定义": the operator ticks which columns of one grid view of a
// window are shown; the choice is kept per window, view and operator (table cxgrid_fields).
// TfrmFields serves a plain table view, TfrmFields_1 a banded view (known by its header).
#include <QDialog>
#include <memory>

#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QHeaderView;
class QLabel;
class QPushButton;
class QTableView;

class TfrmFieldsBase : public QDialog {
 public:
  // The owner window's name, set by the opener before showing.
  QString FormName;

  // Creating the operator's rows on first use and listing them; run when shown.
  void FormShow();
  // "重新获取字段": every column of the view, visible or not, listed again as shown.
  void BitBtn1Click();
  // "确定": keeps the pending tick and closes.
  void BitBtn19Click();

  db::Query& cdsCxgrid() { return cdsCxgrid_; }

 protected:
  TfrmFieldsBase(DataModule& dm, QWidget* parent);
  // The header of the target view's columns and the view's name.
  virtual QHeaderView* targetHeader() const = 0;
  virtual QString targetViewName() const = 0;
  void showEvent(QShowEvent* event) override;

 private:
  QStringList captions(bool visibleOnly) const;
  void listed();

  DataModule& dm_;
  db::Query cdsCxgrid_;
  db::TableModel model_;
  QTableView* grid_;
  QLabel* count_;
  bool shown_ = false;
};

class TfrmFields final : public TfrmFieldsBase {
 public:
  explicit TfrmFields(DataModule& dm, QWidget* parent = nullptr) : TfrmFieldsBase(dm, parent) {}
  QTableView* TargetView = nullptr;

 protected:
  QHeaderView* targetHeader() const override;
  QString targetViewName() const override;
};

class TfrmFields_1 final : public TfrmFieldsBase {
 public:
  explicit TfrmFields_1(DataModule& dm, QWidget* parent = nullptr) : TfrmFieldsBase(dm, parent) {}
  // The banded view: the header of its columns, named after the view.
  QHeaderView* TargetView = nullptr;

 protected:
  QHeaderView* targetHeader() const override { return TargetView; }
  QString targetViewName() const override;
};
