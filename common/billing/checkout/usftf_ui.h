#pragma once
// The check-out of the handed-over house (CurHouseId, CurHouseCode, CurHouseBranch): the final
// readings dialog first, then the check-out record with its deductions, deposits and refund.
#include <QDialog>
#include <array>
#include <memory>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkout/checkout.h"
#include "platform/db/db.h"
#include "platform/report/printing.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tclass_ctr_form;
class TfrmFw;
namespace db {
class TableModel;
}

// "退房水电刻度录入": previous and final readings of the four meters; "确定" puts the usages and
// fees into the check-out hand-over state. It has no close box and ends only with "确定".
class TfrmTf_sub : public QDialog {
 public:
  explicit TfrmTf_sub(DataModule& dm, QWidget* parent = nullptr);
  void FormShow();
  void reject() override {}

  bool ready() const { return proposal_.ok; }
  const QString& problem() const { return proposal_.message; }

 private:
  void btnOkClick();

  DataModule& dm_;
  checkout::Proposal proposal_;
  std::array<QLineEdit*, 4> previous_{};
  std::array<QLineEdit*, 4> current_{};
  QLabel* lblHouse_;
  QLabel* lblLastDate_;
  QPushButton* btnOk;
};

// "退房处理": the check-out record of the handed-over house on the shared dataset cdsTf.
class TfrmSfTf : public QDialog {
 public:
  explicit TfrmSfTf(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmSfTf() override;
  // Runs the reading dialog and prepares the record; false (after telling why) when the house
  // cannot be checked out.
  bool FormShow();
  db::Query& record() { return *record_; }

 private:
  void amountExit(QLineEdit* edit, bool deposit);
  void showAmounts();
  void BitBtn7Click();
  void print();

  DataModule& dm_;
  db::Query ownRecord_;
  db::Query* record_;
  db::Query extraFees_;
  db::TableModel* extraModel_;
  bill::RowFields fields_;
  QLabel* lblBalance_;
  QLabel* lblRefund_;
  QLabel* lblExtraSums_;
  QComboBox* payWay_;  // sflx_type: the charge types by code
  QPushButton* BitBtn7;
  bool oneDeposit_ = false;  // lodgehome: the one deposit box 应退押金 (yj)
};

// The check-out sheet "Check-out.frf" over "select * from tf where id=..." (lodgehome's with
// its product line and the record's id as its number).
report::PrintJob CheckoutPrintJob(ProductKind product = ProductKind::Desk, const QString& recordId = QString());

// The check-out of the house under the house window's cursor: hand-over set, a vacant house refused.
void CheckoutSelectedHouse(DataModule& dm, TfrmFw& houses);
// Registers the check-out window under its form code.
void RegisterCheckoutForm(Tclass_ctr_form& dispatcher, DataModule& dm);
