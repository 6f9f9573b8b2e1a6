#pragma once
// "批量增加房屋信息": many houses of one building at once.
#include <QDialog>
#include <vector>

#include "common/houses/batch_houses.h"

class DataModule;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TfrmPlfh : public QDialog {
 public:
  explicit TfrmPlfh(DataModule& dm, QWidget* parent = nullptr);

  // "确定": creates the houses and closes when the batch was written.
  void BitBtn4Click();
  // What the window collected.
  houses::BatchHouseInput input() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct NumberBox {
    QString column;
    QString caption;
    QLineEdit* edit;
  };
  void fillBaseLists();  // buildings and house types
  void depositsLeft();

  DataModule& dm_;
  QComboBox* cmbBuilding_;
  QComboBox* cmbType_;
  QPlainTextEdit* memRooms_;
  QLineEdit* edtDepositTotal_;
  std::vector<NumberBox> numbers_;
  bool home_ = false;
  QLineEdit* edtOffice_ = nullptr;                          // lodgehome's 管理处
  std::vector<std::pair<QString, QComboBox*>> listing_;     // lodgehome's listing group
};

// Opens the batch creation modally.
void OpenBatchHouses(DataModule& dm, QWidget* parent);
