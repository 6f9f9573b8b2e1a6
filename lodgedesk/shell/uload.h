#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QRadioButton;
class QPushButton;
class TDM;

// The login window "系统登陆": operator code and password, the interface mode, and the close
// checks that connect the database and check the operator.
class TLoadForm : public QDialog {
 public:
  // What the login does to the rest of the program once the operator is accepted.
  struct Hooks {
    std::function<void()> createHomePage;              // finance interface
    std::function<void()> createDashboard;             // business interface
    std::function<void(bool)> setToolbarVisible;
    std::function<void(int, const QString&)> setStatus;  // status panel, text
    std::function<void()> showHelp;
    std::function<void()> terminate;                   // 取消 ends the program
    // Opens the restore window while the data file cannot be used; true when a backup was
    // restored, after which the program ends so that the next start opens the restored data.
    std::function<bool()> restoreBackup;
  };

  TLoadForm(TDM& dm, Hooks hooks, QWidget* parent = nullptr);
  ~TLoadForm() override;

  // The close checks: true when the window may close accepted.
  bool TryLogin();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyInterfaceMode();
  // The operator check and the interface mode's steps, once the data file is open.
  bool checkOperator();
  // Tells that the data file cannot be used and offers to restore a backup.
  void offerRestore(const QString& why);

  TDM& dm_;
  Hooks hooks_;
  bool restored_ = false;
  QLineEdit* code9_;
  QLineEdit* name9_;
  QRadioButton* radio1_;
  QRadioButton* radio2_;
  QPushButton* btnLogin_;
  QPushButton* btnClose_;
};
