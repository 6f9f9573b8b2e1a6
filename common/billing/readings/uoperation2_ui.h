#pragma once
// The batch reading window: the houses due for reading in a month, the reading sheet written for
// the spreadsheet program and read back once filled in, and the bills made from it.
#include <QDialog>
#include <memory>

class DataModule;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
namespace db {
class Query;
class TableModel;
}  // namespace db

class TfrmOperation2 : public QDialog {
 public:
  TfrmOperation2(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmOperation2() override;

  db::Query& list() { return *list_; }

  void btnRefreshClick();  // "查询抄表数据"
  void btnExcelClick();    // "导出抄表单"
  void BitBtn1Click();     // "导入抄表单"
  void BitBtn2Click();     // "审核并计算费用"
  void btnDelClick();      // "单个删除"

 private:
  QString month() const;
  void showList();

  DataModule& dm_;
  std::unique_ptr<db::Query> list_;
  db::TableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* monthSpin_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool listed_ = false;  // a query or an import ran since the window opened
};

// Registers the window under its function code.
void RegisterOperation2Form(Tclass_ctr_form& dispatcher, DataModule& dm);
