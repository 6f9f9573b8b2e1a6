#pragma once
// The parking-space picker "车位选择窗体": lists the parking spaces of fw_cw, narrows them to
// vacant or let ones, and hands the chosen space over through the application state
// (CurSpaceId, CurSpaceCode, CurSpaceTenant; an empty CurSpaceId: nothing chosen).
#include <QDialog>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QTableView;
namespace db {
class TableModel;
}

// The picker's lists.
QString SpacesSql(int which);  // 0 全部数据, 1 闲置车位, 2 已入驻

class TfrmSel_fw_cw : public QDialog {
 public:
  explicit TfrmSel_fw_cw(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmSel_fw_cw() override;

  db::Query cdsCw;

  void ShowAll();     // "全部数据"
  void ShowVacant();  // "闲置车位"
  void ShowLet();     // "已入驻"
  void Pick();        // "选择" or a double click

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void open(int which);

  DataModule& dm_;
  std::unique_ptr<db::TableModel> model_;
  QTableView* grid_;
  bool shown_ = false;
};
