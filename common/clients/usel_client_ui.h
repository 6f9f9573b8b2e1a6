#pragma once
#include <QDialog>

#include "common/clients/client_widgets_ui.h"
#include "platform/db/db.h"

class DataModule;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The client picker "客户选择窗体": chooses an active client, or adds one on the spot and chooses
// it. The choice goes back through CurClientId, CurClientName, CurClientPhone and CurClientIdNo;
// an empty CurClientId after closing means nothing was chosen.
class TfrmSel_client : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  explicit TfrmSel_client(DataModule& dm, QWidget* parent = nullptr);

  void FormShow() override;
  void btnRefreshClick();  // 全部数据
  void BitBtn22Click();    // 查询显示
  void btnOkClick();       // 选择客户
  void btnAddClick();      // 新增
  void btnSaveClick();     // 保存并选择
  void btnCancelClick();   // 取消
  void RzDBEdit3Exit();    // leaving the quick add's ID number
  void Image1Click();      // help
  void ToggleQuickAddControls();
  // The quick-add panel (lodgedesk only).
  bool quickAddOffered() const;

 private:
  void openList(const QString& sql);

  DataModule& dm_;
  db::Query clients_;
  clients::DatasetGrid* grid_;
  clients::PinyinLookup* lookup_;
  clients::RowBinder binder_;
  QString newId_;
  QLineEdit* search_;
  QGroupBox* quickAdd_;
  QLineEdit *name_, *idNumber_, *nativePlace_, *birth_, *phone_;
  QComboBox* sex_;
  QPushButton *btnAdd_, *btnSave_, *btnCancel_, *btnOk_;
};
