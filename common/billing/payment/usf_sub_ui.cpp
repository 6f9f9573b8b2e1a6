/*
 * Takes the payment of one bill: it shows the amount due, reads the amount, date and way of
 * payment, and books them through ConfirmPayment. The constructor fills the controls from the
 * current row of bills_, which must therefore stand on the bill to be paid. btnOkClick writes the
 * entries into that row and closes the dialog only after a successful booking, printing the
 * receipt first if the settings ask for it. CollectBill wraps this for callers that hold a dataset
 * and undoes an edit that was left open.
 */
#include "common/billing/payment/usf_sub_ui.h"
#include "common/engine/records.h"

#include <algorithm>

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/fees/batch_print.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

// Shows a date of the bill for information only. The text is taken once, when the dialog is built,
// and an invalid date gives an empty box.
QLineEdit* dateBox(QWidget* parent, const db::Query& row, const char* field) {
  auto* e = new QLineEdit(row.asDate(QLatin1String(field)).toString(QStringLiteral("yyyy-MM-dd")), parent);
  e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
  e->setEnabled(false);
  e->setMaximumWidth(110);
  return e;
}

}  // namespace

TfrmSf_sub::TfrmSf_sub(DataModule& dm, db::Query& bills, QWidget* parent)
    : QDialog(parent), dm_(dm), bills_(bills) {
  setObjectName(QStringLiteral("frmSf_sub"));
  setWindowTitle(QStringLiteral("财务收费"));
  auto* grid = new QGridLayout;
  RzDBEdit26 = new QLineEdit(this);
  RzDBEdit26->setObjectName(QStringLiteral("RzDBEdit26"));
  edtCldate = new QLineEdit(this);
  edtCldate->setObjectName(QStringLiteral("edtCldate"));
  edtCldate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
  lblYskye = new QLabel(this);
  lblYskye->setObjectName(QStringLiteral("lblYskye"));
  cbSflx = new QComboBox(this);
  cbSflx->setObjectName(QStringLiteral("cbSflx"));
  memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("memo"));
  memo->setMaximumHeight(70);
  auto* due = new QLabel(this);
  due->setObjectName(QStringLiteral("lblDue"));

  int r = 0;
  grid->addWidget(new QLabel(QStringLiteral("应收金额："), this), r, 0);
  grid->addWidget(due, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("财务实收金额："), this), r, 0);
  grid->addWidget(RzDBEdit26, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("本次结余："), this), r, 0);
  grid->addWidget(lblYskye, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("财务收费日期："), this), r, 0);
  grid->addWidget(edtCldate, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("收费方式："), this), r, 0);
  grid->addWidget(cbSflx, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("收租金："), this), r, 0);
  grid->addWidget(dateBox(this, bills, "cb_update"), r, 1);
  grid->addWidget(new QLabel(QStringLiteral("到"), this), r, 2);
  grid->addWidget(dateBox(this, bills, "zjyxq"), r++, 3);
  grid->addWidget(new QLabel(QStringLiteral("收水电："), this), r, 0);
  grid->addWidget(dateBox(this, bills, "up_cbdatetime"), r, 1);
  grid->addWidget(new QLabel(QStringLiteral("到"), this), r, 2);
  grid->addWidget(dateBox(this, bills, "cbdatetime"), r++, 3);
  auto* memoLabel = new QLabel(QStringLiteral("收费备注："), this);
  grid->addWidget(memoLabel, r, 0, Qt::AlignTop);
  grid->addWidget(memo, r++, 1, 1, 3);
  // lodgehome's cashier takes the default memo without showing it.
  if (dm_.appState().Product == ProductKind::Home) {
    memoLabel->setVisible(false);
    memo->setVisible(false);
  }

  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("返回"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Button1 = new QPushButton(QStringLiteral("打印"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Never shown; btnOkClick calls its handler directly to print the receipt after a payment.
  Button1->setVisible(false);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSf_sub::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSf_sub::btnCancelClick);
  connect(Button1, &QPushButton::clicked, this, &TfrmSf_sub::Button1Click);
  MarkAmountBox(RzDBEdit26, QStringLiteral("财务实收金额"));
  connect(RzDBEdit26, &QLineEdit::editingFinished, this, &TfrmSf_sub::RzDBEdit26Exit);
  // Keeps the balance in step with each keystroke. Neither signal fires when code sets the text,
  // which is why FormShow calls the handler itself.
  connect(RzDBEdit26, &QLineEdit::textEdited, this, &TfrmSf_sub::RzDBEdit26Exit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);

  // The charge types of the installation.
  cbSflx->addItem(QString(), QVariant());
  db::Query types(dm_.connection());
  types.open(QString::fromLatin1(records::kPaymentWaysSql));
  for (types.first(); !types.eof(); types.next())
    cbSflx->addItem(types.asString(QStringLiteral("code")), types.value(QStringLiteral("id")));
  // Runs after the list of types is filled, because it selects an entry in it, and before the
  // label is set, because it reads due_.
  FormShow();
  due->setText(due_.toText());
}

void TfrmSf_sub::FormShow() {
  // The amount to collect is kept apart from the row, since btnOkClick overwrites ssje with what
  // was really paid.
  due_ = bills_.asMoney(QStringLiteral("ssje"));
  billId_ = bills_.value(QStringLiteral("id")).toLongLong();
  RzDBEdit26->setText(due_.toPlainText());
  const QDate paidOn = bills_.asDate(QStringLiteral("cldate"));
  edtCldate->setText((paidOn.isValid() ? paidOn : Clock::today()).toString(QStringLiteral("yyyy-MM-dd")));
  // A bill without a charge type gets the first of the list, so that a payment in the usual way
  // need not stop here; the blank entry stays for a payment without a type.
  const int type = cbSflx->findData(bills_.value(QStringLiteral("sflx_type")));
  // Entry 0 is the blank one and findData gives -1 for no match, so both lead to entry 1, while a
  // match at 3 stays 3. With the blank entry alone the count is 1 and the minimum gives 0.
  cbSflx->setCurrentIndex(type > 0 ? type : std::min(1, cbSflx->count() - 1));
  memo->setPlainText(dm_.appSettings().DefaultChargeMemo);
  RzDBEdit26Exit();
}

// The amount is written even when the text is no number, so callers may use it only after a true
// result.
bool TfrmSf_sub::typedAmount(Money* amount) const {
  bool ok = false;
  *amount = AmountOfText(RzDBEdit26->text(), &ok);
  return ok;
}

void TfrmSf_sub::RzDBEdit26Exit() {
  Money paid;
  // While the text cannot be read as a number, the label keeps the last balance.
  if (typedAmount(&paid)) lblYskye->setText(bill::BalanceAfterPayment(due_, paid).toText());
}

// Without the right to change data the dialog closes as if cancelled. A wrong amount or date, or a
// refusal by ConfirmPayment, keeps it open for another try.
void TfrmSf_sub::btnOkClick() {
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return btnCancelClick();
  }
  // The amount is read once, as the check read it ("1,060" is 1060); no number is refused by name.
  Money paid;
  if (!CheckAmountBoxes(this) || !typedAmount(&paid)) return;
  const QDate paidOn = QDate::fromString(edtCldate->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!paidOn.isValid()) {
    ui::info(QStringLiteral("日期输入不正确，请按 yyyy-mm-dd 输入！"));
    edtCldate->setFocus();
    return;
  }
  RzDBEdit26Exit();
  // Values can be set only in edit state. CollectBill has already entered it, but a dialog created
  // by the dispatcher may find the row in browse state.
  if (bills_.state() == db::Query::State::Browse) bills_.edit();
  bills_.setValue(QStringLiteral("ssje"), paid.toYuan());
  bills_.setValue(QStringLiteral("cldate"), paidOn);
  bills_.setValue(QStringLiteral("sflx_type"), cbSflx->currentData());
  bills_.setValue(QStringLiteral("memo"), memo->toPlainText());
  // The original amount is passed along because ssje in the row now holds the amount paid.
  const bill::PaymentResult r = bill::ConfirmPayment(dm_, bills_, due_);
  if (!r.paid) {
    ui::info(r.message);
    return;
  }
  paid_ = true;
  // Has to be set before printing, since Button1Click finds the bill by this id.
  billId_ = r.billId;
  if (isOn(dm_.appSettings().PrintReceiptAtOnce)) Button1Click();
  accept();
}

