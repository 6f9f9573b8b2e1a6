#pragma once
// The booking window "订房登记": books the handed-over house (CurHouseId, CurHouseCode,
// CurHouseBranch) for a prospective tenant with a deposit.
#include <QDialog>

class DataModule;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class Tfrm_df : public QDialog {
 public:
  explicit Tfrm_df(DataModule& dm, QWidget* parent = nullptr);
  // The house label (预定房号); the opener sets it to the house code.
  QLabel* HouseLabel() const { return house_; }
  // "确定": stores the booking and closes the window when it was stored.
  void btnOkClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DataModule& dm_;
  QLabel* house_;
  QLineEdit* booker_;
  QLineEdit* phone_;
  QLineEdit* deposit_;
  QDateEdit* date_;
  QPlainTextEdit* memo_;
};
