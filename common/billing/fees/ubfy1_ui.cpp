/*
 * Edits one extra fee row through a grid of boxes keyed by field name, and wraps that grid in a
 * dialog that starts, saves and prints a new fee. Leaving an amount box writes the amount to the
 * row, lets the extrafee rules recompute there when that is switched on, and reloads the boxes, so
 * the row holds the state and the boxes mirror it. The house is handed over in AppState before the
 * dialog is shown, because showing it starts the new row. Saving first takes what is still typed,
 * then posts, prints and closes.
 */
#include "common/billing/fees/ubfy1_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/fees/extra_fee.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "platform/core/clock.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

// Captions of the item columns from the configured names; lodgehome's one deposit and its rent
// have fixed captions.
QString CaptionOf(const Settings& s, const QString& field, ProductKind product) {
  static const QHash<QString, QString> fixed = {
      {QStringLiteral("fwzj"), QStringLiteral("房屋租金：")}, {QStringLiteral("znj"), QStringLiteral("滞纳金：")}};
  // The two Home cases come before the general lookups, which would otherwise give fwzj the longer
  // caption and yj the first configured deposit name.
  if (product == ProductKind::Home && field == QLatin1String("yj")) return QStringLiteral("押金：");
  if (product == ProductKind::Home && field == QLatin1String("fwzj")) return QStringLiteral("租金：");
  if (fixed.contains(field)) return fixed.value(field);
  const QStringList deposits = {QStringLiteral("yj"), QStringLiteral("yj1"), QStringLiteral("yj2"), QStringLiteral("yj3")};
  const QStringList meters = {QStringLiteral("rsfy"), QStringLiteral("lsfy"), QStringLiteral("ydfy"), QStringLiteral("mqfy")};
  // The position in the list is also the index of the configured name: yj2 is at 2 and takes
  // DepositNames[2].
  if (const int i = int(deposits.indexOf(field)); i >= 0) return s.DepositNames[i] + QStringLiteral("：");
  if (const int i = int(meters.indexOf(field)); i >= 0) return s.MeterNames[i] + QStringLiteral("费用：");
  if (field == QLatin1String("dsf")) return s.FeeNameTv + QStringLiteral("：");
  if (field == QLatin1String("swf")) return s.FeeNameOther + QStringLiteral("：");
  // The digits after "field" count from 1 and the list from 0: field3 gives 3, then index 2. A
  // column of another form needs its own case above, since text without a number would give index
  // -1.
  return s.CustomFeeNames[field.mid(5).toInt() - 1] + QStringLiteral("：");  // field1..field6
}

}  // namespace

// The row is kept by reference and has to outlive any use of the boxes.
BfyInputBox::BfyInputBox(DataModule& dm, db::Query& row, QWidget* parent) : QWidget(parent), dm_(dm), row_(row) {
  auto* grid = new QGridLayout(this);
  const auto add = [&](const QString& field, const QString& caption, int index, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(90);
    edits_.insert(field, e);
    grid->addWidget(new QLabel(caption, this), index / 4, (index % 4) * 2);
    grid->addWidget(e, index / 4, (index % 4) * 2 + 1);
    return e;
  };
  const ProductKind product = dm.appState().Product;
  int i = 0;
  add(QStringLiteral("code"), QStringLiteral("房号："), i++, true);
  add(QStringLiteral("khname"), QStringLiteral("客户名称："), i++, true);
  if (extrafee::Policy::forProduct(product).numbered) add(QStringLiteral("dj_h"), QStringLiteral("单号："), i++, true);
  add(QStringLiteral("expand9"), QStringLiteral("收费日期："), i++, true);
  add(QStringLiteral("js_man"), QStringLiteral("审核人："), i++, true);
  for (const QString& f : extrafee::ItemColumns(product)) {
    const QString caption = CaptionOf(dm.appSettings(), f, product);
    QLineEdit* e = add(f, caption, i++, false);
    MarkAmountBox(e, caption);
    // The field name is captured by value because the loop's reference is gone when the box is
    // left.
    connect(e, &QLineEdit::editingFinished, this, [this, f] { itemLeft(f); });
  }
  add(QStringLiteral("up_yskye"), QStringLiteral("上次结余："), i++, true);
  QLineEdit* received = add(QStringLiteral("hj"), QStringLiteral("实收金额："), i++, false);
  MarkAmountBox(received, QStringLiteral("实收金额"));
  connect(received, &QLineEdit::editingFinished, this, [this] { receivedLeft(); });
  add(QStringLiteral("yskye"), QStringLiteral("本次结余："), i++, true);
  // 收费方式: the charge types of the data module's list, stored by id.
  sflx_ = new QComboBox(this);
  sflx_->setObjectName(QStringLiteral("sflx_type"));
  // The blank entry has to stay at index 0, where Load falls back when the row's type is not in
  // the list.
  sflx_->addItem(QString(), QVariant());
  if (db::Query* types = dm.dataset(QStringLiteral("cdsSflx")); types && types->isOpen()) {
    for (int r = 0; r < types->recordCount(); ++r)
      sflx_->addItem(db::displayText(types->valueAt(r, types->fieldIndex(QStringLiteral("code")))),
                     types->valueAt(r, types->fieldIndex(QStringLiteral("id"))));
  }
  // activated comes from the user's choice and not from setCurrentIndex, so Load can set the box
  // without writing to the row. The choice goes into the row at once, which is why Commit does not
  // collect it.
  connect(sflx_, &QComboBox::activated, this, [this] {
    if (row_.state() == db::Query::State::Insert || row_.state() == db::Query::State::Edit)
      row_.setValue(QStringLiteral("sflx_type"), sflx_->currentData());
  });
  grid->addWidget(new QLabel(QStringLiteral("收费方式："), this), i / 4, (i % 4) * 2);
  grid->addWidget(sflx_, i / 4, (i % 4) * 2 + 1);
  ++i;
  i = (i + 3) / 4 * 4;
  auto* memo = new QLineEdit(this);
  memo->setObjectName(QStringLiteral("expand20"));
  edits_.insert(QStringLiteral("expand20"), memo);
  grid->addWidget(new QLabel(QStringLiteral("详细说明："), this), i / 4, 0);
  grid->addWidget(memo, i / 4, 1, 1, 7);
}

