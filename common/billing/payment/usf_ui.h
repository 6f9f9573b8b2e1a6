#pragma once
// "租户交钱": the open bills, corrected with the totals recomputed on every charge edit, handed
// to the cashier, printed; the per-client sums of the second page.
#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "common/billing/payment/bill_list_ui.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"

class DataModule;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class Tclass_ctr_form;
namespace devices {
class CardReader;
}

class TfrmSf : public bill::BillListWindow {
 public:
  TfrmSf(DataModule& dm, db::Query& bills, QWidget* parent = nullptr);

  // The door-card reader of "刷卡查询" (the program's reader when none is set).
  void setCardReader(devices::CardReader* reader) { reader_ = reader; }

  void BitBtn5Click();     // 查询显示
  void btnRefreshClick();  // 全部数据
  void BitBtn15Click();    // 刷卡查询
  void btnEditClick();
  void btnSaveClick();
  void btnDelClick();
  void RzDBEdit34Exit(QLineEdit* edit);  // a charge edit left
  void RzDBComboBox1Exit();              // 收费类型 left
  // lodgehome's 租金有效期, 合同结束日期 or 新的每月租金 left: stored, then (but for the contract
  // end) the type change.
  void RenewalExit(QLineEdit* edit);
  void BitBtn7Click();                   // 收费
  void BitBtn6Click();                   // 单个计算滞纳金
  void BitBtn24Click();                  // 单个收费单
  void BitBtn12Click();                  // 单个收费单2
  void BitBtn16Click();                  // 修改收租时间段
  void btnExcelClick();
  void BitBtn13Click();
  void BitBtn14Click();  // 客户收费单

  QLineEdit* edtFh;  // 房号
  QLineEdit* edtBm;  // 内部编码
  QTabWidget* pages;
  QTableView* gridKh;
  QGroupBox* gbFind;    // 快速定位
  QComboBox* RzDBComboBox1;
  // lodgehome: 租金有效期 zjyxq, and 续租修改项目 with 合同结束日期 enddate and 新的每月租金 fwzj_new.
  QGroupBox* gbRenewal = nullptr;
  QLineEdit *edtZjyxq = nullptr, *edtEnddate = nullptr, *edtFwzjNew = nullptr;
  QLabel* lblZj;
  QLabel* lblHeader;
  QLabel* lblFooter;  // 记录数 and the sums of the listed bills
  QLabel* lblStep;     // the rent-step result, with scheduled rent increases only
  QPushButton* Image1;  // the help picture
  QPushButton *BitBtn5, *btnRefresh, *BitBtn15, *btnEdit, *btnSave, *btnCancel, *btnDel, *BitBtn7, *BitBtn6,
      *BitBtn24, *BitBtn12, *BitBtn20, *BitBtn10, *BitBtn16, *btnExcel, *BitBtn13, *BitBtn14;

 private:
  // Rent, paid-up-to date and total of the current bill after a type or renewal change; false
  // when refused (the message was shown).
  bool changePaymentType();
  void FormShow();
  void setEditing(bool editing) override;
  void loadRow() override;
  void listChanged() override;
  void chargeEditLeft(QLineEdit* edit) override;
  // lodgehome's renewal boxes: the column of each; whether the box holds other than the bill
  // shows; its date or amount into the bill (false, with the refusal shown and the cursor in the
  // box, when it holds no date or no amount); before a save, every box that was typed in.
  QString renewalColumn(QLineEdit* edit) const;
  bool renewalTyped(QLineEdit* edit) const;
  bool storeRenewal(QLineEdit* edit);
  bool takeTypedRenewal();
  bool refuseEmpty(const QString& message);
  bool checkRight();
  void printBill(const QString& templateName, const QString& selectionMemo);
  void loadBankAccounts();
  void pageChanged(int page);

  // Boxes that show a column of the current bill and are not typed in: lodgehome's meter
  // usages and days overdue.
  bill::ChargeEdits shownBoxes_;
  std::vector<db::TableModel::Column> footerSums_;
  std::vector<db::TableModel::Column> footerSumsKh_;  // of the page by client
  db::Query cdsStat_kh;
  db::TableModel modelKh_;
  devices::CardReader* reader_ = nullptr;
};

void RegisterPaymentForm(Tclass_ctr_form& dispatcher, DataModule& dm);

// Registers the payment window (28), the cashier, the paid bills (112) and the document pictures, and lets "结算租金水电及收费" of the house
// window open the payment window on the house's open bills.
void InstallPaymentWindows(Tclass_ctr_form& dispatcher, DataModule& dm);
// Lets "结算租金水电及收费" open the payment window (28) of the dispatcher on the house's open bills.
void InstallPaymentWindowOpener(Tclass_ctr_form& dispatcher, DataModule& dm);
