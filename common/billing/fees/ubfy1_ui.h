#pragma once
// Extra fee entry: the input box over one bfy row (shared with the register) and the entry
// dialog for one new fee of the handed-over house, which prints its voucher once saved.
#include <QDialog>
#include <QHash>
#include <QWidget>

#include "platform/db/db.h"

class DataModule;
class QComboBox;
class QLineEdit;
class QPushButton;

// The deposits, items, balances, amount received and details of a bfy row. recompute: leaving
// an amount applies the amounts rule (a new fee); otherwise corrections change no totals.
class BfyInputBox : public QWidget {
 public:
  BfyInputBox(DataModule& dm, db::Query& row, QWidget* parent = nullptr);
  void setRecompute(bool on) { recompute_ = on; }
  // Shows the row's values.
  void Load();
  // Takes what is typed into the row before saving: false (nothing taken, the box named and
  // holding the cursor) while an amount box holds no number.
  bool Commit();
  QLineEdit* edit(const QString& field) const { return edits_.value(field); }

 private:
  bool takeAmount(const QString& field);
  void itemLeft(const QString& field);
  void receivedLeft();

  DataModule& dm_;
  db::Query& row_;
  QHash<QString, QLineEdit*> edits_;
  QComboBox* sflx_ = nullptr;
  bool recompute_ = true;
};

class TfrmBfy1 : public QDialog {
 public:
  explicit TfrmBfy1(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmBfy1() override;
  db::Query cdsBill;
  void btnAddClick();   // a new row of the handed-over house
  void btnSaveClick();  // posts, prints the voucher, closes

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DataModule& dm_;
  BfyInputBox* box_ = nullptr;
};

// The voucher of a saved fee ("普通收费单"), through the shared preview.
void PrintExtraFeeVoucher(DataModule& dm, qlonglong id);
// The house window's "中途补交费用" on its current house row: right, let house, hand-over, the
// entry dialog, then the list again.
void OpenExtraFeeOfHouse(DataModule& dm, db::Query& houses);
// Registers the entry dialog and the register with the dispatcher.
class Tclass_ctr_form;
void RegisterExtraFeeWindows(Tclass_ctr_form& ctr, DataModule& dm);
// The same and lodgedesk's batch notice window, which its reading window opens.
void RegisterExtraFeeForms(Tclass_ctr_form& ctr, DataModule& dm);
