#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/db.h"

class QCheckBox;
class DataModule;
class Tclass_ctr_form;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class WaitPas;

// What the maintenance window needs of the program.
struct SmallFormContext {
  // 40 password change, 42 backup, 43 restore; any other code shows no page and does nothing.
  int functionCode = 0;
  bool rightDataOperation = false;
  QString operatorName;
  // Codes of the operators, for the password page's drop-down.
  QStringList operatorCodes;
  // The program's open database (not owned).
  db::Connection* database = nullptr;
  // Changes an operator's password: 0 changed, 1 no operator with that code and old password,
  // anything else the change failed.
  std::function<int(const QString& code, const QString& newPassword, const QString& oldPassword)>
      changePassword;
  // Ends the program after a restore, so the next start opens the restored data.
  std::function<void()> endProgram;
  // Called when the window is destroyed (restores the previous function code).
  std::function<void()> onDestroyed;
};

// The small maintenance window: password change, backup and restore of the data file. The
// function code chooses the page; "确定" runs it. Backup and restore run on a worker thread
// while the window shows their progress and stays responsive.
class TfrmSmallForm : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSmallForm(SmallFormContext context, QWidget* parent = nullptr);
  ~TfrmSmallForm() override;

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void btnOkClick();
  void changePassword();
  void RunBackup();
  void RunRestore();
  // Runs the worker to its end while the window keeps painting and showing progress.
  void runWorker(WaitPas& worker);
  void ToggleAnimation(bool on);

  SmallFormContext context_;
  bool busy_ = false;

  QStackedWidget* PageControl1;
  QComboBox* opr;
  QLineEdit* oldPwd;
  QLineEdit* pwd;
  QLineEdit* pwd1;
  QLineEdit* edtbackopr;
  QLineEdit* edtbackdate;
  QCheckBox* chkPacked;
  QProgressBar* Animate1;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

// Registers the window with the dispatcher for the password change (40), backup (42) and
// restore (43); contextOf gives the program's side of the context at each opening.
void RegisterSmallForm(Tclass_ctr_form& dispatcher, std::function<SmallFormContext()> contextOf);

// The context as the program's data module gives it: its connection, the operator and rights,
// the operator codes of its operator list and its ChangePassword; the program ends through the
// application's quit request, and the previous function code comes back when the window closes.
SmallFormContext SmallFormContextOf(DataModule& dm);
// The restore window for a data file the program cannot use, opened from the login window:
// nobody is logged in, so no right is asked, and the chosen backup takes the place of the
// unusable file. True when a backup was restored.
bool RestoreUnusableDataFile();
