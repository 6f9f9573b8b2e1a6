#pragma once
#include <QDialog>
#include <memory>

#include "common/clients/client_widgets_ui.h"

class DataModule;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace db {
class Query;
}

// The client window "客户资料" (function 13): the active clients, found by name, ID number or the
// pinyin initials of the name; new, edit, save, cancel and delete; sex, birth date and native
// place filled from the ID number; the tenant's photo; the ID-card reader, the rental history.
class TfrmClient : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  explicit TfrmClient(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmClient() override;

  void FormShow() override;
  void BitBtn2Click();   // 全部数据
  void BitBtn22Click();  // 查询显示
  void menuAddClick();
  void menuEditClick();
  void menuDelClick();
  void btnSaveClick();
  void btnCancelClick();
  void RzDBEdit3Exit();     // leaving the ID number
  void SpeedButton1Click(); // 拍照
  void BitBtn4Click();      // 读身份证扫描卡
  void BitBtn5Click();      // 客户资料批量导入
  void BitBtn6Click();      // 流动人口申报
  void BitBtn7Click();      // 出租历史
  void Excel1Click();
  void ChooseColumns();  // 自定义显示字段
  void FillTenantTypes();
  bool CheckClientRequired();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class EditForm;
  void showCurrent();
  void applyHiddenColumns();
  void afterModeChange();
  void openList(const QString& sql);

  DataModule& dm_;
  db::Query& cds_;
  std::unique_ptr<EditForm> editForm_;
  clients::DatasetGrid* grid_;
  clients::PinyinLookup* lookup_;
  clients::RowBinder binder_;
  QLineEdit *searchName_, *searchIdNo_;
  QPushButton *btnAdd_, *btnEdit_, *btnDel_, *btnSave_, *btnCancel_;
  QGroupBox* inputBox_;
  QLineEdit *name_, *contact_, *idNumber_, *nativePlace_, *birth_, *bank_, *phone_, *registered_, *employer_,
      *picturePath_;
  QComboBox *sex_, *paymentWay_, *tenantType_;
  QPlainTextEdit* notes_;
  QLabel *photo_, *count_;
  QMenu* popup_;
};
