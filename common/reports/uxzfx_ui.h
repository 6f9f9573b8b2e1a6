#pragma once
// The vacancy windows: the day grid of one month (TfrmXzfx) and the vacant-area ratio per month
// as a line chart (Tfrm_xzmjfx), whose "闲置详细情况" opens the day grid.
#include <QDialog>

#include "platform/db/db.h"

class DataModule;
class QSpinBox;
class QLineEdit;
class QProgressBar;
class QTableView;
class QLabel;
class QValueAxis;
class QLineSeries;
namespace db {
class TableModel;
}

class TfrmXzfx : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXzfx(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();                // "分析显示"
  void ShowList(bool onlyVacant);  // "全部数据" / "有闲置房"

 private:
  DataModule& dm_;
  db::Query list_;
  db::TableModel* model_ = nullptr;
  QSpinBox *year_ = nullptr, *month_ = nullptr;
  QLineEdit* building_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* footer_ = nullptr;
};

class Tfrm_xzmjfx : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_xzmjfx(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();  // "分析显示"
  QLineSeries* series() const { return series_; }

 private:
  DataModule& dm_;
  QSpinBox *year_ = nullptr, *from_ = nullptr, *to_ = nullptr;
  QLineEdit* building_ = nullptr;
  QProgressBar* months_ = nullptr;
  QProgressBar* houses_ = nullptr;  // steps per house within a month
  QValueAxis* axis_ = nullptr;
  QLineSeries* series_ = nullptr;
};
