#pragma once
// The house overview "房屋综合情况": one line per house for a chosen year and month, queried by
// due date or by rent collected, with the operations on the selected house in a pop-up menu.
#include <QColor>
#include <QDialog>

#include "common/reports/house_overview.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
class BandStrip;
namespace ui {
class CellColourDelegate;
}
namespace db {
class TableModel;
}

class TfrmStat_mx3_1 : public QDialog {
 public:
  TfrmStat_mx3_1(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
  ~TfrmStat_mx3_1() override;

  QSpinBox* RzSpinEdit1;  // year
  QSpinBox* RzSpinEdit2;  // month
  QComboBox* edtCheck;    // building number

  void BitBtn1Click();  // 应收日期查询
  void BitBtn2Click();  // 收取租金查询
  void N1Click();       // 查看详细情况: the ledger of the house
  void N3Click();       // 查看抄表情况: the payment window on the house
  void N5Click();       // 查看房屋信息: the house window
  void N7Click();       // 结算租金水电: the quick settle
  void Excel1Click();
  void N10Click();      // 自定义显示字段

  db::Query& Bill() { return cdsBill; }
  QTableView* Grid() const { return grid_; }
  QColor CellColour(int row, const QString& field) const;
  QDate QueryDate() const { return queryDate_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void query(bool byRentCollected);
  QString field(const char* name) const;
  void setBandCaption();

  DataModule& dm_;
  Tclass_ctr_form& dispatcher_;
  db::Query cdsBill;
  db::TableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  ui::CellColourDelegate* painter_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* band_ = nullptr;
  BandStrip* bands_ = nullptr;  // 基础资料, 年度收租情况, 其他情况, 详细信息, 费用详细情况
  std::vector<db::TableModel::Column> footerSums_;
  QLabel* footer_ = nullptr;
  QDate queryDate_;
};
