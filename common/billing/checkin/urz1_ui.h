#pragma once
// The tenancy records: search, correction, deletion, review lock and export of check-ins; the
// list of check-ins whose money finance has still to take, and the dialog that takes it.
#include <QDialog>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/houses/ubaseqry_ui.h"

class DataModule;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tclass_ctr_form;
class TenancyOthersGroup;
namespace clients {
class DatasetGrid;
}
namespace db {
class Query;
}

class TfrmRz1 : public QDialog {
 public:
  explicit TfrmRz1(DataModule& dm, QWidget* parent = nullptr);

  void BitBtn7Click();     // 查询显示
  void BitBtn3Click();     // 查询历史
  void btnRefreshClick();  // 全部数据
  void btnEditClick();     // 编辑
  void btnSaveClick();     // 保存
  void btnCancelClick();   // 取消
  void btnDelClick();      // 删除
  void btnExcelClick();    // 导出
  void N3Click();          // 数据审核
  void N5Click();          // 取消审核
  void SpeedButton1Click();  // 选: the client picker
  void totalsExit();       // charges and deposits left
  void receivedExit();     // amount received left

  QLineEdit* edtCheck = nullptr;  // house code searched
  QLineEdit* edt_dh = nullptr;    // document number (hidden), with OpenByDocNo

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void search(bool history);
  void openList(const QString& sql);
  void showRow();
  void setEditing(bool on);
  void updateFooter();
  QLineEdit* edit(QWidget* parent, const QString& field, bool readOnly = false);

  DataModule& dm_;
  db::Query& cds_;
  clients::DatasetGrid* grid_ = nullptr;
  bill::RowFields fields_;
  QGroupBox* editGroup_ = nullptr;
  QComboBox* cycle_ = nullptr;
  QComboBox* payWay_ = nullptr;
  QCheckBox* current_ = nullptr;
  QLineEdit* innerCode_ = nullptr;
  QLineEdit* clientName_ = nullptr;
  QLabel* footer_ = nullptr;
  TenancyOthersGroup* others_ = nullptr;  // lodgehome
  bool home_ = false;
  std::vector<QPushButton*> browseButtons_;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  bool shown_ = false;
};

// "入住财务收费列表": current check-ins with nothing received yet.
class TfrmQry_rz1 : public TfrmBase_Qry {
 public:
  explicit TfrmQry_rz1(DataModule& dm, QWidget* parent = nullptr);
  void FormShow() override;
  void btnRefreshClick();
  void ToolButton1Click();  // 入住财务收费
  db::Query& List() { return cdsBill; }
};

// "入住财务收费": the deferred payment of one check-in (the row is in edit state).
class TfrmRz_sf : public QDialog {
 public:
  TfrmRz_sf(DataModule& dm, db::Query& row, QWidget* parent = nullptr);
  void RzDBEdit7Exit();  // 财务实收金额 left
  void btnOkClick();
  void reject() override;

 private:
  DataModule& dm_;
  db::Query& row_;
  bill::RowFields fields_;
  QComboBox* payWay_ = nullptr;
};

// Registers the records window under its function code.
void RegisterCheckinRecordForms(Tclass_ctr_form& dispatcher, DataModule& dm);
