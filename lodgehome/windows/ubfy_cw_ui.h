#pragma once
// "车位费用管理": the parking-fee records by date, space, tenant or receipt number; fees entered
// for a space from the parking-space picker, corrected, deleted, reviewed and printed.
#include "common/billing/bills/record_window_ui.h"

class QPushButton;
class Tclass_ctr_form;

class TfrmBfy_cw : public RecordWindow {
 public:
  explicit TfrmBfy_cw(DataModule& dm, QWidget* parent = nullptr);

  void btnAddClick() override;  // "新增"
  void PrintClick() override;   // "收费单"
  void SpeedButton1Click();     // "选": the space from the picker
  void RzDBEdit1Exit();         // 实收金额 left

  QLineEdit *edtSpace, *edtTenant, *edtDate, *edtHj, *edtMemo, *edtReviewer;
  QPushButton* SpeedButton1;

 protected:
  void showEvent(QShowEvent* event) override;
  QString listSql() const override;
  bool listsByNumber() const override;
  void loadBox() override;
  bool commitBox() override;
  QString saveRow() override;
  bool deleteRow(QString* message) override;
  QWidget* firstEdit() const override;
  QString footerText() const override;

 private:
  bool editing() const;
  QString badDate_;  // a fee date typed that is no date, refused by the save
};

// The parking-fee records under the ledger's drill-down code.
void RegisterParkingFeeForm(Tclass_ctr_form& ctr, DataModule& dm);
