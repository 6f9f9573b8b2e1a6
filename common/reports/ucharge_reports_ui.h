#pragma once
// The daily charge report (money per office and day) and the monthly charge report (money per
// office and house in each month of a year), both drilling down into the charge ledger.
#include <QDialog>
#include <utility>
#include <vector>

#include "platform/db/db.h"

class DataModule;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
namespace db {
class TableModel;
}

class TfrmStat_mx1 : public QDialog {
 public:
  TfrmStat_mx1(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  void BitBtn1Click();  // 根据财务收费日期查询
  void BitBtn2Click();  // 根据应收日期查询 (lodgehome)
  void DetailClick();   // 查看明细
  db::Query& Bill() { return cdsBill; }
  QLabel* Footer() const { return footer_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void query(bool byPeriod);

  DataModule& dm_;
  Tclass_ctr_form& dispatcher_;
  db::Query cdsBill;
  db::TableModel* model_;
  QTableView* grid_;
  QLabel* footer_;
  std::vector<std::pair<QString, QString>> footerSums_;  // field, caption
  bool shown_ = false;
};

class TfrmStat_mx2 : public QDialog {
 public:
  TfrmStat_mx2(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
  QLineEdit* edtCheck;
  QSpinBox* year;
  void BitBtn1Click();  // 根据财务收费日期查询
  void BitBtn2Click();  // 根据应收日期查询 (lodgehome)
  void DetailClick();   // 查看明细
  db::Query& Bill() { return cdsBill; }
  QTableView* Grid() const { return grid_; }
  QLabel* Footer() const { return footer_; }

 private:
  void query(bool byDueDate);

  DataModule& dm_;
  Tclass_ctr_form& dispatcher_;
  db::Query cdsBill;
  db::TableModel* model_;
  QTableView* grid_;
  QProgressBar* progress_;
  QLabel* footer_;
};
