#pragma once
// The rent falling due in a year: the amounts per house and month and the month totals as a line.
#include <QDialog>

#include "platform/db/db.h"

class DataModule;
class QSpinBox;
class QProgressBar;
class QTableView;
class QLabel;
class QLineSeries;
class QValueAxis;
namespace db {
class TableModel;
}

class Tfrm_ysf : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_ysf(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();  // "查询分析"
  QLineSeries* series() const { return series_; }

 private:
  DataModule& dm_;
  db::Query list_;
  db::TableModel* model_ = nullptr;
  QSpinBox* year_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* footer_ = nullptr;
  QLineSeries* series_ = nullptr;
  QValueAxis* axis_ = nullptr;
};
