#pragma once
// The reading entry of a new bill: previous and current readings of the four meters, the
// "换表" box of a replaced meter and its typed usage. The row stays in the caller's insert state.
#include <QDialog>
#include <array>

#include "common/billing/bills/bill_fields_ui.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Settings;
namespace db {
class Query;
}

class Tfrm_kd : public QDialog {
 public:
  Tfrm_kd(db::Query& bills, const Settings& settings, QWidget* parent = nullptr);

  // The edits of a meter (0 hot water, 1 cold water, 2 electricity, 3 gas).
  QLineEdit* previousEdit(int meter) const { return previous_[meter]; }
  QLineEdit* readingEdit(int meter) const { return reading_[meter]; }
  QLineEdit* usageEdit(int meter) const { return usage_[meter]; }
  QCheckBox* replacedBox(int meter) const { return replaced_[meter]; }

 private:
  void FormShow();
  // Ticking "换表" shows the meter's usage edit and its caption; unticking hides them.
  void replacedClick(int meter);
  void btnOkClick();

  db::Query& bills_;
  bill::RowFields fields_;
  std::array<QLineEdit*, 4> previous_{};
  std::array<QLineEdit*, 4> reading_{};
  std::array<QLineEdit*, 4> usage_{};
  std::array<QLabel*, 4> readingLabel_{};
  std::array<QLabel*, 4> usageLabel_{};
  std::array<QCheckBox*, 4> replaced_{};
  QPushButton* btnOk;
};
