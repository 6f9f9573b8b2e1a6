#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class Tclass_ctr_form;
struct FunctionState;
namespace db {
class Query;
}

// The About box "关于...": the product and its version, and the installation's own company data
// from login.ini; the company name and phone of the settings row stand in for empty keys.
class TfrmWelcome : public QDialog {
 public:
  // functions: the current function, restored from the previous one when the box is destroyed.
  // settingsRow: the open settings row (cs), or nullptr.
  explicit TfrmWelcome(FunctionState* functions = nullptr, const db::Query* settingsRow = nullptr,
                       QWidget* parent = nullptr);
  ~TfrmWelcome() override;

  QSize sizeHint() const override;

  // Fills the title line and the value labels from login.ini (section login1).
  void FormShow();
  // Asks the desktop to open the web address; the result is not looked at.
  void lab_4Click();

  // How a web address is opened (the desktop's browser); tests replace it.
  static void SetUrlOpener(std::function<void(const QString&)> opener);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FunctionState* functions_;
  const db::Query* settingsRow_;
  QLabel* title_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* values_[5] = {};
};

// Function code 22 opens the About box, keeping its own caption.
void RegisterWelcomeForm(Tclass_ctr_form& dispatcher, FunctionState* functions,
                         const db::Query* settingsRow = nullptr);

// "疑难解答": opens the page "/service/" of the company's web address in the browser; without an
// address it says where to set one.
void OpenSupportPage(const QString& companyWeb);
