#pragma once
// Gross profit of each month of a year as a bar chart.
#include <QDialog>

class DataModule;
class QSpinBox;
class QProgressBar;
class QBarSet;
class QValueAxis;

class Tfrm_mlfx : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_mlfx(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();  // "查询分析"
  QBarSet* bars() const { return bars_; }  // one value per month 1..12

 private:
  DataModule& dm_;
  QSpinBox* year_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QBarSet* bars_ = nullptr;
  QValueAxis* axis_ = nullptr;
};
