#pragma once
// The home page's rent-due tab (收租提醒): the houses whose rent falls due, split into those
// without a bill of this month (tick box 选择, SMS reminder) and those with one.
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
namespace db {
class Query;
class TableModel;
}

class RentDueTab : public QWidget {
 public:
  explicit RentDueTab(QWidget* parent = nullptr);
  ~RentDueTab() override;

  // Mode 0 every rent due, mode 1 the rent due within the tenancy's notice days. The home page
  // calls it with 0 when the tab is selected.
  void FillRentDueList(int mode);
  // "租金有效期判断".
  void CheckRentValidity();
  // "未抄表发送短信通知缴费".
  void SendReminders();
  // The account boxes' defaults from the home page (the password is typed on the page).
  void setAccount(const QString& corpId, const QString& login);

  QTableView* unreadGrid() const { return unreadView_; }
  QTableView* readGrid() const { return readView_; }

 private:
  void openLists(bool editable);
  void setBusy(bool busy);
  std::unique_ptr<db::Query> unread_, read_;
  db::TableModel* unreadModel_;
  db::TableModel* readModel_;
  QTableView* unreadView_;
  QTableView* readView_;
  QLabel* unreadCount_;
  QLabel* readCount_;
  QLabel* busy_;
  QLineEdit* edtCheck;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPlainTextEdit* log_;
  QProgressBar* progress_;
  QList<QPushButton*> commands_;
};
