#pragma once
#include <QDialog>
#include <QList>
#include <array>

#include "common/billing/commands/data_checks.h"

class DataModule;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The data checks window "系统错误智能识别窗口": "开始全面扫描" repairs the occupied flags and the
// settlement days, says what it changed, and lists wrong rent-valid-until dates, let houses
// without a building, unknown payment types and stale open bills. The first three lists correct
// their selected record with "编辑" / "保存" / "取消"; "查看情况" opens the ledger of the selected
// house; "删除" deletes the selected stale bill.
class TfrmCwfx : public QDialog {
 public:
  explicit TfrmCwfx(DataModule& dm, QWidget* parent = nullptr);

  void ScanClick();                          // 开始全面扫描
  void EditClick(datachecks::CheckList list);    // 编辑 (lists 1 to 3)
  void SaveClick(datachecks::CheckList list);    // 保存
  void CancelClick(datachecks::CheckList list);  // 取消
  void ViewClick();                          // 查看情况 (list 1)
  void DeleteBillClick();                    // 删除 (list 4)

 private:
  struct Page {
    datachecks::CheckList list;
    QTableWidget* grid = nullptr;
    QList<qlonglong> ids;
    QWidget* editor = nullptr;
    QPushButton *edit = nullptr, *save = nullptr, *cancel = nullptr;
  };
  Page& page(datachecks::CheckList list) { return pages_[int(list)]; }
  QWidget* buildPage(datachecks::CheckList list, const char* gridName, QWidget* editor);
  void fill(Page& p, const QList<qlonglong>& ids);
  void setEditing(Page& p, bool editing);
  // The page's current row (the first when none is selected); -1, saying whenEmpty, when the
  // list is empty.
  int currentRow(const Page& p, const char* whenEmpty = nullptr) const;

  DataModule& dm_;
  std::array<Page, 4> pages_;
  QDateEdit* rentDate_;
  QComboBox *building_, *paymentType_;
  QLabel* summary_;
  QProgressBar* progress_;
};
