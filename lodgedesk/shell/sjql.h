#pragma once
#include <QDialog>
#include <functional>

#include "platform/db/db.h"

class QPushButton;
class TDM;

// What the data-clearing window needs of the program; read each time "确定" is pressed, since
// the window lives for the whole run and the login comes after it is made.
struct SjqlContext {
  std::function<db::Connection*()> database;
  std::function<bool()> rightDataOperation;
  // Ends the program after a clearing, so the next start works on the cleared data.
  std::function<void()> endProgram;
};

// The data-clearing window "数据清零": two warning lines, "确定" clears after a confirmation,
// "返回" closes.
class TfrmSjql : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSjql(SjqlContext context, QWidget* parent = nullptr);

 private:
  void btnOkClick();

  SjqlContext context_;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

// The context as the program's data module gives it; the program ends through the
// application's quit request.
SjqlContext SjqlContextOf(TDM& dm);