void TfrmSf_sub::btnCancelClick() {
  // The row goes back to the opener unposted.
  if (bills_.state() == db::Query::State::Edit) bills_.cancel();
  reject();
}

// Reads the paid bill again by its id with a query of its own, so the receipt does not depend on
// where bills_ stands after the booking.
void TfrmSf_sub::Button1Click() {
  db::Query print(dm_.connection());
  const bool home = dm_.appState().Product == ProductKind::Home;
  print.open(bill::PaidBillPrintSql(billId_, dm_.appState().OperatorName, Clock::now(), home));
  report::PrintJob job;
  job.templateName = QStringLiteral("bill3.frf");
  job.noticeDialog = false;
  job.noticeMemo = !home;  // lodgehome's paid bill carries its footer, not the notice
  bill::AddProductFooter(job, dm_.appState().Product);
  if (isOn(dm_.appSettings().SpecialPrint1)) {
    job.captionMemos = false;
    // The fees are taken from the row to be printed, so an empty result gets no such memo.
    if (!print.isEmpty())
      job.memos.insert(QStringLiteral("Memo_ts1"), bill::SelectedFeesInCapitals(print, dm_.appSettings().SpecialPrint2));
  }
  report::printDocument(job, *bill::BillPrintRows(print, dm_.appState().Product));
}

bool CollectBill(DataModule& dm, db::Query& bills) {
  if (bills.state() == db::Query::State::Browse) bills.edit();
  // Set before the dialog is built, because FormShow offers the date found in the row; a payment
  // taken this way therefore starts with today's date.
  bills.setValue(QStringLiteral("cldate"), Clock::today());
  TfrmSf_sub cashier(dm, bills);
  ui::showModal(&cashier);
  // Closing the window by its frame does not pass through btnCancelClick, so an edit still open is
  // dropped here, along with the date set above.
  if (bills.state() == db::Query::State::Edit) bills.cancel();
  return cashier.Paid();
}

void RegisterCashierForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // Returns null when the data module has no cdsCb, as there is then no bill to collect.
  dispatcher.RegisterForm(formcode::kCashier, [&dm]() -> QDialog* {
    db::Query* bills = dm.dataset(QStringLiteral("cdsCb"));
    return bills ? new TfrmSf_sub(dm, *bills) : nullptr;
  }, true);
}
