#pragma once
// lodgehome's basic settings "基本设置": company, phone, settlement day and whole-yuan rounding of
// the installation's settings row. Saving ends the program, which reads them at the next login.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class THomeDM;
class Tclass_ctr_form;

namespace home {

class TfrmSystem2 : public QDialog {
 public:
  explicit TfrmSystem2(THomeDM& dm, QWidget* parent = nullptr);
  ~TfrmSystem2() override;

  // What "ends the program" does after a save; by default the event loops are left.
  static void SetTerminateHook(std::function<void()> hook);
  // 确定: checks the right and the required fields, saves the row and ends the program.
  void btnOkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  THomeDM& dm_;
  QLineEdit* comp_ = nullptr;
  QLineEdit* lxdh_ = nullptr;
  QSpinBox* mrjz_ = nullptr;
  QCheckBox* isMoney_ = nullptr;
};

// Function code 5 opens the settings.
void RegisterSystem2Form(Tclass_ctr_form& dispatcher, THomeDM& dm);

}  // namespace home
