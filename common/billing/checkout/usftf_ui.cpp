/*
 * Carries a house through check-out in two dialogs: the first takes the final meter readings, the
 * second shows the resulting record, lets the amounts be corrected and posts it. Both take the
 * house from AppState, so CurHouseId and CurHouseCode must be set before either is used.
 * TfrmSfTf::FormShow has to succeed before its window is shown: it runs the readings dialog, has
 * StartCheckout fill the record and loads the boxes. After that, each amount that is left is
 * stored into the record and the refund is recomputed, until BitBtn7Click hands the record to
 * FinishCheckout. The functions at the end open the window from the house list or through the form
 * dispatcher, and build the print job.
 */
#include "common/billing/checkout/usftf_ui.h"
#include "common/engine/records.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/settle_ui.h"
#include "common/clients/client_widgets_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/houses/ufw_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/db/table_model.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

// Indexed by meter in the order of Settings::MeterNames. These names are for the boxes only: meter
// 0 gets "edt_uprs" for the previous reading and "edt_rs" for the new one.
const char* const kCheckoutReadingNames[4] = {"rs", "ls", "df", "mq"};
const char* const kUsageColumns[4] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
const char* const kMeterFeeColumns[4] = {"rsfy", "lsfy", "ydfy", "mqfy"};
// The check-out record numbers its deposits from 1, while the extra-fee rows use yj, yj1, yj2 and
// yj3 for the same four.
const char* const kDepositColumns[4] = {"yj1", "yj2", "yj3", "yj4"};

QString name(const char* prefix, const char* column) { return QLatin1String(prefix) + QLatin1String(column); }

QLineEdit* amountEdit(QWidget* parent, const char* column) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name("edt_", column));
  e->setMinimumWidth(80);
  e->setAlignment(Qt::AlignRight);
  return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TfrmTf_sub::TfrmTf_sub(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmTf_sub"));
  setWindowTitle(QStringLiteral("退房水电刻度录入"));
  // Without a close button the dialog is meant to be left through its confirm button. Qt's own
  // rejection on Esc remains, and TfrmSfTf::FormShow then gives up the check-out.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);
  const Settings& settings = dm.appSettings();
  lblHouse_ = new QLabel(this);
  lblHouse_->setObjectName(QStringLiteral("lblHouse"));
  lblLastDate_ = new QLabel(this);
  lblLastDate_->setObjectName(QStringLiteral("lblLastDate"));

  auto* group = new QGroupBox(QStringLiteral("退房刻度"), this);
  auto* grid = new QGridLayout(group);
  for (int m = 0; m < 4; ++m) {
    previous_[m] = new QLineEdit(group);
    previous_[m]->setObjectName(name("edt_up", kCheckoutReadingNames[m]));
    current_[m] = new QLineEdit(group);
    current_[m]->setObjectName(name("edt_", kCheckoutReadingNames[m]));
    for (QLineEdit* e : {previous_[m], current_[m]}) e->setMinimumWidth(100);
    // Enter and Tab go from one new reading to the next; the previous one is corrected by clicking it.
    previous_[m]->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(new QLabel(settings.MeterNames[m] + QStringLiteral("前刻度："), group), m, 0);
    grid->addWidget(previous_[m], m, 1);
    grid->addWidget(new QLabel(settings.MeterNames[m] + QStringLiteral("现刻度："), group), m, 2);
    grid->addWidget(current_[m], m, 3);
  }
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &TfrmTf_sub::btnOkClick);

  auto* head = new QHBoxLayout;
  head->addWidget(lblHouse_);
  head->addStretch();
  head->addWidget(lblLastDate_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(group);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  // Called from the constructor so that the proposal is there when the caller asks ready() and
  // problem(), which happens before the dialog is shown.
  FormShow();
}

void TfrmTf_sub::FormShow() {
  // The proposal is kept as a member because btnOkClick hands it to ConfirmReadings together with
  // the texts then in the boxes.
  proposal_ = checkout::ProposeReadings(*dm_.connection(), dm_.appState().CurHouseId);
  lblHouse_->setText(QStringLiteral("房号：") + dm_.appState().CurHouseCode);
  lblLastDate_->setText(QStringLiteral("最后抄表时间：") + proposal_.lastReadingDate.toString(QStringLiteral("yyyy-MM-dd")));
  for (int m = 0; m < 4; ++m) {
    previous_[m]->setText(proposal_.meters[m].previous);
    current_[m]->setText(proposal_.meters[m].current);
  }
  current_[0]->setFocus();
}

