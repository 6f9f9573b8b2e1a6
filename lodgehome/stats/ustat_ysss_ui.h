#pragma once
// lodgehome's 每月实收未收统计 (four pages: received and open money of a month, in sum and in
// detail) and its monthly rent and utility roll 收费统计表 (code 116).
#include <QDialog>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "common/houses/ubaseqry_ui.h"
#include "platform/db/db.h"

class DataModule;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class Tclass_ctr_form;
namespace db {
class TableModel;
}

class TfrmStat_ysss : public QDialog {
 public:
  explicit TfrmStat_ysss(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmStat_ysss() override;

  struct Page {
    QSpinBox* year = nullptr;
    QSpinBox* month = nullptr;
    QPushButton* query = nullptr;  // 查询显示
    QTableView* grid = nullptr;
    QLabel* footer = nullptr;
    std::unique_ptr<db::Query> data;
    db::TableModel* model = nullptr;
  };
  QTabWidget* PageControl1;
  Page& page(int index) { return pages_[index]; }
  // Runs the query of a page; false (after saying what failed) when its rebuild failed.
  bool Query(int index);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  DataModule& dm_;
  std::array<Page, 4> pages_;
  bool shown_ = false;
};

class TfrmQry_sd1 : public TfrmBase_Qry {
 public:
  explicit TfrmQry_sd1(DataModule& dm, QWidget* parent = nullptr);
  QSpinBox* RzSpinEdit1;  // 统计月份: year
  QSpinBox* RzSpinEdit2;  // month
  QPushButton* btnQuery;  // 查询显示
  QProgressBar* ProgressBar1;
  QLabel* Footer;
  // Builds the roll of the chosen month and shows it.
  void btnQueryClick();
  // The row colour the grid draws for a line (invalid: the grid's own).
  QColor RowColour(int row) const;
  db::Query& Roll() { return cdsBill; }
  QTableView* Grid() const { return cxGrid; }

  // Sets the current month; runs no query.
  void FormShow() override;

 private:
  // The grid's columns with the configured captions, and the footer's sums.
  void setColumns();
  std::vector<std::pair<QString, QString>> sums_;  // footer: field, caption
};

// Registers 收费统计表 (116) on lodgehome's dispatcher.
void RegisterHomeStatForms(Tclass_ctr_form& dispatcher, DataModule& dm);
