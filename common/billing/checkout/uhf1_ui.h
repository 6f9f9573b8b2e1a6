#pragma once
// "平行换房处理": the handed-over let house's stay moves to a vacant house without settling.
#include <QDialog>
#include <array>

#include "common/billing/checkout/room_change.h"
#include "platform/db/db.h"

class DataModule;
class QLineEdit;
class QPushButton;
class TfrmFw;

class TfrmHf1 : public QDialog {
 public:
  explicit TfrmHf1(DataModule& dm, QWidget* parent = nullptr);
  // Reads the old stay; false (after telling why) when the house is not let.
  bool FormShow();
  void SpeedButton5Click();  // "选"
  void btnOkClick();         // "确定换房"

 private:
  DataModule& dm_;
  QString oldHouseId_;
  QString newHouseId_;
  tenancy::StayAsRead stayRead_;  // the old house's stay as FormShow read it
  QLineEdit* newCode_;
  std::array<QLineEdit*, 4> readings_{};
  QLineEdit* memo_;
};

// "换房" of the house window on its selected house.
void MoveSelectedTenancy(DataModule& dm, TfrmFw& houses);