// Previous readings are sent along with the new ones, since they can be corrected here too. On
// failure the message is shown and the dialog stays open with the typed values.
void TfrmTf_sub::btnOkClick() {
  std::array<QString, 4> previous, finals;
  for (int m = 0; m < 4; ++m) {
    previous[m] = previous_[m]->text().trimmed();
    finals[m] = current_[m]->text().trimmed();
  }
  const checkout::MeterResult r = checkout::ConfirmReadings(dm_, proposal_, previous, finals);
  if (!r.ok) return ui::info(r.message);
  accept();
}

// ---------------------------------------------------------------------------------------------

TfrmSfTf::~TfrmSfTf() { bill::SilenceBoxes(this); }

// Builds and binds the widgets, but apart from the payment ways it loads no data; the record and
// the extra fees arrive in FormShow.
TfrmSfTf::TfrmSfTf(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), ownRecord_(dm.connection()), extraFees_(dm.connection()) {
  setObjectName(QStringLiteral("frmSfTf"));
  setWindowTitle(QStringLiteral("退房处理"));
  // Uses the shared dataset if the data module has one under this name, otherwise the window's own
  // query, so record_ is never null afterwards.
  record_ = dm.dataset(QStringLiteral("cdsTf"));
  if (!record_) record_ = &ownRecord_;
  const Settings& st = dm.appSettings();
  // Decides between one deposit box and four, and likewise the deposit columns of the extra-fee
  // grid and the number of sums shown below it.
  oneDeposit_ = checkout::CheckoutPolicy::forProduct(dm.appState().Product).depositsOneColumn;

  auto* info = new QGroupBox(QStringLiteral("退房信息"), this);
  auto* ig = new QGridLayout(info);
  auto addText = [&](int row, int col, const QString& caption, const char* column, bool readOnly) {
    auto* e = new QLineEdit(info);
    e->setObjectName(name("edt_", column));
    e->setReadOnly(readOnly);
    ig->addWidget(new QLabel(caption, info), row, col * 2);
    ig->addWidget(e, row, col * 2 + 1);
    fields_.bind(e, QLatin1String(column), bill::RowFields::Kind::Text, caption);
    return e;
  };
  addText(0, 0, QStringLiteral("房号："), "fw_code", true);
  addText(0, 1, QStringLiteral("联系人："), "lxr", true);
  addText(0, 2, QStringLiteral("收费类型："), "jzlx", true);
  auto* rent = amountEdit(info, "fwzj");
  rent->setReadOnly(true);
  ig->addWidget(new QLabel(QStringLiteral("每月租金："), info), 1, 0);
  ig->addWidget(rent, 1, 1);
  fields_.bind(rent, QStringLiteral("fwzj"), bill::RowFields::Kind::Number, QStringLiteral("每月租金"));
  auto* date = new QLineEdit(info);
  date->setObjectName(QStringLiteral("edt_tfdate"));
  ig->addWidget(new QLabel(QStringLiteral("退房日期："), info), 1, 2);
  ig->addWidget(date, 1, 3);
  fields_.bind(date, QStringLiteral("tfdate"), bill::RowFields::Kind::Date, QStringLiteral("退房日期"));

  auto* fees = new QGroupBox(QStringLiteral("水电及其他费用"), this);
  auto* fg = new QGridLayout(fees);
  // The deposit flag is captured by the connection and travels through amountExit to
  // RecomputeRefund; it is true just for the four separate deposit boxes.
  auto addAmount = [&](QGridLayout* g, QWidget* parent, int row, int col, const QString& caption, const char* column,
                       bool deposit) {
    auto* e = amountEdit(parent, column);
    g->addWidget(new QLabel(caption, parent), row, col * 2);
    g->addWidget(e, row, col * 2 + 1);
    fields_.bind(e, QLatin1String(column), bill::RowFields::Kind::Number, caption);
    connect(e, &QLineEdit::editingFinished, this, [this, e, deposit] { amountExit(e, deposit); });
  };
  for (int m = 0; m < 4; ++m) {
    addAmount(fg, fees, m, 0, st.MeterNames[m] + QStringLiteral("用量："), kUsageColumns[m], false);
    addAmount(fg, fees, m, 1, st.MeterNames[m] + QStringLiteral("费用："), kMeterFeeColumns[m], false);
  }
  // The TV, other and custom fees fill two more columns of four.
  const char* others[] = {"dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6"};
  // Indexes 0 and 1 are the TV and other fees, and 2 to 7 take CustomFeeNames[f - 2]. For f = 5
  // that is field4 with CustomFeeNames[3], placed in row 5 % 4 = 1 and pair column 2 + 5 / 4 = 3.
  for (int f = 0; f < 8; ++f) {
    const QString caption = f == 0 ? st.FeeNameTv : f == 1 ? st.FeeNameOther : st.CustomFeeNames[f - 2];
    addAmount(fg, fees, f % 4, 2 + f / 4, caption + QStringLiteral("："), others[f], false);
  }

  auto* money = new QGroupBox(QStringLiteral("押金及退款"), this);
  auto* mg = new QGridLayout(money);
  addAmount(mg, money, 0, 0, QStringLiteral("应收房租："), "thfz", false);
  addAmount(mg, money, 1, 0, QStringLiteral("违约金："), "wyj", false);
  // lodgehome refunds one deposit total (the stay's and those taken during it) in one box;
  // lodgedesk keeps the four deposits, each with what was taken during the stay.
  if (oneDeposit_)
    addAmount(mg, money, 0, 1, QStringLiteral("应退押金："), "yj", false);
  else
    for (int d = 0; d < 4; ++d)
      addAmount(mg, money, d, 1, st.DepositNames[d] + QStringLiteral("："), kDepositColumns[d], true);
  lblBalance_ = new QLabel(money);
  lblBalance_->setObjectName(QStringLiteral("lbl_yskye"));
  lblRefund_ = new QLabel(money);
  lblRefund_->setObjectName(QStringLiteral("lbl_tfje"));
  QFont big = lblRefund_->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 3);
  lblRefund_->setFont(big);
  mg->addWidget(new QLabel(QStringLiteral("上次结余："), money), 2, 0);
  mg->addWidget(lblBalance_, 2, 1);
  mg->addWidget(new QLabel(QStringLiteral("财务退还金额："), money), 3, 0);
  mg->addWidget(lblRefund_, 3, 1);
  payWay_ = new QComboBox(money);
  payWay_->setObjectName(QStringLiteral("cb_sflx_type"));
  // The choice is not bound to fields_; BitBtn7Click reads its id and writes it into the record.
  clients::FillIdChoices(payWay_, *dm.connection(), QString::fromLatin1(records::kPaymentWaysSql));
  mg->addWidget(new QLabel(QStringLiteral("收费方式："), money), 4, 2);
  mg->addWidget(payWay_, 4, 3);
  auto* memo = new QLineEdit(money);
  memo->setObjectName(QStringLiteral("edt_memo"));
  mg->addWidget(new QLabel(QStringLiteral("备注："), money), 5, 0);
  mg->addWidget(memo, 5, 1, 1, 3);
  fields_.bind(memo, QStringLiteral("memo"), bill::RowFields::Kind::Text);

  auto* extra = new QGroupBox(QStringLiteral("中途补交费用押金进出情况"), this);
  auto* ev = new QVBoxLayout(extra);
  std::vector<db::TableModel::Column> extraColumns = {{QStringLiteral("expand9"), QStringLiteral("收费日期")},
                                                      {QStringLiteral("glc"), oneDeposit_ ? QStringLiteral("管理处") : QStringLiteral("楼栋号")},
                                                      {QStringLiteral("code"), QStringLiteral("房号")},
                                                      {QStringLiteral("khname"), QStringLiteral("客户名称")}};
  if (oneDeposit_) {
    extraColumns.push_back({QStringLiteral("yj"), QStringLiteral("押金")});
  } else {
    extraColumns.push_back({QStringLiteral("dj_h"), QStringLiteral("单号")});
    extraColumns.push_back({QStringLiteral("yj"), st.DepositNames[0]});
    // DepositNames[d] belongs to column yj plus d here, so the second deposit is yj1, where the
    // check-out record has it in yj2.
    for (int d = 1; d < 4; ++d) extraColumns.push_back({QStringLiteral("yj%1").arg(d), st.DepositNames[d]});
  }
  for (const auto& [column, caption] : {std::pair{"expand20", "详细说明"}, {"js_man", "审核人"}, {"js_date", "审核时间"}})
    extraColumns.push_back({QLatin1String(column), QString::fromUtf8(caption)});
  // The query is still closed at this point; FormShow opens it and refreshes the model.
  extraModel_ = new db::TableModel(&extraFees_, extraColumns, this);
  auto* view = new QTableView(extra);
  view->setObjectName(QStringLiteral("gridExtraFees"));
  view->setModel(extraModel_);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setMinimumHeight(110);
  view->horizontalHeader()->setStretchLastSection(true);
  lblExtraSums_ = new QLabel(extra);
  lblExtraSums_->setObjectName(QStringLiteral("lblExtraSums"));
  ev->addWidget(view);
  ev->addWidget(lblExtraSums_);

  BitBtn7 = new QPushButton(QStringLiteral("确定"), this);
  BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(BitBtn7, &QPushButton::clicked, this, &TfrmSfTf::BitBtn7Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn7);
  buttons->addWidget(cancel);

  auto* top = new QHBoxLayout;
  top->addWidget(fees, 3);
  top->addWidget(money, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(info);
  layout->addLayout(top);
  layout->addWidget(extra);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
}

