#pragma once
// Batch approval of a period's money documents. The opener hands over its period in the
// properties "DateFrom" and "DateTo" before showing.
#include <QDialog>

class DataModule;
class QDateEdit;
class QProgressBar;
class Tclass_ctr_form;

class Tfrm_pljs : public QDialog {
 public:
  explicit Tfrm_pljs(DataModule& dm, QWidget* parent = nullptr);
  void btnOkClick();  // "确定"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DataModule& dm_;
  QDateEdit* dtFrom = nullptr;
  QDateEdit* dtTo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};

void RegisterBatchApprovalForm(Tclass_ctr_form& ctr, DataModule& dm);
