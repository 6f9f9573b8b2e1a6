/*
 * The window for parking fees: an input box above a list, with the SQL, saving, deleting and
 * receipt taken from parkingfee. Values go two ways: loadBox fills the boxes from the current row,
 * and commitBox writes amount, date and memo back into it. commitBox must run before saveRow,
 * since a date it could not read is only remembered in badDate_ and it is saveRow that refuses it.
 * Space and tenant cannot be typed; they come from the picker through the application state.
 */
#include "lodgehome/windows/ubfy_cw_ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "common/shell/ctr_form.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "lodgehome/windows/parking_fee.h"
#include "lodgehome/windows/usel_fw_cw_ui.h"
#include "platform/core/clock.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {
// loadBox writes dates in this format and commitBox reads them back in it, so a date left alone
// survives the round trip.
const QString kDate = QStringLiteral("yyyy-MM-dd");

QLineEdit* boxEdit(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(readOnly);
  return e;
}
}  // namespace

// The input widgets are made before build, which takes the finished box together with the list's
// columns and captions.
TfrmBfy_cw::TfrmBfy_cw(DataModule& dm, QWidget* parent) : RecordWindow(dm, parent) {
  resize(980, 640);
  auto* box = new QGroupBox(QStringLiteral("信息输入框"), this);
  auto* l = new QGridLayout(box);
  edtSpace = boxEdit(box, "cw_code", true);
  edtTenant = boxEdit(box, "zkhname", true);
  edtDate = boxEdit(box, "expand9", false);
  edtHj = boxEdit(box, "hj", false);
  edtMemo = boxEdit(box, "memo", false);
  edtReviewer = boxEdit(box, "js_man", true);
  SpeedButton1 = bill::NamedButton(box, "SpeedButton1", QStringLiteral("选"));
  SpeedButton1->setMaximumWidth(32);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmBfy_cw::SpeedButton1Click);
  connect(edtHj, &QLineEdit::editingFinished, this, &TfrmBfy_cw::RzDBEdit1Exit);
  MarkAmountBox(edtHj, QStringLiteral("实收金额"));
  l->addWidget(new QLabel(QStringLiteral("车位编号："), box), 0, 0);
  l->addWidget(edtSpace, 0, 1);
  l->addWidget(SpeedButton1, 0, 2);
  l->addWidget(new QLabel(QStringLiteral("客户名称："), box), 0, 3);
  l->addWidget(edtTenant, 0, 4);
  l->addWidget(new QLabel(QStringLiteral("收费日期："), box), 0, 5);
  l->addWidget(edtDate, 0, 6);
  l->addWidget(new QLabel(QStringLiteral("实收金额："), box), 1, 0);
  l->addWidget(edtHj, 1, 1);
  l->addWidget(new QLabel(QStringLiteral("（元）"), box), 1, 2);
  l->addWidget(new QLabel(QStringLiteral("审核人："), box), 1, 3);
  l->addWidget(edtReviewer, 1, 4);
  l->addWidget(new QLabel(QStringLiteral("详细说明："), box), 2, 0);
  l->addWidget(edtMemo, 2, 1, 1, 6);

  build({"frmBfy_cw",
         parkingfee::kTitle,
         QStringLiteral("车位编号"),
         {{"expand9", "收费日期"},
          {"cw_code", "车位编号"},
          {"id", "单号"},
          {"zkhname", "客户名称"},
          {"hj", "实收金额"},
          {"memo", "详细说明"},
          {"js_man", "审核人"},
          {"js_date", "审核时间"}},
         "BitBtn1",
         QStringLiteral("收费单"),
         QStringLiteral("数据审核"),
         QStringLiteral("数据取消审核"),
         QString()},
        box);
}

// A spontaneous event comes from the window system, such as a restore after minimising; it does
// not run BitBtn22Click again.
void TfrmBfy_cw::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) BitBtn22Click();
}

bool TfrmBfy_cw::editing() const {
  return records.state() == db::Query::State::Insert || records.state() == db::Query::State::Edit;
}

// The drill-down names its fee by the receipt's id: exactly that fee, whatever the dates.
bool TfrmBfy_cw::listsByNumber() const { return !edt_dh->text().trimmed().isEmpty(); }

QString TfrmBfy_cw::listSql() const {
  return parkingfee::ListSql(dtStart->date(), dtEnd->date(), edtCheck->text(), Edit1->text(), edt_dh->text());
}

