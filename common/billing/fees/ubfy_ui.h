#pragma once
// The register of extra fees: list by date range, house and client (or by number when opened
// from the ledger), new fees, corrections, deletion, approval, export and the voucher.
#include "common/billing/bills/record_window_ui.h"

class BfyInputBox;

class TfrmBfy : public RecordWindow {
 public:
  explicit TfrmBfy(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmBfy() override;

  void btnAddClick() override;  // "新增": pick a let house, then the entry dialog
  void PrintClick() override;   // "普通收费单"

 protected:
  void showEvent(QShowEvent* event) override;
  QString listSql() const override;
  bool listsByNumber() const override;
  void loadBox() override;
  bool commitBox() override;
  QString saveRow() override;
  bool deleteRow(QString* message) override;
  QWidget* firstEdit() const override;

 private:
  BfyInputBox* box_ = nullptr;
};
