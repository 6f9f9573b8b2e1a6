#pragma once
// What the payment window and the paid-bill window share: the bill dataset shown in a grid, the
// current row's edit box with its charge edits, and browse and edit mode.
#include <QDialog>

#include "common/billing/bills/bill_fields_ui.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QGroupBox;
class QTableView;

namespace bill {

class BillListWindow : public QDialog {
 public:
  BillListWindow(DataModule& dm, db::Query& bills, QWidget* parent);
  // A pending edit is dropped.
  ~BillListWindow() override;

  // "取消": drops the edit of the row, back to browse mode.
  void btnCancelClick();

  QTableView* grid;
  QGroupBox* gbCharge;  // 收费信息框
  ChargeEdits chargeEdits;

 protected:
  // Shows the current row in the edit box.
  virtual void loadRow() = 0;
  virtual void setEditing(bool editing) = 0;
  // The list was read again or a row of it saved (footer sums follow).
  virtual void listChanged() {}
  // After a list query: the grid on the first row, the edit box on it.
  void afterListChange();
  // After a save: browse mode, the grid and the edit box read again.
  void backToBrowse();
  // A charge edit left in edit mode, stored into its column; false when nothing was stored.
  bool chargeLeft(QLineEdit* edit);
  // What a window does when a charge edit is left (store it, then recompute).
  virtual void chargeEditLeft(QLineEdit* edit) = 0;
  // Before a save: every charge edit whose amount (as AmountOfText reads it) is not the column's
  // is handled as if it had just been left, so that the save stores what the check read even when
  // the cursor never left the box. The caller has checked the boxes (CheckAmountBoxes).
  void takeTypedCharges();

  DataModule& dm_;
  db::Query& cdsCb;
  db::TableModel model_;
  bool editing_ = false;
};

}  // namespace bill
