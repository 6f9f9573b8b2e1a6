#pragma once
// "收费数据纠正": paid bills, corrected, deleted (in lodgedesk with the paid-up-to date rolled
// back), reprinted, approved. lodgehome's finds a bill by its id and corrects as plain editing.
#include <QDialog>
#include <QHash>
#include <vector>

#include "common/billing/payment/bill_list_ui.h"
#include "common/billing/payment/payment.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QGroupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;

class TfrmSf1 : public bill::BillListWindow {
 public:
  TfrmSf1(DataModule& dm, db::Query& bills, QWidget* parent = nullptr);

  void BitBtn5Click();     // 查询显示
  void btnRefreshClick();  // 全部数据
  void btnEditClick();
  void btnSaveClick();
  void btnDelClick();
  void RzDBEdit32Exit(QLineEdit* edit);  // a charge edit left
  void RzDBEdit1Exit();                  // 财务实收金额 left
  void BitBtn1Click();                   // 修改水电刻度
  void BitBtn16Click();                  // 修改收租时间段
  void BitBtn24Click();                  // 补打收费单
  void N2Click();                        // 审核
  void N4Click();                        // 取消审核

  QLineEdit *edtFh, *edtBm, *edt_dh;
  QSpinBox *spYear, *spMonth;
  QLineEdit *edtSsje, *edtCldate, *edtZjyxq, *edtJzlx, *edtEnddate, *edtFwzjNew, *edtMemo, *edtHth;
  QComboBox* cmbSflx;  // 收费方式
  QLabel* lblFooter;   // 记录数
  QLabel* lblStep;     // the rent-step result, with scheduled rent increases only
  QPushButton *BitBtn5, *btnRefresh, *btnEdit, *btnSave, *btnCancel, *btnDel, *BitBtn1, *BitBtn16, *BitBtn24, *N2,
      *N4;

 private:
  void FormShow();
  void loadRow() override;
  void chargeEditLeft(QLineEdit* edit) override { RzDBEdit32Exit(edit); }
  void listChanged() override;
  QHash<qlonglong, QString> wayNames_;  // payment ways by id
  bill::PaidBillRules rules_;
  // lodgehome's further columns of the edit box: typed texts and whole numbers, and columns shown only.
  std::vector<std::pair<QLineEdit*, QString>> textEdits_, numberEdits_, shownEdits_;
  // Takes the edits into the row; false (with the message shown) on a mistyped date.
  bool storeRow();
  void setEditing(bool editing) override;
  // The tests of "编辑", "修改水电刻度", "修改收租时间段" and "删除": a row, the reading lock, the review lock.
  bool mayChange(const QString& emptyMessage);

};

void RegisterPaidBillsForm(Tclass_ctr_form& dispatcher, DataModule& dm);
