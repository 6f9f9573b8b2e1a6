#pragma once
#include <QDialog>
#include <QString>
#include <QValidator>
#include <functional>
#include <map>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDM;
class Tclass_ctr_form;
struct FunctionState;

namespace db {
class Query;
}

// Refuses input whose GBK encoding is longer than a number of bytes (a Chinese character takes
// two), the limit of names that printed forms and the SMS texts have room for.
class GbkLengthValidator : public QValidator {
 public:
  GbkLengthValidator(int maxBytes, QObject* parent);
  State validate(QString& input, int& pos) const override;
  static int byteLength(const QString& text);

 private:
  int maxBytes_;
};

// The basic settings "基本设置(这里的设置很重要)": the settings row of table cs (company, settlement
// day, rounding, reminder days, whether this window shows at login), the display names of
// fields.ini [Ffield] and the switches of login.ini [login1]. Saving ends the program, which
// reads the new values at its next start.
class TfrmSystem2 : public QDialog {
 public:
  // cdsCs: the settings row, opened with "select * from cs" when it is not open;
  // cdsPublic: the scratch dataset of the uniform reading-days statements;
  // rightDataOperation: the operator's data right, read when used;
  // functions: the current function, restored from the previous one when the window goes.
  TfrmSystem2(db::Query& cdsCs, db::Query& cdsPublic, const bool& rightDataOperation,
              FunctionState* functions = nullptr, QWidget* parent = nullptr);
  ~TfrmSystem2() override;

  QSize sizeHint() const override;

  // What "ends the program" does after a save; the program's default (also what an empty hook
  // restores) leaves the event loops.
  static void SetTerminateHook(std::function<void()> hook);

  // Window events and handlers.
  void FormShow();
  void edtlsExit(QLineEdit* edit);
  void Button1Click();
  void btnOkClick();
  bool CheckCompanyFields();
  // Closing by the close box or Escape.
  void reject() override;

  QTabWidget* Pages() const { return pages_; }
  // The edit of a fields.ini key ("field0", "rs", "yjname1") and the box of a login.ini key.
  QLineEdit* NameEdit(const QString& key) const { return nameEdits_.at(key); }
  QCheckBox* SwitchBox(const QString& key) const { return switches_.at(key); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* basePage();
  QWidget* namesPage();
  QWidget* switchesPage();
  QWidget* alarmPage();
  QLineEdit* nameEdit(const char* key, int maxBytes);
  QCheckBox* switchBox(const char* key, const char* caption);
  void loadRow();
  void putRowValues();
  void cancelRowEdits();

  db::Query& cs_;
  db::Query& public_;
  const bool& rightDataOperation_;
  FunctionState* functions_;

  QTabWidget* pages_ = nullptr;
  QLineEdit* edtcomp_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QSpinBox* settleDay_ = nullptr;
  QCheckBox* ckMoney_ = nullptr;
  QLineEdit* readingDays_ = nullptr;
  QLineEdit* expiryDays_ = nullptr;
  QCheckBox* ckIszc_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  std::map<QString, QLineEdit*> nameEdits_;
  std::map<QString, QCheckBox*> switches_;
};

// Function code 5 opens the settings window on the data module's settings row, keeping its own
// caption.
void RegisterSystem2Form(Tclass_ctr_form& dispatcher, TDM& dm, FunctionState* functions);
// After the login: shows the settings window while the row's iszc is false. True when shown.
bool ShowSettingsAtStart(TDM& dm, FunctionState* functions);
// Runs the program's event loop after the login: first the home form (action act_base_maintp),
// then the first-run settings window. Both run inside the loop, so that saving the settings
// ends the program. Returns the loop's exit code.
int RunAfterLogin(TDM& dm, Tclass_ctr_form& dispatcher, FunctionState* functions);
