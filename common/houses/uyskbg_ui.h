#pragma once
// "房屋信息强行变更": corrects by hand the money state of a let house and the payment type of
// its tenancy.
#include <QDialog>
#include <QHash>
#include <QStringList>

#include "common/houses/let_house_editor_ui.h"

class DataModule;
class QComboBox;
class QLineEdit;

class TfrmYskbg : public LetHouseEditor {
 public:
  explicit TfrmYskbg(DataModule& dm, QWidget* parent = nullptr);

  // Puts a house code into the 房号 field and lists the matching houses.
  void SetCode(const QString& code);
  void SaveClick() override;

 private:
  void pull() override;

  bool monthly_;
  // The active tenancy of each house id: tenant, start, payment type, settlement day, end.
  QHash<qlonglong, QStringList> stays_;
  QLineEdit *edtRoom_, *edtBalance_, *edtRentTo_, *edtCheckout_, *edtUtilTo_;
  QComboBox* cmbType_;
};

// Opens the forced change, with a house code in its 房号 field when given.
void OpenForcedChange(DataModule& dm, QWidget* parent, const QString& code = {});
