/*
 * Builds the booking dialog and turns its input into one BookingEntry for SaveBooking. The
 * constructor creates the boxes and wires the button, showEvent sets the house label and date, and
 * btnOkClick collects the values. The house that gets stored is read from AppState at the click
 * and not from the label, so the current house must be set before the window opens and must not
 * change while it is open.
 */
#include "common/houses/u_df_ui.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/u_df.h"
#include "platform/core/clock.h"

Tfrm_df::Tfrm_df(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_df"));
  setWindowTitle(QStringLiteral("订房登记"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  house_ = new QLabel(this);
  house_->setObjectName(QStringLiteral("lblFh"));
  house_->setStyleSheet(QStringLiteral("font-weight: bold; color: #a00000;"));
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  booker_ = edit("edtDfr");
  phone_ = edit("edtLxdh");
  deposit_ = edit("edtDj");
  deposit_->setText(QStringLiteral("0"));
  deposit_->setAlignment(Qt::AlignRight);
  // An emptied box is put back to 0 first, so CheckNumeric sees "0" and not an empty text.
  connect(deposit_, &QLineEdit::editingFinished, this, [this] {
    if (deposit_->text().trimmed().isEmpty()) deposit_->setText(QStringLiteral("0"));
    CheckNumeric(deposit_->text());
  });
  date_ = new QDateEdit(this);
  date_->setObjectName(QStringLiteral("dtDate"));
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("memo"));
  // Tab moves on to the next control instead of typing a tab into the text.
  memo_->setTabChangesFocus(true);
  form->addRow(QStringLiteral("预定房号："), house_);
  form->addRow(QStringLiteral("订房人："), booker_);
  form->addRow(QStringLiteral("联系电话："), phone_);
  form->addRow(QStringLiteral("订金："), deposit_);
  form->addRow(QStringLiteral("登记日期："), date_);
  form->addRow(QStringLiteral("详细说明："), memo_);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  // In a QDialog a push button is an auto-default button, and Enter in a field would click it and
  // save too early.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &Tfrm_df::btnOkClick);
  row->addWidget(ok);
  layout->addLayout(row);
  InstallEnterAsTab(this);
  resize(420, 340);
}

void Tfrm_df::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A code the opener has already put into the label is kept.
  if (house_->text().isEmpty()) house_->setText(dm_.appState().CurHouseCode);
  // Runs on each show, so a date picked earlier is not carried over.
  date_->setDate(Clock::today());
}

void Tfrm_df::btnOkClick() {
  const AppState& st = dm_.appState();
  const BookingEntry entry{booker_->text(), phone_->text(), deposit_->text(), date_->date(),
                           memo_->toPlainText(), st.CurHouseId, st.CurHouseCode, st.CurHouseBranch};
  // After a failed save the window stays open with the input intact.
  if (SaveBooking(dm_, entry)) accept();
}
