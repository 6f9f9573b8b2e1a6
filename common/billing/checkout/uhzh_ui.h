#pragma once
// The main tenant of a let house: "修改租户资料" edits the current tenant's client record, and
// "请输入新的租户资料" registers a new client (with a photo or an ID-card read) and makes him the
// main tenant of the house's active stay. Neither touches the stay's money.
#include <QDialog>
#include <optional>

#include "common/billing/checkout/room_change.h"
#include "common/clients/client_widgets_ui.h"
#include "platform/db/db.h"

class DataModule;
class QLabel;
class QLineEdit;

// The group "客户资料输入框" bound to the current row of the clients dataset.
class TenantForm : public QDialog {
 public:
  TenantForm(DataModule& dm, db::Query& client, bool nameEditable, bool withPicture, QWidget* parent);
  void RzDBEdit3Exit();  // leaving the ID number

 protected:
  DataModule& dm_;
  db::Query& client_;
  clients::RowBinder binder_;
  QLineEdit* name_;
  QLineEdit* idNumber_;
  QLineEdit* picture_ = nullptr;
  QLabel* photo_ = nullptr;
  // Writes the boxes into the row; false after telling why.
  bool storeRow();
};

class TfrmHdh : public TenantForm {
 public:
  // client: the house's current main tenant, in edit state.
  TfrmHdh(DataModule& dm, db::Query& client, QWidget* parent = nullptr);
  void btnSaveClick();
};

class TfrmHzh : public TenantForm {
 public:
  // client: an empty select of clients; the form inserts the new row.
  TfrmHzh(DataModule& dm, db::Query& client, QWidget* parent = nullptr);
  QString HouseId;
  QString HouseCode;
  // The house's stay as FormShow read it: the save changes the tenant of that stay only.
  std::optional<tenancy::StayAsRead> StayRead;

  void FormShow();
  void btnSaveClick();
  void SpeedButton1Click();  // "拍照"
  void BitBtn4Click();       // "读身份证扫描卡"

 private:
  void ReadIdCardToClient();
};

// The commands of the house window on a let house.
void EditTenantOfHouse(DataModule& dm, const QString& houseCode);
void ChangeTenantOfHouse(DataModule& dm, const QString& houseId, const QString& houseCode);