// Safe to call from the handlers of editingFinished, since setText does not emit that signal and
// no handler starts again.
void BfyInputBox::Load() {
  const bool hasRow = row_.isOpen() && !row_.isEmpty();
  const int type = hasRow ? sflx_->findData(row_.value(QStringLiteral("sflx_type"))) : -1;
  sflx_->setCurrentIndex(type < 0 ? 0 : type);
  for (auto it = edits_.begin(); it != edits_.end(); ++it) {
    const QString& f = it.key();
    if (!row_.isOpen() || row_.isEmpty() || !row_.hasField(f)) {
      it.value()->clear();
    } else if (f == QLatin1String("hj") || f == QLatin1String("yskye") || f == QLatin1String("up_yskye") ||
               extrafee::ItemColumns(dm_.appState().Product).contains(f)) {
      it.value()->setText(row_.asMoney(f).toPlainText());
    } else if (f == QLatin1String("expand9")) {
      // The day of the fee; its time only when one was recorded.
      const QDateTime when = row_.asDateTime(f);
      it.value()->setText(!when.isValid() ? QString()
                          : when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-MM-dd"))
                                                       : when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
      it.value()->setText(row_.asString(f));
    }
    it.value()->setCursorPosition(0);  // a text wider than its box shows its beginning
  }
}

bool BfyInputBox::Commit() {
  // Outside insert and edit the row takes no values, so there is nothing to collect and the caller
  // may go on.
  if (row_.state() != db::Query::State::Insert && row_.state() != db::Query::State::Edit) return true;
  if (!CheckAmountBoxes(this)) return false;
  // An amount typed but not yet taken (its box never lost the cursor) is taken as leaving it
  // would; the amount received last, so that what was typed there stands.
  for (const QString& f : extrafee::ItemColumns(dm_.appState().Product))
    if (AmountOfText(edits_.value(f)->text()) != row_.asMoney(f)) itemLeft(f);
  // Comparing with the row keeps an amount that was already taken from starting the rule a second
  // time.
  if (AmountOfText(edits_.value(QStringLiteral("hj"))->text()) != row_.asMoney(QStringLiteral("hj"))) receivedLeft();
  row_.setValue(QStringLiteral("expand20"), edits_.value(QStringLiteral("expand20"))->text());
  return true;
}

// The amount of a box that was left; false (the box keeps the cursor) when it holds no number.
bool BfyInputBox::takeAmount(const QString& field) {
  QLineEdit* e = edits_.value(field);
  if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
  if (!CheckNumeric(e->text())) {
    e->setFocus();
    return false;
  }
  // A row that is not being edited also gives false, so the callers stop before they recompute or
  // reload.
  if (row_.state() != db::Query::State::Insert && row_.state() != db::Query::State::Edit) return false;
  row_.setValue(field, AmountOfText(e->text()).toYuan());
  return true;
}

// The amount has to be in the row before ItemChanged, which works on the row alone; Load then
// shows what the rule changed.
void BfyInputBox::itemLeft(const QString& field) {
  if (!takeAmount(field)) return;
  if (recompute_) extrafee::ItemChanged(row_);
  Load();
}

void BfyInputBox::receivedLeft() {
  if (!takeAmount(QStringLiteral("hj"))) return;
  if (recompute_) extrafee::ReceivedChanged(row_);
  Load();
}

// Has to happen in the destructor body, while cdsBill still exists. The boxes are child widgets,
// deleted by the QWidget base after the members are gone, and a late editingFinished would reach a
// destroyed row.
TfrmBfy1::~TfrmBfy1() { bill::SilenceBoxes(this); }

TfrmBfy1::TfrmBfy1(DataModule& dm, QWidget* parent) : QDialog(parent), cdsBill(dm.connection()), dm_(dm) {
  setObjectName(QStringLiteral("frmBfy1"));
  setWindowTitle(extrafee::kTitle);
  box_ = new BfyInputBox(dm, cdsBill, this);
  auto* save = new QPushButton(QStringLiteral("保存"), this);
  save->setObjectName(QStringLiteral("btnSave"));
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  layout->addLayout(buttons);
}

void TfrmBfy1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  btnAddClick();
}

