#pragma once
// What both base-data editors share: the button bar (新增, 编辑, 删除, 导出, 保存, 取消 and the
// hidden 刷新), the popup menu with its shortcuts, one page per kind switched by the function
// code only, and the commands on the current page's row.
#include <QDialog>
#include <map>
#include <memory>
#include <vector>

#include "common/houses/baseinfo_commands.h"
#include "common/houses/edit_form_ui.h"

class BaseinfoPage;
class DataModule;
class QMenu;
class QPushButton;
class QStackedWidget;
namespace db {
class Query;
}

class BaseinfoEditor : public QDialog {
 public:
  // Gives the function code back to the one before the dispatch; an edit left open is given up.
  ~BaseinfoEditor() override;

  BaseinfoPage* Page(int code) const;
  BaseinfoPage* CurrentPage() const;

  void menuAddClick();
  void menuEditClick();
  void menuDelClick();
  void Excel1Click();
  void btnSaveClick();
  void btnCancelClick();  // CancelEditByType with the current code
  // Gives up the edit of the kind of that function code: its row as stored, browsing again.
  void CancelEditByType(int kindCode);
  void PickHouseClick();  // "选"
  // The kind's list read again (the hidden 刷新).
  virtual void Refresh();

 protected:
  BaseinfoEditor(DataModule& dm, QWidget* parent);
  BaseinfoPage* addPage(const RecordKind& kind, db::Query& dataset);
  // A query of the window's own (the kinds without a shared dataset); it lives as long as the
  // window's pages.
  db::Query& ownQuery(const QString& sql);
  // The buttons take the current code as their tag and the kind's page is selected; false
  // when the window serves no such kind.
  bool selectPage();
  void showEvent(QShowEvent* event) override;
  virtual void FormShow() = 0;
  // The popup items follow the add button.
  void afterCommand();
  int code() const;

  DataModule& dm_;

 private:
  WidgetEditForm editForm_;
  BaseinfoCommands commands_;
  QStackedWidget* pages_ = nullptr;
  std::map<int, BaseinfoPage*> byCode_;
  std::vector<std::unique_ptr<db::Query>> ownQueries_;
  QMenu* popup_ = nullptr;
  QPushButton* btnAdd_ = nullptr;
  bool shown_ = false;
};