// Returns false when the check-out cannot begin, after a message or after the readings dialog was
// rejected, and the caller must not go on with the window then. On success the boxes hold the new
// record.
bool TfrmSfTf::FormShow() {
  // A dialog closed without its confirmation must not leave another check-out's readings.
  checkout::ResetReadings(dm_.appState());
  TfrmTf_sub readings(dm_, this);
  if (!readings.ready()) {
    ui::info(readings.problem());
    return false;
  }
  // The readings have to be accepted before StartCheckout runs, because the record is made after
  // them and not corrected by them later.
  if (ui::showModal(&readings) != QDialog::Accepted) return false;
  QString message;
  // The record must come out of this in the Insert state: amountExit and BitBtn7Click do nothing
  // in any other.
  if (!checkout::StartCheckout(dm_, *record_, &message, checkout::CheckoutPolicy::forProduct(dm_.appState().Product))) {
    ui::info(message);
    return false;
  }
  // The deposits paid with extra fees in this stay: the rows the record counted.
  extraFees_.open(QStringLiteral("select * from bfy where ") +
                  checkout::StayExtraFeeCondition(*dm_.connection(), *record_, oneDeposit_) +
                  QStringLiteral(" order by expand9"));
  extraModel_->refresh();
  Money sums[4];
  // Adds up each deposit over all rows: two rows with 200 and 300 in yj give sums[0] = 500. All
  // four are summed in either case, but with a single deposit just the first is shown.
  for (int r = 0; r < extraFees_.recordCount(); ++r) {
    extraFees_.moveTo(r);
    for (int d = 0; d < 4; ++d) sums[d] += extraFees_.asMoney(d == 0 ? QStringLiteral("yj") : QStringLiteral("yj%1").arg(d));
  }
  QString sumsText = QStringLiteral("合计");
  const auto& names = dm_.appSettings().DepositNames;
  for (int d = 0; d < (oneDeposit_ ? 1 : 4); ++d)
    sumsText += QStringLiteral("  %1：%2").arg(oneDeposit_ ? QStringLiteral("押金") : names[d], sums[d].toText());
  lblExtraSums_->setText(sumsText + QStringLiteral("  记录数：%1").arg(extraFees_.recordCount()));
  fields_.load(*record_);
  showAmounts();
  if (auto* rentOwed = findChild<QLineEdit*>(QStringLiteral("edt_thfz"))) rentOwed->setFocus();
  return true;
}

