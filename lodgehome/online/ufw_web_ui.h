#pragma once
// "闲置房源网络推广": the listing texts of vacant houses are edited here and ticked houses are
// published through the online service; a second page shows the publishing log fbls.
#include <QDialog>
#include <array>
#include <memory>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"

class OnlineService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QGroupBox;
namespace db {
class TableModel;
}

class TfrmFw_web : public QDialog {
 public:
  TfrmFw_web(DataModule& dm, OnlineService& service, QWidget* parent = nullptr);
  ~TfrmFw_web() override;

  // The quick buttons and commands, as the buttons run them.
  void ShowVacant();          // "闲置房"
  void ShowAll();             // "全部数据"
  void SelectAllVacant();     // "选择所有闲置房源房源"
  void ClearAllSelections();  // "取消所有选择"
  void Edit();                // "编辑"
  void Save();                // "保存"
  void Cancel();              // "取消"
  void Publish();             // "发布房源"
  void RefreshHistory();      // "刷新"

  db::Query& houses() { return cdsFw_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class HouseModel;
  void build();
  void openHouses(const QString& sql);
  void setEditing(bool editing);
  void showRow();
  void showHistoryBody();
  QString comboText(QComboBox* box) const;

  DataModule& dm_;
  OnlineService& service_;
  db::Query cdsFw_;
  db::Query history_;
  QString oldTitle_;
  bool editing_ = false;

  QTabWidget* pages_ = nullptr;
  QTableView* grid_ = nullptr;
  HouseModel* model_ = nullptr;
  QLabel* count_ = nullptr;
  QGroupBox* quick_ = nullptr;
  QGroupBox* editGroup_ = nullptr;
  QGroupBox* deviceGroup_ = nullptr;
  QLineEdit *title_ = nullptr, *lc_ = nullptr, *snss_ = nullptr, *lxr_ = nullptr, *dh_ = nullptr,
            *rent_ = nullptr, *area_ = nullptr, *qymc1_ = nullptr, *photo1_ = nullptr;
  QComboBox *list_ = nullptr, *qy_ = nullptr, *fwlx_ = nullptr, *zxqk_ = nullptr, *fwly_ = nullptr,
            *zjfw_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
  std::array<QCheckBox*, 20> devices_{};
  std::array<QLabel*, 20> deviceCounts_{};
  QPushButton *btnEdit_ = nullptr, *btnSave_ = nullptr, *btnCancel_ = nullptr, *btnPublish_ = nullptr,
              *btnSelectAll_ = nullptr, *btnClearAll_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableView* historyGrid_ = nullptr;
  db::TableModel* historyModel_ = nullptr;
  QLabel* historyCount_ = nullptr;
  QPlainTextEdit* historyBody_ = nullptr;
};