// With a closed query or no hj field the index is -1, the loop does not run, and the sum stays as
// Money starts.
QString TfrmBfy_cw::footerText() const {
  const int count = records.isOpen() ? records.recordCount() : 0;
  Money sum;
  const int hj = records.isOpen() ? records.fieldIndex(QStringLiteral("hj")) : -1;
  for (int r = 0; hj >= 0 && r < count; ++r) sum += records.moneyAt(r, hj);
  return QStringLiteral("记录数：%1    实收金额合计：%2").arg(count).arg(sum.toText());
}

// Without a current row all boxes are emptied, so nothing of an earlier fee stays on screen.
void TfrmBfy_cw::loadBox() {
  const bool has = records.isOpen() && !records.isEmpty();
  const auto text = [&](const char* f) { return has ? records.asString(QLatin1String(f)) : QString(); };
  edtSpace->setText(text("cw_code"));
  edtTenant->setText(text("zkhname"));
  edtDate->setText(has ? records.asDate(QStringLiteral("expand9")).toString(kDate) : QString());
  edtHj->setText(has ? records.asMoney(QStringLiteral("hj")).toPlainText() : QString());
  edtMemo->setText(text("memo"));
  edtReviewer->setText(text("js_man"));
}

// Returns true even for a bad date. "2024-02-30" is no valid day: badDate_ is set and expand9
// keeps its value, while amount and memo are still taken over. An empty date is stored as null.
// badDate_ is cleared first, so a corrected date is accepted on the next try.
bool TfrmBfy_cw::commitBox() {
  badDate_.clear();
  if (!editing()) return true;
  // The amount as typed, also when its box never lost the cursor.
  records.setValue(QStringLiteral("hj"), AmountOfText(edtHj->text()).toYuan());
  const QString typed = edtDate->text().trimmed();
  const QDate day = QDate::fromString(typed, kDate);
  if (!typed.isEmpty() && !day.isValid()) badDate_ = QStringLiteral("日期输入不正确，请按 yyyy-mm-dd 输入！");
  else records.setValue(QStringLiteral("expand9"), day.isValid() ? QVariant(day) : QVariant());
  records.setValue(QStringLiteral("memo"), edtMemo->text());
  return true;
}

QWidget* TfrmBfy_cw::firstEdit() const { return edtHj; }

// The new row needs an open list to be inserted into; without one the click does nothing.
void TfrmBfy_cw::btnAddClick() {
  if (!records.isOpen()) return;
  parkingfee::StartEntry(records, Clock::today());
  startEditing();
}

// The picker is destroyed before its choice is read, which works because the choice lies in the
// application state. Outside editing the choice is not taken into the row.
void TfrmBfy_cw::SpeedButton1Click() {
  {
    TfrmSel_fw_cw picker(dm_, this);
    ui::showModal(&picker);
  }
  if (!editing() || !parkingfee::TakeSpace(dm_.appState(), records)) return;
  loadBox();
}

// Brings the amount into the row as soon as the box is left. Text that CheckNumberEdit turns down
// is not written, so the row keeps its former amount.
void TfrmBfy_cw::RzDBEdit1Exit() {
  if (!editing()) return;
  if (!bill::CheckNumberEdit(edtHj)) return;
  records.setValue(QStringLiteral("hj"), AmountOfText(edtHj->text()).toYuan());
}

QString TfrmBfy_cw::saveRow() {
  if (!badDate_.isEmpty()) return badDate_;
  return parkingfee::Save(dm_, records);
}

bool TfrmBfy_cw::deleteRow(QString* message) { return parkingfee::Delete(dm_, records, message); }

// A row not yet saved may have no id and then prints nothing. The receipt is read afresh by id, so
// it shows the fee as stored and not what is being typed.
void TfrmBfy_cw::PrintClick() {
  if (!records.isOpen() || records.isEmpty() || records.isNull(QStringLiteral("id"))) return;
  db::Query print(dm_.connection());
  try {
    print.open(parkingfee::ReceiptSql(records.asInt(QStringLiteral("id"))));
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  if (print.isEmpty()) return ui::info(report::kNoDataMessage);
  report::printDocument(parkingfee::ReceiptJob(), print);
}

// The factory keeps dm by reference, so dm must live as long as the dispatcher can open this
// window.
void RegisterParkingFeeForm(Tclass_ctr_form& ctr, DataModule& dm) {
  ctr.RegisterForm(formcode::kParkingFeeRecords, [&dm] { return new TfrmBfy_cw(dm); }, true);
}
