#pragma once
// "房屋信息强行变更": corrects by hand the money state of a let house and the payment type of
// its tenancy.
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace db {
class TableModel;
}

class TfrmYskbg : public QDialog {
 public:
  explicit TfrmYskbg(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmYskbg() override;

  db::Query houses;
  // Puts a house code into the 房号 field and lists the matching houses.
  void SetCode(const QString& code);
  void QueryShow();
  void ShowAll();
  void EditClick();
  void SaveClick();
  void CancelClick();

 private:
  void reopen(const QString& sql);
  void pull();
  void toggleEditMode();

  DataModule& dm_;
  bool monthly_;
  // The active tenancy of each house id: tenant, start, payment type, settlement day, end.
  QHash<qlonglong, QStringList> stays_;
  std::unique_ptr<db::TableModel> model_;
  QTableView* grid_;
  QLabel* footer_;
  QWidget* search_;
  QLineEdit *edtCode_, *edtInner_;
  QGroupBox* panel_;
  QLineEdit *edtRoom_, *edtBalance_, *edtRentTo_, *edtCheckout_, *edtUtilTo_;
  QComboBox* cmbType_;
  QPushButton *edit_, *save_, *cancel_;
};

// Opens the forced change, with a house code in its 房号 field when given.
void OpenForcedChange(DataModule& dm, QWidget* parent, const QString& code = {});
