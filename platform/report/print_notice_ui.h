#pragma once
// The notice dialog: a line of notice that the next printed documents carry in Memo_tz.
#include <QDialog>

class QPlainTextEdit;

namespace report {

class PrintEnvironment;

class TfrmPrint_Tz : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPrint_Tz(PrintEnvironment& env, QWidget* parent = nullptr);
  // "确定" and "退出" alike: the typed notice (or nothing, when blank) becomes the current one.
  void btnOkClick();

 private:
  PrintEnvironment& env_;
  QPlainTextEdit* memo_;
};

}  // namespace report
