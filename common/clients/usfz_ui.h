#pragma once
#include "common/clients/client_widgets_ui.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Query;
}

// The ID-card window "身份证自动读卡": "读身份证" reads a card through the ID-card reader and
// shows its data and photo; "保存信息" creates a client of it with the typed phone, employer,
// bank account and tenant type, and hands the new client over (CurClientId and the rest).
class Tfrm_sfz : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  // clients: the dataset the new client goes into (the data module's client dataset).
  Tfrm_sfz(DataModule& dm, db::Query& clients, QWidget* parent = nullptr);

  void FormShow() override;
  void RzBitBtn5Click();  // 读身份证
  void RzBitBtn1Click();  // 保存信息
  // One read: the card's labels and photo, nothing when no card answers.
  void ReadIdCard();
  void ClearCardDisplay();

 protected:
  void done(int result) override;

 private:
  DataModule& dm_;
  db::Query& clients_;
  QLabel *name_, *sex_, *nation_, *birth_, *address_, *idNumber_, *issuer_, *nativePlace_, *photo_;
  QLineEdit *phone_, *employer_, *bank_;
  QComboBox* tenantType_;
  bool portOpen_ = false;
};
