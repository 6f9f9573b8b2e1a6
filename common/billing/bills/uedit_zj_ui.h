#pragma once
// Correction of a bill's rent period and utility period; the bill moves to the month of its
// rent period. Amounts are not recomputed.

#include "common/billing/bills/bill_fields_ui.h"

class DataModule;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Query;
}

class TfrmEdit_zj : public bill::BillCorrectionDialog {
 public:
  TfrmEdit_zj(DataModule& dm, db::Query& bills, QWidget* parent = nullptr);

 private:
  void FormShow();
  void btnOkClick();

  QLineEdit* edtRentStart;
  QLineEdit* edtRentEnd;
  QLineEdit* edtUseStart;
  QLineEdit* edtUseEnd;
  QLabel* lblUseStart;
  QLabel* lblUseEnd;
  QPushButton* btnOk;
  QPushButton* btnExit;
};
