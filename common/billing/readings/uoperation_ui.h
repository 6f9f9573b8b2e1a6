#pragma once
// The monthly reading window: the open bills by house and by client, one reading of one house and
// month entered, saved, edited or deleted under the edit lock, the usage charts of the selected
// bill's house, the payment notices and the way to the batch reading.
#include <QDialog>
#include <QList>
#include <QPair>
#include <array>
#include <memory>
#include <optional>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/bills/stale_guard.h"

class DataModule;
class QChart;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class Tclass_ctr_form;
namespace db {
class Query;
class TableModel;
}  // namespace db

class TfrmOperation : public QDialog {
 public:
  TfrmOperation(DataModule& dm, Tclass_ctr_form* dispatcher = nullptr, QWidget* parent = nullptr);
  ~TfrmOperation() override;

  db::Query& bills() { return *bills_; }
  db::Query& perClient() { return *perClient_; }
  // The usage chart of a meter (0 hot water, 1 cold water, 2 electricity, 3 gas).
  QChart* chart(int meter) const { return charts_[meter]; }

  void btnAddClick();         // "新增抄表"
  // "选": pick the house; a typed room is picked at once when it names one let house.
  void SpeedButton5Click(const QString& typed = QString());
  void SpeedButton1Click();   // "重取前刻度"
  void PrepareReadingRow();
  void btnSaveClick();        // "保存"
  void btnCancelClick();      // "取消"
  void btnEditClick();        // "编辑"
  void btnDelClick();         // "删除"
  void BitBtn3Click();        // "抄表数据加锁"
  void BitBtn2Click();        // "查询显示"
  void btnRefreshClick();     // "全部数据"
  void CellClick();           // a cell of either grid: the usage charts
  void BitBtn1Click();        // "单个通知单"
  void BitBtn7Click();        // "客户通知单"
  void BitBtn21Click();       // "打印通知单"
  void BitBtn5Click();        // "修改收租时间段"

 private:
  void setEditing(bool editing);
  void houseTyped();
  void loadPerClient();
  void showRow();
  void fillCharts();
  void fillHouseCharts();  // lodgehome, after picking a house
  // Draws one meter's usage per month; nullptr leaves the chart empty.
  void drawChart(int meter, const QList<QPair<QString, double>>* usage);

  DataModule& dm_;
  Tclass_ctr_form* dispatcher_;
  std::unique_ptr<db::Query> bills_;
  std::unique_ptr<db::Query> perClient_;
  std::unique_ptr<db::Query> notice_;
  db::TableModel* billModel_ = nullptr;
  db::TableModel* clientModel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableView* grid_ = nullptr;
  QTableView* clientGrid_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QGroupBox* input_ = nullptr;
  QLineEdit* houseCode_ = nullptr;
  QLineEdit* cycle_ = nullptr;
  QLineEdit* contractStart_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
  QLineEdit* findCode_ = nullptr;
  QLineEdit* findInner_ = nullptr;
  std::array<QLineEdit*, 4> usage_{};
  std::array<QLabel*, 4> usageLabel_{};
  std::array<QCheckBox*, 4> replaced_{};
  std::array<QChart*, 4> charts_{};
  std::vector<QWidget*> browseControls_;
  std::vector<QWidget*> editControls_;
  bill::RowFields fields_;
  int flag_ = 0;  // 0 a new reading, 1 an edit
  // The previous readings the new row was last prepared with: its save is refused as stale when
  // another operator changed them meanwhile.
  std::optional<bill::PreparedReadings> prepared_;
  bool home_ = false;  // lodgehome: no lock, no per-tenant notice, its grid and charts
};

void RegisterOperationForm(Tclass_ctr_form& dispatcher, DataModule& dm);