// Balance and refund are labels outside fields_, so this has to be called whenever the record's
// amounts may have changed.
void TfrmSfTf::showAmounts() {
  lblBalance_->setText(record_->asMoney(QStringLiteral("yskye")).toText());
  lblRefund_->setText(record_->asMoney(QStringLiteral("tfje")).toText());
}

// A box can still lose focus when no new record is open, hence the state check. The box just left
// is checked first, then all the others, because the store writes every box into the record and
// one bad number would go in with the rest.
void TfrmSfTf::amountExit(QLineEdit* edit, bool deposit) {
  if (record_->state() != db::Query::State::Insert) return;
  if (!bill::CheckNumberEdit(edit)) return;
  if (fields_.firstInvalid()) return;
  fields_.store(*record_);
  checkout::RecomputeRefund(*record_, dm_.appSettings().RoundToYuan, deposit);
  showAmounts();
}

// Stores and recomputes once more before posting, so that changes which did not pass through
// amountExit, such as the date or the memo, are in the record and the refund matches the final
// amounts.
void TfrmSfTf::BitBtn7Click() {
  if (record_->state() != db::Query::State::Insert) return;
  if (!fields_.checkEdits()) return;
  fields_.store(*record_);
  const QString payWay = payWay_->currentData().toString();
  // A choice without a numeric id is stored as null instead of being turned into 0.
  record_->setValue(QStringLiteral("sflx_type"), db::isNumber(payWay) ? QVariant(payWay.toLongLong()) : QVariant());
  checkout::RecomputeRefund(*record_, dm_.appSettings().RoundToYuan, false);
  showAmounts();
  const checkout::CheckoutPolicy policy = checkout::CheckoutPolicy::forProduct(dm_.appState().Product);
  const checkout::Result r = checkout::FinishCheckout(dm_, *record_, policy);
  // The window closes after a successful posting alone. In the other cases it stays open with the
  // record as it is, so the operator can read the message, put the matter right and confirm again.
  switch (r.status) {
    case checkout::Result::Status::Posted:
      // Printed before accept(), while record_ still supplies the id of the posted row.
      if (dm_.appSettings().PrintCheckoutAtOnce == QStringLiteral("1")) print();
      accept();
      return;
    case checkout::Result::Status::UnpaidBill:
      ui::info(r.message);
      // Without this policy the message is all the operator gets; with it, the payment window
      // opens for the same house.
      if (!policy.paymentAfterUnpaidBill) return;
      // The function code is switched before the payment window opens, and this handler does not
      // put the old one back.
      dm_.appState().CurrentFunctionCode = 28;
      OpenPaymentWindow(record_->asString(QStringLiteral("fw_code")), QString());
      return;
    default:
      ui::info(r.message);
  }
}

