#pragma once
// The declaration window (ticked clients sent to the police's declaration server) and its
// login window.
#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;
namespace db {
class Connection;
}
namespace remote {
class Connection;
}

class TfrmClient_up : public QDialog {
 public:
  TfrmClient_up(remote::Connection& link, const QString& institution, QWidget* parent = nullptr);
  void Button1Click();  // 确定
  QString building, institution;  // set by a successful login

  QComboBox* ComboBox1;  // 申报机构
  QComboBox* ComboBox2;  // 楼栋名称
  QLineEdit* Edit1;      // 申报密码

 private:
  void fillBuildings();
  remote::Connection& link_;
};

class Tfrmclient_sb : public QDialog {
 public:
  // `appDir` holds sb.ini and ends with a separator.
  Tfrmclient_sb(db::Connection& db, const QString& appDir, QWidget* parent = nullptr);
  ~Tfrmclient_sb() override;
  void btnRefreshClick();  // 查询显示
  void BitBtn7Click();     // 确定申报

  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  QTableWidget* grid;
  QProgressBar* progress;
  QPlainTextEdit* memo;
  QString building, institution;

 private:
  db::Connection& db_;
  QString appDir_;
  QLabel* footer_;
  std::unique_ptr<remote::Connection> Socket_sb;
};
