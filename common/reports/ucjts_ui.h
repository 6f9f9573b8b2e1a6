#pragma once
// Late days of one house and client: the settled bills paid before or after the start of their
// rent period, with the day difference, their count and sum.
#include <QDialog>

#include "platform/db/db.h"

class DataModule;
class QLabel;
class QLineEdit;
class QTableView;
namespace db {
class TableModel;
}

class TfrmCjts : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCjts(DataModule& dm, QWidget* parent = nullptr);
  void BitBtn1Click();  // "分析数据"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DataModule& dm_;
  db::Query list_;
  db::TableModel* model_ = nullptr;
  QLineEdit* house_ = nullptr;
  QLineEdit* client_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* footer_ = nullptr;
  bool shown_ = false;
};
