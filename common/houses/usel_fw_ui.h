#pragma once
// The house picker "房屋选择窗体": lists houses with the tenant of their current tenancy, finds
// them by code, inner code, tenant name or door card, and hands the picked house over through
// the application state (an empty CurHouseId: nothing picked).
#include <QDialog>
#include <functional>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QLineEdit;
class QTableView;

namespace houses {
class HouseGridModel;
class SearchDropDown;
}

class TfrmSel_fw : public QDialog {
 public:
  explicit TfrmSel_fw(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmSel_fw() override;

  db::Query cdsFw;

  void ShowAll();     // "全部数据"
  void QueryShow();   // "查询显示"
  void CardSearch();  // "刷卡查询"
  void Pick();        // "选择" or a double click
  // A house typed in another window: lists the houses whose code contains the text and picks,
  // without showing, the one whose code or room number is the text (or the only one listed).
  // False when none or several are left to choose from; shown then, the picker lists them.
  bool PickTyped(const QString& typed);

  // Reads a door card; the program's reader unless a test supplies another.
  void SetCardReader(std::function<QString()> read) { readCard_ = std::move(read); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void listed();

  DataModule& dm_;
  std::unique_ptr<houses::HouseGridModel> model_;
  QTableView* grid_;
  QLineEdit *edtCode_, *edtInner_, *edtClient_;
  houses::SearchDropDown* lstCodes_;
  QStringList houseCodes_;
  std::function<QString()> readCard_;
  bool shown_ = false;
};