void TfrmBfy1::btnAddClick() {
  try {
    // StartEntry comes first because FillHouse works on the row it begins. After an error the
    // message is shown and Load still runs, leaving the boxes empty when there is no row.
    extrafee::StartEntry(dm_, cdsBill, QDateTime(Clock::today(), QTime(0, 0)));
    extrafee::FillHouse(dm_, cdsBill);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  box_->Load();
  if (QLineEdit* first = box_->edit(QStringLiteral("yj"))) first->setFocus();
}

void TfrmBfy1::btnSaveClick() {
  if (!box_->Commit()) return;
  // A refused save shows its reason and leaves the dialog open for correction. The voucher is
  // printed after posting because it is read back by the row's id.
  const extrafee::SaveResult r = extrafee::Save(dm_, cdsBill);
  if (!r.posted) return ui::info(r.message);
  PrintExtraFeeVoucher(dm_, cdsBill.asInt(QStringLiteral("id")));
  accept();
}

void PrintExtraFeeVoucher(DataModule& dm, qlonglong id) {
  // An id of 0 stands for no saved fee, and nothing is printed.
  if (id == 0) return;
  db::Query q(dm.connection());
  const ProductKind product = dm.appState().Product;
  try {
    q.open(extrafee::VoucherSql(id, product));
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  report::printDocument(extrafee::VoucherJob(dm.appSettings(), product), q);
}

void OpenExtraFeeOfHouse(DataModule& dm, db::Query& houses) {
  AppState& s = dm.appState();
  if (!s.RightExtraFees) return ui::info(QStringLiteral("你没有中途补交费用权力，不能进行操作！"));
  if (!houses.isOpen() || houses.isEmpty()) return ui::info(QStringLiteral("没有房号信息，请先增加房号！"));
  const QString code = houses.asString(QStringLiteral("code"));
  if (!houses.asBool(QStringLiteral("expand10")))
    return ui::info(code + QStringLiteral("房号还没出租，不能补交费用，请核对！"));
  const qlonglong id = houses.asInt(QStringLiteral("id"));
  // The hand-over has to be complete before the dialog is shown, as its show event starts the
  // entry.
  s.CurHouseId = QString::number(id);
  s.CurHouseCode = code;
  s.CurHouseInnerCode = houses.asString(QStringLiteral("dxze"));
  s.CurHouseBranch = houses.asString(QStringLiteral("expand30"));
  // The balance as it stands now, not as the list was last read.
  s.CurHouseBalance = db::displayText(
      dm.connection()->scalar(QStringLiteral("select iif(isnull(yskye),0,yskye) from baseinfo where id=") + QString::number(id)));
  TfrmBfy1 entry(dm);
  ui::showModal(&entry);
  // The list is read again even when the entry was cancelled. A failure here is not reported,
  // since the entry is already over and just the refresh is lost.
  try {
    houses.reopen();
  } catch (const db::Error&) {
  }
}
