#pragma once
// The check-in window: a new tenancy of the handed-over vacant house, its contract, first
// charges and deposits, saved as one command.
#include <QDialog>
#include <QGroupBox>
#include <array>
#include <functional>

#include "common/engine/dm_api.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkin/checkin.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmFw;
class Tclass_ctr_form;
namespace db {
class Query;
}

// lodgehome's group "其他租房客户" of a tenancy: the residents, the co-tenant slots they open,
// and the two parking spaces chosen through the program's picker. Shared by the check-in and
// its correction.
class TenancyOthersGroup : public QGroupBox {
 public:
  TenancyOthersGroup(DataModule& dm, QWidget* parent);
  // The program's parking-space picker (it hands the space over in CurSpaceId and CurSpaceCode).
  static void SetSpacePicker(std::function<void(DataModule&, QWidget*)> picker);
  void load(const db::Query& row);
  // Residents and co-tenants into the row (a slot beyond the residents or without a client: 0).
  void store(db::Query& row) const;
  // Slot 0 or 1 of the row takes the picked space; the other slot may not hold it already.
  void pickSpace(db::Query& row, int slot);
  void residentsChanged(int residents);
  // A co-tenant slot's "选": the client picker (it hands the client over in CurClientId).
  void pickCoTenant(int slot);
  // What a parking slot's "选" runs (the owner picks into its row).
  std::function<void(int slot)> onPick;
  // Puts the group's boxes and buttons into the window's Tab and Enter order between before
  // and after, as they stand on the screen.
  void placeInTabOrder(QWidget* before, QWidget* after);

 private:
  DataModule& dm_;
  class QSpinBox* residents_ = nullptr;
  std::array<QComboBox*, 5> coTenants_{};
  std::array<QPushButton*, 5> pickClients_{};
  std::array<QLabel*, 2> spaces_{};
  std::array<QPushButton*, 2> pickSpaces_{};
};

class TfrmRz : public QDialog {
 public:
  // Works on the data module's tenancy dataset; the house comes from CurHouseId.
  explicit TfrmRz(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmRz() override;

  void SpeedButton1Click();      // "选": the client picker
  void SpeedButton2Click();      // "读身份证扫描卡"
  void RzDBNumericEdit3Exit();   // start, end, settlement day, rent
  void RzDBComboBox1Exit();      // payment cycle
  void RzDBEdit4Exit();          // first rent and fees
  void RzDBEdit18Exit();         // deposits
  void RzDBEdit7Exit();          // amount received
  void RzDBEdit20Exit();         // readings, contract rent, reminder days
  void BitBtn2Click();           // "确定"
  void reject() override;

  // True when the last "确定" saved the tenancy.
  bool Saved() const { return saved_; }

  // lodgehome: the parking-space picker its program installs (it hands the space over in
  // CurSpaceId and CurSpaceCode); slot 0 or 1 of the tenancy takes the picked space.
  static void SetSpacePicker(std::function<void(DataModule&, QWidget*)> picker) {
    TenancyOthersGroup::SetSpacePicker(std::move(picker));
  }
  void PickSpace(int slot);
  void ResidentsChanged(int residents);  // "居住人数": the first residents - 1 co-tenant slots
 private:
  // The product's check-in rules (lodgehome: co-tenants, parking spaces, its fees).
  checkin::CheckinPolicy policy() const { return checkin::CheckinPolicy::forProduct(dm_.appState().Product); }
  QLineEdit* edit(const char* field, Qt::Alignment = Qt::AlignLeft);
  void addRow(class QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
              QLabel** label = nullptr);
  // Writes the controls into the row, runs a step on it and shows the row again.
  bool pull();
  void push();
  // Runs a recomputation of the dates and charges, then shows the row and any refusal; false
  // after a refusal.
  bool recompute(const std::function<QString()>& compute);
  void showRefusal(const QString& message);
  // Copies the client a picker handed over (CurClientId) into the row.
  void takePickedClient();

  DataModule& dm_;
  db::Query& row_;
  bill::RowFields fields_;
  QComboBox* cycle_ = nullptr;
  QComboBox* payWay_ = nullptr;
  QLabel* rentLabel_ = nullptr;
  TenancyOthersGroup* others_ = nullptr;
  int previousCode_ = 0;
  bool saved_ = false;
  // The settlement day and contract end last shown: one the clerk changed is his own from then on.
  QString shownSettleDay_;
  QDate shownEndDate_;
  QDate shownRentValidUntil_;
  checkin::TypedDates typed_;
};

// The payment-way drop-down (kinds 305 by code, the id as data) and its choice from a row.
QComboBox* NewPaymentWayBox(DataModule& dm, QWidget* parent);
void SelectPaymentWay(QComboBox* box, const db::Query& row);

// Opens the check-in of the house handed over in CurHouseId (after the opener checked that
// it is vacant); true when a tenancy was saved.
bool OpenCheckin(DataModule& dm, QWidget* parent = nullptr);
// "客户入住" of the house window on its selected house.
void AddCheckinCommands(TfrmFw& houses, DataModule& dm);
// Registers the check-in windows with the dispatcher.
void RegisterCheckinForms(Tclass_ctr_form& dispatcher, DataModule& dm);