void TfrmSfTf::print() {
  QString sql;
  dm_.BuildSql(4, record_->asString(QStringLiteral("id")), QString(), true, sql);
  // A query of its own keeps record_ on its row while the print data is read.
  db::Query q(dm_.connection());
  q.open(sql);
  report::printDocument(CheckoutPrintJob(dm_.appState().Product, record_->asString(QStringLiteral("id"))), q);
}

// Shared by the first print and the later reprint so that both use the same template and footer.
// The record number is added for the Home product alone, and left out when the id is empty.
report::PrintJob CheckoutPrintJob(ProductKind product, const QString& recordId) {
  report::PrintJob job;
  job.templateName = QStringLiteral("Check-out.frf");
  bill::AddProductFooter(job, product);
  if (product == ProductKind::Home && !recordId.isEmpty())
    job.memos.insert(QStringLiteral("Memo_dh"), QStringLiteral("单号：") + recordId);
  return job;
}

// Refuses when no house with a code is selected, or when expand10 is false, which the message
// treats as not let. Both checks come before AppState is touched, so a refused call leaves the
// former house in place.
void CheckoutSelectedHouse(DataModule& dm, TfrmFw& houses) {
  db::Query& row = houses.cdsFw;
  if (!row.isOpen() || row.isEmpty() || row.asString(QStringLiteral("code")).trimmed().isEmpty())
    return ui::info(QStringLiteral("请选择房号!"));
  if (!row.asBool(QStringLiteral("expand10")))
    return ui::info(row.asString(QStringLiteral("code")) + QStringLiteral("房号还没出租，请核对!"));
  AppState& st = dm.appState();
  // These must be set before the window's FormShow, because the readings dialog looks up its
  // proposal by CurHouseId.
  st.CurHouseId = row.asString(QStringLiteral("id"));
  st.CurHouseCode = row.asString(QStringLiteral("code"));
  st.CurHouseBranch = row.asString(QStringLiteral("expand30"));
  TfrmSfTf window(dm, &houses);
  if (!window.FormShow()) return;
  // The house list is read again after an accepted check-out, as its rows may no longer match the
  // database.
  if (ui::showModal(&window) == QDialog::Accepted) row.reopen();
}

void RegisterCheckoutForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // FormShow runs while the window is being created, and the window is returned even if it fails.
  // The rejection is therefore queued with a zero timer, so that it arrives once the event loop
  // runs and not before the dispatcher has the window. Using the window as the timer's context
  // drops the call if the window is deleted first.
  dispatcher.RegisterForm(formcode::kCheckout, [&dm]() -> QDialog* {
    auto* window = new TfrmSfTf(dm);
    // Opened from the dashboard or the home page with the house handed over.
    if (!window->FormShow()) QTimer::singleShot(0, window, &QDialog::reject);
    return window;
  }, true);
}
