#pragma once
// Correction of an existing bill's readings and usages; its amounts stay as they are.
#include <array>

#include "common/billing/bills/bill_fields_ui.h"

class DataModule;
class QLineEdit;
class QPushButton;
namespace db {
class Query;
}

class TfrmEdit_sdkd : public bill::BillCorrectionDialog {
 public:
  // The bill is the current row of the dataset.
  TfrmEdit_sdkd(DataModule& dm, db::Query& bills, QWidget* parent = nullptr);

  QLineEdit* edit(const QString& field) const;

 private:
  void FormShow();
  void btnOkClick();

  QPushButton* btnOk;
};
