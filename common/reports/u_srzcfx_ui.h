#pragma once
// Money in and out on each day of a month: two lines and the day grid.
#include <QDialog>

#include "platform/db/db.h"

class DataModule;
class QSpinBox;
class QTableView;
class QLabel;
class QLineSeries;
class QValueAxis;
namespace db {
class TableModel;
}

class Tfrm_srzcfx : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_srzcfx(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();  // "查询分析"
  QLineSeries* income() const { return income_; }
  QLineSeries* expense() const { return expense_; }

 private:
  DataModule& dm_;
  db::Query list_;
  db::TableModel* model_ = nullptr;
  QSpinBox *year_ = nullptr, *month_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* footer_ = nullptr;
  QLineSeries *income_ = nullptr, *expense_ = nullptr;
  QValueAxis* axis_ = nullptr;
};
