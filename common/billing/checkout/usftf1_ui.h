#pragma once
// "退房信息纠正": the stored check-out records, found by house code or opened by document number
// from the ledger, corrected, added, deleted, approved and printed again; and the dialog that
// corrects a record's readings without touching any amount.
#include <QDialog>

#include "common/billing/bills/bill_fields_ui.h"
#include "platform/db/db.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Tclass_ctr_form;
namespace db {
class TableModel;
}

class TfrmEdit_sdkd1 : public QDialog {
 public:
  TfrmEdit_sdkd1(DataModule& dm, db::Query& records, QWidget* parent = nullptr);

 private:
  void btnOkClick();

  DataModule& dm_;
  db::Query& records_;
  bill::RowFields fields_;
};

class TfrmSfTf1 : public QDialog {
 public:
  explicit TfrmSfTf1(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmSfTf1() override;

  void BitBtn5Click();     // "查询显示"
  void btnRefreshClick();  // "全部数据"
  void btnExcelClick();    // "导出", "数据导出"
  void btnAddClick();      // "新增"
  void btnEditClick();     // "编辑"
  void btnSaveClick();     // "保存"
  void btnCancelClick();   // "取消"
  void BitBtn1Click();     // "删除"
  void BitBtn20Click();    // "补打退房单"
  void BitBtn2Click();     // "修改水电刻度"
  void N3Click();          // "数据审核,只许本人操作"
  void N5Click();          // "取消审核,大家可修改数据"
  void SpeedButton5Click();  // "选"

  db::Query& records() { return *records_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void listChanged();
  void rowChanged();
  void setEditing(bool editing);
  void amountExit(QLineEdit* edit);
  bool hasRecord() const;

  DataModule& dm_;
  db::Query ownRecords_;
  db::Query* records_;
  db::TableModel* model_;
  QTableView* grid_;
  bill::RowFields fields_;
  QLineEdit* edtFind_;
  QLineEdit* edt_dh;
  QLabel* lblRefund_;
  QComboBox* cmbJzlx_;  // 收费类型, the 21 payment types
  QComboBox* cmbSflx_;  // 收费方式
  QLabel* lblCount_;
  QWidget* recordGroup_;
  QList<QWidget*> browseOnly_;
  QList<QWidget*> editOnly_;
  bool shown_ = false;
  bool home_ = false;
  int restoreCode_ = 0;
};

void RegisterCheckoutRecordsForm(Tclass_ctr_form& dispatcher, DataModule& dm);
