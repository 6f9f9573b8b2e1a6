/*
 * Dialogs for the meters that several houses share: a house list edited one row at a time, and two
 * modal windows opened from it, one giving a whole building a number and one spreading an amount
 * over a month's bills. The list's grid, edit box and buttons work on one query, whose current row
 * is the house to be edited and whose state tells browsing from editing. Typed text goes to the
 * functions of namespace shared, which check it and write; a returned message is a refusal and is
 * shown with the window left open. The meter kind given at construction selects the column and the
 * captions throughout. The list is read again after either modal window closes.
 */
#include "common/billing/readings/u_ftsb_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

using shared::MeterKind;

Tfrm_ftsb::Tfrm_ftsb(DataModule& dm, MeterKind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), kind_(kind), houses_(std::make_unique<db::Query>(dm.connection())) {
  const bool water = kind == MeterKind::Water;
  const QString meter = shared::TextsOf(kind).meter;
  setObjectName(water ? QStringLiteral("frm_ftsb") : QStringLiteral("frm_ftdb"));
  setWindowTitle(QStringLiteral("分摊") + meter + QStringLiteral("对应房号设置"));
  const QString column = QLatin1String(shared::TextsOf(kind).houseColumn);

  // The model reads the same query that the edit and save handlers change, so those call refresh()
  // on it after a reopen or a save.
  model_ = new db::TableModel(houses_.get(),
                              {{QStringLiteral("expand7"), QStringLiteral("楼栋号")},
                               {QStringLiteral("code"), QStringLiteral("房号")},
                               {QStringLiteral("dxze"), QStringLiteral("内部编码")},
                               {column, QStringLiteral("分摊") + meter + QStringLiteral("编号")},
                               {QStringLiteral("expand10"), QStringLiteral("已入住")}},
                              this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Connected after setModel, which is what gives the grid the selection model used here. The
  // handler moves the query to the highlighted row, so that edit and save act on that house.
  // Outside the Browse state it does nothing, and the query stays on the row being edited.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (!i.isValid() || houses_->state() != db::Query::State::Browse) return;
    houses_->moveTo(i.row());
    houseLabel_->setText(houses_->asString(QStringLiteral("code")));
    meterEdit_->setText(houses_->asString(QLatin1String(shared::TextsOf(kind_).houseColumn)));
  });
  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("lblCount"));

  auto* editBox = new QHBoxLayout;
  editBox->addWidget(new QLabel(QStringLiteral("房号："), this));
  houseLabel_ = new QLabel(this);
  houseLabel_->setMinimumWidth(80);
  editBox->addWidget(houseLabel_);
  editBox->addWidget(new QLabel(QStringLiteral("分摊") + meter + QStringLiteral("编号："), this));
  meterEdit_ = new QLineEdit(this);
  meterEdit_->setObjectName(QStringLiteral("edtMeter"));
  meterEdit_->setToolTip(QStringLiteral("房号跟分摊") + meter + QStringLiteral("编号对应编辑框"));
  editBox->addWidget(meterEdit_);

  refresh_ = bill::NamedButton(this, QStringLiteral("刷新"), "btnRefresh");
  edit_ = bill::NamedButton(this, QStringLiteral("编辑"), "btnEdit");
  save_ = bill::NamedButton(this, QStringLiteral("保存"), "btnSave");
  cancel_ = bill::NamedButton(this, QStringLiteral("取消"), "btnCancel");
  QPushButton* quick = bill::NamedButton(this, QStringLiteral("快速设置"), "btnQuick");
  QPushButton* allocate = bill::NamedButton(this, QStringLiteral("开始自动分摊"), "btnAllocate");
  QPushButton* help = bill::NamedButton(this, QStringLiteral("帮助"), "Image1");
  // water is captured by copy: the constructor's local is gone by the time the button is clicked.
  connect(help, &QPushButton::clicked, this, [water] { ShowHelp(water ? 15 : 16); });
  connect(refresh_, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(edit_, &QPushButton::clicked, this, [this] { btnEditClick(); });
  connect(save_, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(quick, &QPushButton::clicked, this, [this] { btnQuickClick(); });
  connect(allocate, &QPushButton::clicked, this, [this] { btnAllocateClick(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {refresh_, edit_, save_, cancel_, quick, allocate, help}) buttons->addWidget(b);
  buttons->addStretch();

  auto* note = new QLabel(water ? QStringLiteral("说明：点击【开始自动分摊】按钮，系统将自动分摊水费，并且把金额分摊到第二个表上"
                                                 "（分摊前先进行抄表，否则分摊无效）。")
                                : QStringLiteral("说明：点击【开始自动分摊】按钮，系统将自动分摊电费，并且把金额分摊到第三个表上"
                                                 "（分摊前先进行抄表，否则分摊无效）。"),
                          this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(note);
  layout->addLayout(editBox);
  layout->addWidget(grid_, 1);
  layout->addWidget(countLabel_);
  // These two calls come last: toggling touches the grid, the edit box and four buttons, and the
  // refresh selects the first row, whose handler writes into houseLabel_ and meterEdit_. All of
  // them must exist by then.
  toggleEditMode(false);
  btnRefreshClick();
  resize(760, 560);
}

// Defaulted here, where db.h is included, because the unique_ptr's deleter needs the complete
// db::Query.
Tfrm_ftsb::~Tfrm_ftsb() = default;

// Switches the widgets only; callers change the query's state themselves. The grid is disabled
// while editing, so the operator cannot pick another house under an open edit.
void Tfrm_ftsb::toggleEditMode(bool editing) {
  grid_->setEnabled(!editing);
  meterEdit_->setEnabled(editing);
  refresh_->setEnabled(!editing);
  edit_->setEnabled(!editing);
  save_->setEnabled(editing);
  cancel_->setEnabled(editing);
}

void Tfrm_ftsb::btnRefreshClick() {
  houses_->open(QStringLiteral("select * from baseinfo where flag=4 order by bm_id"));
  model_->refresh();
  countLabel_->setText(QStringLiteral("房间数：") + QString::number(houses_->recordCount()));
  // Selected after the model's refresh, so the index belongs to the new rows. The selection
  // handler then fills the label and edit box; with no houses they keep their old text.
  if (!houses_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
}

// Puts the current row into the Edit state, which SaveMeterNumber tests before it checks that the
// house is unchanged since the list was read.
void Tfrm_ftsb::btnEditClick() {
  if (!houses_->isOpen() || houses_->isEmpty()) return;
  houses_->edit();
  toggleEditMode(true);
  meterEdit_->setFocus();
}

void Tfrm_ftsb::btnSaveClick() {
  // Trimmed because the allocation finds houses by equality with a trimmed number: a stored " A1"
  // would not match "A1". An empty box is stored too, and takes the house off the meter.
  houses_->setValue(QLatin1String(shared::TextsOf(kind_).houseColumn), meterEdit_->text().trimmed());
  QString message;
  try {
    message = shared::SaveMeterNumber(dm_, *houses_);
  } catch (const db::Error& e) {
    message = e.message();
  }
  // A refusal and a database error end alike: edit mode stays on with the typed number still in
  // the box, to save again or cancel.
  if (!message.isEmpty()) return ui::info(message);
  toggleEditMode(false);
  model_->refresh();
}

void Tfrm_ftsb::btnCancelClick() {
  if (houses_->state() == db::Query::State::Edit) houses_->cancel();
  toggleEditMode(false);
  // The current row has not changed, so the selection handler will not run; the box is set back to
  // the row's number here.
  meterEdit_->setText(houses_->asString(QLatin1String(shared::TextsOf(kind_).houseColumn)));
}

void Tfrm_ftsb::btnQuickClick() {
  TfrmKssz quick(dm_, kind_, this);
  ui::showModal(&quick);
  // QuickSet updates the table by a statement of its own, which the rows already read do not show,
  // hence the reopening. It also puts the selection back on the first house.
  btnRefreshClick();
}

void Tfrm_ftsb::btnAllocateClick() {
  TfrmZdft allocation(dm_, kind_, this);
  ui::showModal(&allocation);
  btnRefreshClick();
}

TfrmKssz::TfrmKssz(DataModule& dm, MeterKind kind, QWidget* parent) : QDialog(parent), dm_(dm), kind_(kind) {
  const QString meter = shared::TextsOf(kind).meter;
  setObjectName(kind == MeterKind::Water ? QStringLiteral("frmKssz") : QStringLiteral("frmKssz1"));
  setWindowTitle(QStringLiteral("快速设置分摊") + meter + QStringLiteral("对应的房号"));
  building_ = new QComboBox(this);
  building_->setObjectName(QStringLiteral("cbBuilding"));
  db::Query buildings(dm.connection());
  buildings.open(QStringLiteral("select expand4 from baseinfo where flag=16 order by expand4"));
  // The blank first entry means no building is preselected; OK without a choice is refused by
  // QuickSet.
  building_->addItem(QString());
  for (buildings.first(); !buildings.eof(); buildings.next()) building_->addItem(buildings.asString(QStringLiteral("expand4")));
  meter_ = new QLineEdit(this);
  meter_->setObjectName(QStringLiteral("edtMeter"));
  auto* ok = bill::NamedButton(this, QStringLiteral("确定"), "btnOk");
  auto* quit = bill::NamedButton(this, QStringLiteral("退出"), "btnExit");
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("楼栋号："), building_);
  form->addRow(QStringLiteral("分摊") + meter + QStringLiteral("编号："), meter_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(quit);
  form->addRow(buttons);
}

// Replaces whatever number the building's houses had. The chosen text is compared with each
// house's expand7.
void TfrmKssz::btnOkClick() {
  const QString message = shared::QuickSet(dm_, kind_, building_->currentText(), meter_->text());
  if (!message.isEmpty()) return ui::info(message);
  accept();
}

TfrmZdft::TfrmZdft(DataModule& dm, MeterKind kind, QWidget* parent) : QDialog(parent), dm_(dm), kind_(kind) {
  const shared::KindTexts& t = shared::TextsOf(kind);
  setObjectName(kind == MeterKind::Water ? QStringLiteral("frmZdft") : QStringLiteral("frmZdft1"));
  setWindowTitle(QStringLiteral("自动分摊") + t.fee);
  meter_ = new QComboBox(this);
  meter_->setObjectName(QStringLiteral("cbMeter"));
  // Editable, so a number outside the list can be typed; one that no house carries is refused when
  // the plan is made.
  meter_->setEditable(true);
  meter_->addItems(shared::MeterNumbers(*dm.connection(), kind));
  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("RzSpinEdit1"));
  year_->setRange(2000, 2099);
  month_ = new QSpinBox(this);
  month_->setObjectName(QStringLiteral("RzSpinEdit2"));
  month_->setRange(1, 12);
  // Set after the range: a spin box starts with a maximum of 99 and would cut the year down to it.
  year_->setValue(Clock::today().year());
  month_->setValue(Clock::today().month());
  amount_ = new QLineEdit(QStringLiteral("0"), this);
  amount_->setObjectName(QStringLiteral("edtAmount"));
  bar_ = new QProgressBar(this);
  auto* proportional = bill::NamedButton(this, QStringLiteral("确定"), "btnOk");
  auto* equal = bill::NamedButton(this, QStringLiteral("平均分摊"), "btnEqual");
  auto* quit = bill::NamedButton(this, QStringLiteral("退出"), "btnExit");
  connect(proportional, &QPushButton::clicked, this, [this] { allocate(false); });
  connect(equal, &QPushButton::clicked, this, [this] { allocate(true); });
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("分摊") + t.meter + QStringLiteral("编号："), meter_);
  auto* period = new QHBoxLayout;
  period->addWidget(year_);
  period->addWidget(new QLabel(QStringLiteral("年"), this));
  period->addWidget(month_);
  period->addWidget(new QLabel(QStringLiteral("月"), this));
  form->addRow(QStringLiteral("分摊月份："), period);
  form->addRow(QStringLiteral("分摊") + t.fee + QStringLiteral("总额："), amount_);
  form->addRow(bar_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {proportional, equal, quit}) buttons->addWidget(b);
  form->addRow(buttons);
}

// Plans, asks, then writes. Nothing is stored before the operator agrees, and any refusal or
// failure leaves the window open, where another click plans afresh from the current bills.
void TfrmZdft::allocate(bool equal) {
  // The month is padded to two digits because bills are matched on the whole text: 2024 and 3 give
  // "202403", where "20243" would find none of them.
  const QString month = QString::number(year_->value()) + QStringLiteral("%1").arg(month_->value(), 2, 10, QLatin1Char('0'));
  const shared::Allocation plan =
      shared::PlanAllocation(dm_, kind_, meter_->currentText(), month, amount_->text(), equal);
  if (!plan.ok()) return ui::info(plan.message);
  if (!ui::ask(plan.confirmation(kind_))) return;
  try {
    // Declared inside the try, so it is destroyed before either handler shows its message. The
    // stepper counts twice, first over the shares written and then over the bills whose totals are
    // redone.
    ui::BusyWindow busy(this, bar_);
    shared::ApplyAllocation(dm_, kind_, meter_->currentText(), month, plan, busy.stepper());
  } catch (const db::RowChanged& e) {
    // The bills no longer give the confirmed shares, and the whole transaction is dropped. Caught
    // apart from other errors so that its message appears without the prefix.
    return ui::info(e.message());
  } catch (const db::Error& e) {
    return ui::info(QStringLiteral("分摊没有保存：") + e.message());
  }
  // The shares are already committed here; this only reports what found no open bill. For example,
  // 100.00 split equally over three houses gives 33.33, 33.33 and 33.34, and if the last house has
  // no open bill, 33.34 is reported.
  if (!plan.unplaced.isZero())
    ui::info(QStringLiteral("有") + plan.unplaced.toPlainText() +
             QStringLiteral("元没有分摊到账单上（已收费的账单或没有本月账单的房号）。"));
  accept();
}

// The factories hold dm by reference, so it must outlive every use the dispatcher makes of them.
void RegisterSharedMeterForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(formcode::kSharedWaterMeters, [&dm] { return new Tfrm_ftsb(dm); });
  dispatcher.RegisterForm(formcode::kSharedPowerMeters, [&dm] { return new Tfrm_ftdb(dm); });
}
