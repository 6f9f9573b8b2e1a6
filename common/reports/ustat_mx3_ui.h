#pragma once
// The year rent-status dashboard: the home page of the business interface. One line per house
// with the months of the chosen year in colour, and the operations on the selected house.
#include <QColor>
#include <QWidget>

#include "common/engine/app_state.h"
#include "common/reports/year_dashboard.h"
#include "platform/db/db.h"

class DataModule;
class QLabel;
class QMdiArea;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
namespace ui {
class CellColourDelegate;
}
namespace db {
class TableModel;
}

class TfrmStat_mx3 : public QWidget {
 public:
  // billDataset: the data module's bill dataset, on which the cashier dialog works.
  TfrmStat_mx3(DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher, db::Query& billDataset,
               QWidget* parent = nullptr);
  ~TfrmStat_mx3() override;

  QSpinBox* RzSpinEdit1;  // the year
  QLineEdit* edtCheck;    // house filter

  void BitBtn1Click();  // "分析数据"
  void ShowList(dash::ListFilter filter);
  // The operations on the selected line.
  void Booking();         // 订房登记
  void DepositOffset();   // 订金对冲
  void Checkin();         // 入住登记
  void TenantPays();      // 租户交钱
  void ExtraFee();        // 中途补交
  void Checkout();        // 退房处理
  void OtherIncome(bool expense);  // 其他收入 / 其他支出
  void PrintDeposit(bool receipt); // 打印押金单 / 入住收据单
  void LedgerOfHouse();   // 查看详细情况
  // Recomputes the selected line after an operation and keeps it selected.
  void RefreshHouseRow();

  db::Query& Bill() { return cdsBill; }
  QTableView* Grid() const { return grid_; }
  // Background of a cell by the colour rules (invalid: none).
  QColor CellColour(int row, const QString& field) const;
  bool Busy() const;

 private:
  QLabel* footer_ = nullptr;  // 房间数 and the sums
  dash::Options options() const;
  QString field(const char* name) const;
  bool selectHouse(const QString& code);
  void handOver(bool innerCode);
  void afterOperation();
  void reopen(const QString& keepHouse);

  DataModule& dm_;
  const Settings& settings_;
  Tclass_ctr_form& dispatcher_;
  db::Query& cdsCb_;
  db::Query cdsBill;
  db::TableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  ui::CellColourDelegate* painter_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton *btn_kf_, *btn_df_, *btn_qf_, *btn_ys_, *btn_ht_;
  QString listSql_;
};

// The business interface's home page: the dashboard, maximized in the main window's area and
// deleted when closed.
TfrmStat_mx3* ShowDashboardHome(QMdiArea* area, DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher,
                                db::Query& billDataset);
