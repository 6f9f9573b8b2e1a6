/*
 * Lets the user pick a first and last day and approves that period's documents in one run. The
 * opener's dates are read from dynamic properties when the dialog is shown, so they have to be set
 * before that. The button handler passes the dates of the two boxes to batch::BatchApprove, which
 * reports its progress through a callback, and shows the outcome once the busy window is gone.
 */
#include "common/billing/fees/u_pljs_ui.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/fees/batch_approval.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

Tfrm_pljs::Tfrm_pljs(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_pljs"));
  setWindowTitle(QStringLiteral("批量审核处理"));
  dtFrom = new QDateEdit(Clock::today(), this);
  dtFrom->setObjectName(QStringLiteral("dtFrom"));
  dtTo = new QDateEdit(Clock::today(), this);
  dtTo->setObjectName(QStringLiteral("dtTo"));
  for (QDateEdit* d : {dtFrom, dtTo}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("收费开始日期"), dtFrom);
  form->addRow(QStringLiteral("收费结束日期"), dtTo);
  auto* note = new QLabel(QStringLiteral("说明：批量审核时，请保持电脑有电，否则可能导致数据处理不完整。"), this);
  note->setWordWrap(true);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // The maximum is the number of approval kinds the product has, so the bar is scaled to kinds,
  // not to documents.
  ProgressBar1->setRange(0, int(batch::ApprovalKindsOf(dm.appState().Product).size()));
  ProgressBar1->setValue(0);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  auto* quit = new QPushButton(QStringLiteral("退出"), this);
  quit->setObjectName(QStringLiteral("btnExit"));
  connect(quit, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(quit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);
  resize(420, 220);
}

void Tfrm_pljs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // An unset property converts to an invalid date and leaves the box as it was, at first on today.
  if (const QDate d = property("DateFrom").toDate(); d.isValid()) dtFrom->setDate(d);
  if (const QDate d = property("DateTo").toDate(); d.isValid()) dtTo->setDate(d);
}

void Tfrm_pljs::btnOkClick() {
  ProgressBar1->setValue(0);
  batch::ApprovalResult r;
  {
    // The inner block destroys the busy window before the message opens; the result is declared
    // outside it to survive.
    ui::BusyWindow busy(this, ProgressBar1);
    r = batch::BatchApprove(dm_, dtFrom->date(), dtTo->date(), [&busy](int done, int) { busy.step(done, 0); });
  }
  ui::info(r.refused ? r.message : r.summary());
}

void RegisterBatchApprovalForm(Tclass_ctr_form& ctr, DataModule& dm) {
  // dm is captured by reference, so it has to outlive the registration.
  ctr.RegisterForm(formcode::kBatchApproval, [&dm] { return new Tfrm_pljs(dm); }, true);
}
