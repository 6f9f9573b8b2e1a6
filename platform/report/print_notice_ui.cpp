/*
 * Asks for a notice in a small dialog and stores it in the print environment, where commonMemos()
 * later picks it up. Both buttons lead to btnOkClick(), which passes the text through noticeText()
 * before closing. The environment is held by reference and must outlive the dialog.
 */
#include "platform/report/print_notice_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report/printing.h"

namespace report {

TfrmPrint_Tz::TfrmPrint_Tz(PrintEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName(QStringLiteral("frmPrint_Tz"));
  setWindowTitle(QStringLiteral("打印单据通知输入框"));
  resize(460, 260);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("要在打印单上显示的通知内容："), this));
  // The box starts empty rather than with the current notice, so confirming without typing clears
  // the earlier one.
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  layout->addWidget(memo_, 1);
  auto* note = new QLabel(QStringLiteral("说明：如果想在单据上面附加通知内容告诉各租户的话，请在这里输入通知内容。"), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  auto* exit = new QPushButton(QStringLiteral("退出"), this);
  exit->setObjectName(QStringLiteral("btnExit"));
  buttons->addWidget(ok);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TfrmPrint_Tz::btnOkClick);
  connect(exit, &QPushButton::clicked, this, &TfrmPrint_Tz::btnOkClick);
}

// Closing the window by Escape does not come through here and leaves the stored notice as it was.
void TfrmPrint_Tz::btnOkClick() {
  env_.setPrintNotice(noticeText(memo_->toPlainText()));
  accept();
}

}  // namespace report
