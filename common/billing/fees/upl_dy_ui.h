#pragma once
// The two batch print windows: bills ("bill.frf") and payment notices ("bill2.frf") of the
// bills this window ticked, all into one report.
#include "common/billing/fees/upl_sf_ui.h"

class TfrmPl_dy : public TfrmPl_base {
 public:
  void BitBtn2Click() override;  // "确定打印"

 protected:
  TfrmPl_dy(DataModule& dm, bool notices, QWidget* parent);

 private:
  bool notices_;
};

class TfrmPl_dysfd : public TfrmPl_dy {
 public:
  explicit TfrmPl_dysfd(DataModule& dm, QWidget* parent = nullptr) : TfrmPl_dy(dm, false, parent) {
    setObjectName(QStringLiteral("frmPl_dysfd"));
  }
};

class TfrmPl_dytzd : public TfrmPl_dy {
 public:
  explicit TfrmPl_dytzd(DataModule& dm, QWidget* parent = nullptr) : TfrmPl_dy(dm, true, parent) {
    setObjectName(QStringLiteral("frmPl_dytzd"));
  }
};
