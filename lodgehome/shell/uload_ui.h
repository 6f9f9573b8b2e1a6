#pragma once
// lodgehome's login "系统登陆": operator code and password, the online account and its
// password, and the role (员工, 管理员, 领导); the close checks connect the database and check
// the operator.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class THomeDM;

namespace home {

class TLoadForm : public QDialog {
 public:
  // What the login does to the rest of the program.
  struct Hooks {
    std::function<void(const QString&)> setCaption;       // the main window's caption
    std::function<void()> createHomeWindow;                // HomeAlarmCounts: the role's home window, once
    std::function<void(int, const QString&)> setStatus;    // status panel, text
    std::function<void(const QString&, const QString&)> fetchServiceSettings;  // account, password
    std::function<void()> terminate;                       // 取消 ends the program
  };

  TLoadForm(THomeDM& dm, Hooks hooks, QWidget* parent = nullptr);
  ~TLoadForm() override;

  // The close checks of an accepted login: true when the dialog may close.
  bool TryLogin();
  // The form storage "c:\lodgx_mf_1.ini" in the installation folder.
  static QString StorageFile();

 protected:
  void done(int result) override;

 private:
  void store();

  THomeDM& dm_;
  Hooks hooks_;
  QLineEdit* code9_;
  QLineEdit* name9_;
  QLineEdit* account_;
  QLineEdit* accountPassword_;
  QButtonGroup* roles_;
  QPushButton* btnLogin_;
  QPushButton* btnClose_;
};

}  // namespace home
