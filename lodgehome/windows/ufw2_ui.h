#pragma once
// The leader's house list: every house, searched and coloured like the house window's list but
// read only, with the houses in arrears, two look-ups on the selected house and buttons for the
// reports a manager reads. Writes nothing.
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/db/db.h"

class DataModule;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
namespace houses {
class HouseGridModel;
}

class TfrmFw2 : public QWidget {
 public:
  explicit TfrmFw2(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmFw2() override;

  db::Query cdsFw;

  void QueryShow();    // "查询显示"
  void ShowAll();      // "全部数据"
  void ShowVacant();   // "闲置房"
  void ShowLet();      // "已住房"
  void ShowArrears();  // "欠费房"
  void ViewContract(); // "查看入住合同": needs the contract right
  void ViewDetails();  // "查看该房号详细情况": needs the house-detail right

  // The buttons and menu items that open other windows, by object name: btnClients (13),
  // btnMonthReport (115), btnDayReport (119), btnAnalysis (10), btnDevices (201), and the
  // look-ups mnuContract and mnuDetails. The program supplies them; until then each says that
  // it is not available yet.
  void SetCommand(const QString& name, std::function<void()> command);
  static const std::vector<std::pair<const char*, const char*>>& ReportButtons();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reopen(const QString& sql);
  void run(const QString& name, const QString& title);

  DataModule& dm_;
  std::unique_ptr<houses::HouseGridModel> model_;
  QHash<QString, std::function<void()>> commands_;
  QTableView* grid_;
  QLabel* footer_;
  QLineEdit *edtCode_, *edtInner_, *edtClient_;
  QMenu* popup_;
};
