#pragma once
// The register of extra fees: list by date range, house and client (or by document number when
// opened from the ledger), new fees, corrections, deletion, approval, export and the voucher.
#include <QDialog>
#include <memory>

#include "platform/db/db.h"
#include "platform/db/table_model.h"

class BfyInputBox;
class DataModule;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

class TfrmBfy : public QDialog {
 public:
  explicit TfrmBfy(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmBfy() override;
  db::Query cdsBill;

  void BitBtn22Click();  // "查询显示"
  void btnAddClick();    // "新增": pick a let house, then the entry dialog
  void btnEditClick();   // "编辑"
  void btnSaveClick();   // "保存"
  void btnCancelClick(); // "取消"
  void btnDelClick();    // "删除"
  void btnExcelClick();  // "导出"
  void BitBtn1Click();   // "普通收费单"
  void N2Click();        // 数据审核
  void N5Click();        // 取消审核

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetEditMode(bool editing);
  void RowChanged();

  DataModule& dm_;
  std::unique_ptr<db::TableModel> model_;
  QDateEdit* dtStart = nullptr;
  QDateEdit* dtEnd = nullptr;
  QLineEdit* edtCode = nullptr;
  QLineEdit* edtClient = nullptr;
  QLineEdit* edt_dh = nullptr;
  QTableView* grid = nullptr;
  BfyInputBox* box_ = nullptr;
  QList<QPushButton*> browseButtons_;
  QList<QPushButton*> editButtons_;
};
