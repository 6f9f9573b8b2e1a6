#pragma once
// "房屋信息显示的顺序调整窗体": the display order by which every house list is sorted.
#include <QDialog>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QLabel;
class QTableView;
namespace db {
class TableModel;
}

class TfrmFwsx : public QDialog {
 public:
  explicit TfrmFwsx(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmFwsx() override;

  db::Query houses;
  void OpenHouseOrder();
  void SaveClick();   // "保存新序号"
  void ClearClick();  // "清除全部顺序序号"

 private:
  DataModule& dm_;
  std::unique_ptr<db::TableModel> model_;
  QTableView* grid_;
  QLabel* footer_;
};

void OpenHouseOrder(DataModule& dm, QWidget* parent);
