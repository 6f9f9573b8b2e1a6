#pragma once
// "财务收费": the cashier's dialog that closes the open bill on the current row of the bill
// dataset (in edit, its payment date set by the opener) with the amount paid.
#include <QDialog>

#include "platform/core/money.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace db {
class Query;
}

class TfrmSf_sub : public QDialog {
 public:
  TfrmSf_sub(DataModule& dm, db::Query& bills, QWidget* parent = nullptr);

  // The amount due when the dialog was shown.
  Money Due() const { return due_; }
  // The bill was closed by "确定".
  bool Paid() const { return paid_; }

  void RzDBEdit26Exit();
  void btnOkClick();
  void btnCancelClick();
  // Prints the closed bill ("bill3.frf").
  void Button1Click();

  QLineEdit* RzDBEdit26;  // 财务实收金额 ssje
  QLineEdit* edtCldate;   // 财务收费日期
  QLabel* lblYskye;       // 本次结余
  QComboBox* cbSflx;      // 收费方式
  QPlainTextEdit* memo;   // 收费备注
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* Button1;

 private:
  void FormShow();
  // The amount typed, read by AmountOfText (0 when empty); false when it is no number.
  bool typedAmount(Money* amount) const;

  DataModule& dm_;
  db::Query& bills_;
  Money due_;
  qlonglong billId_ = 0;
  bool paid_ = false;
};

// The cashier's dialog on the open bill `bills` stands on; the row goes into edit with today's
// payment date first. True when it was paid.
bool CollectBill(DataModule& dm, db::Query& bills);

// Registers the cashier under its window code, working on the data module's bill dataset.
class Tclass_ctr_form;
void RegisterCashierForm(Tclass_ctr_form& dispatcher, DataModule& dm);
