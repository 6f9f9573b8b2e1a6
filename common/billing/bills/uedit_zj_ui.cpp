/*
 * Lets the user correct the rent period and the utility period of the current bill. The
 * constructor binds four date edits to their columns, then FormShow hides the utility pair when it
 * does not apply and starts the edit. On OK the dates are checked and stored in the row, and
 * SavePeriodCorrection decides whether the correction goes through.
 */
#include "common/billing/bills/uedit_zj_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/bill_corrections.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

TfrmEdit_zj::TfrmEdit_zj(DataModule& dm, db::Query& bills, QWidget* parent)
    : BillCorrectionDialog(dm, bills, parent) {
  setObjectName(QStringLiteral("frmEdit_zj"));
  setWindowTitle(QStringLiteral("修改收租、收水电时间段"));
  auto* grid = new QGridLayout;
  // Hands the label back only when a pointer is given. The two utility rows need theirs because
  // FormShow hides label and edit together.
  auto addDate = [&](int row, const QString& caption, const char* field, QLabel** label) {
    auto* l = new QLabel(caption, this);
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
    e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    fields_.bind(e, QLatin1String(field), bill::RowFields::Kind::Date);
    if (label) *label = l;
    return e;
  };
  // The rent period runs from cb_update to zjyxq and the utility period from up_cbdatetime to
  // cbdatetime.
  edtRentStart = addDate(0, QStringLiteral("收租开始日期："), "cb_update", nullptr);
  edtRentEnd = addDate(1, QStringLiteral("收租结束日期："), "zjyxq", nullptr);
  edtUseStart = addDate(2, QStringLiteral("水电开始日期："), "up_cbdatetime", &lblUseStart);
  edtUseEnd = addDate(3, QStringLiteral("水电结束日期："), "cbdatetime", &lblUseEnd);
  auto* note = new QLabel(QStringLiteral("备注：修改收租时间段后，请记得核对收费金额。"), this);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnOk, &QPushButton::clicked, this, &TfrmEdit_zj::btnOkClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmEdit_zj::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(note);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  FormShow();
}

void TfrmEdit_zj::FormShow() {
  // The utility period is a period of its own only when utilities are charged monthly.
  const bool utilities = isOn(dm_.appSettings().UtilitiesMonthly);
  // The hidden edits stay bound to their columns. The casts give the list a single element type.
  for (QWidget* w : {static_cast<QWidget*>(edtUseStart), static_cast<QWidget*>(edtUseEnd),
                     static_cast<QWidget*>(lblUseStart), static_cast<QWidget*>(lblUseEnd)})
    w->setVisible(utilities);
  beginEdit();
}

void TfrmEdit_zj::btnOkClick() {
  if (!fields_.checkEdits()) return;
  // The dates must be in the row first, since SavePeriodCorrection receives only the row and not
  // the edits.
  fields_.store(bills_);
  const QString refusal = bill::SavePeriodCorrection(dm_, bills_);
  // A refusal is shown and the dialog stays open, so the dates can be changed and OK pressed
  // again.
  if (!refusal.isEmpty()) {
    ui::info(refusal);
    return;
  }
  accept();
}

