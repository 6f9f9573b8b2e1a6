#pragma once
// The frame shared by the windows that edit let houses one by one: a search by house code and
// inner code, the list, an edit panel, and 编辑 / 保存 / 取消 that switch between browsing and
// editing.
#include <QDialog>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
namespace db {
class TableModel;
}

class LetHouseEditor : public QDialog {
 public:
  ~LetHouseEditor() override;

  db::Query houses;
  void QueryShow();  // "查询显示"
  void ShowAll();    // "全部数据"
  void EditClick();  // "编辑"
  void CancelClick();  // "取消"
  virtual void SaveClick() = 0;  // "保存"

 protected:
  LetHouseEditor(DataModule& dm, const QString& footerCaption, QWidget* parent);
  // Completes the window (list, panel, an optional note, buttons) and lists the houses.
  void finish(std::unique_ptr<db::TableModel> model, const char* gridName, QGroupBox* panel, QWidget* note = nullptr);
  // Shows the current house in the panel.
  virtual void pull() = 0;
  // Flips 编辑, 保存, 取消, the list, the panel and the search.
  void toggleEditMode();
  void refreshList();

  DataModule& dm_;
  QVBoxLayout* layout_;
  QLineEdit *edtCode_, *edtInner_;
  QTableView* grid_ = nullptr;
  QGroupBox* panel_ = nullptr;

 private:
  void reopen(const QString& sql);

  QString footerCaption_;
  std::unique_ptr<db::TableModel> model_;
  QWidget* search_;
  QLabel* footer_ = nullptr;
  QPushButton *edit_ = nullptr, *save_ = nullptr, *cancel_ = nullptr;
};
