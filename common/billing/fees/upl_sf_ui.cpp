/*
 * Shows the open bills in a grid with a tick column and charges the ticked ones in one run. The
 * base window loads cdsBill, BatchBillModel presents it, and both work on the same selection_,
 * which holds bill ids and so outlasts each reload of the list. Filter buttons reload through
 * Fill, which reopens the dataset, resets the model and refreshes the footer, in that order.
 * Derived windows supply only the action behind BitBtn2.
 */
#include "common/billing/fees/upl_sf_ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {

struct GridColumn {
  const char* field;
  const char* caption;
};
// The order here is the order on screen. headerData relies on glc staying at index 1, because that
// caption is replaced by the branch caption.
const GridColumn kColumns[] = {
    {"thismonth", "抄表月份"}, {"glc", "楼栋号"},    {"fw_code", "房号"},   {"fwcode", "内部编码"}, {"lxr", "联系人"},
    {"kh_id", "银行帐号"},     {"ysje", "应收金额"}, {"jzlx", "收费类型"}, {"jfdate1", "结算时间"},
};
// Nine fields take columns 0 to 8, so this count is also the index of the tick column, and the
// model reports ten columns.
constexpr int kFieldColumns = int(std::size(kColumns));
const QColor kMarkColumnColor(0xC0, 0xDC, 0xC0);

}  // namespace

BatchBillModel::BatchBillModel(db::Query& bills, batch::Selection& selection, QString tickCaption, QObject* parent)
    : QAbstractTableModel(parent), bills_(bills), selection_(selection), tickCaption_(std::move(tickCaption)) {}

// Call this after each reopening of the dataset. The id field's position is looked up once here,
// since data() needs it for every cell; it is -1 while the dataset is closed, which makes data()
// return nothing and setData() refuse.
void BatchBillModel::reset(QHash<qlonglong, QString> bankAccounts) {
  beginResetModel();
  bankAccounts_ = std::move(bankAccounts);
  idField_ = bills_.isOpen() ? bills_.fieldIndex(QStringLiteral("id")) : -1;
  endResetModel();
}

int BatchBillModel::tickColumn() const { return kFieldColumns; }

int BatchBillModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !bills_.isOpen() ? 0 : bills_.recordCount();
}

int BatchBillModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFieldColumns + 1; }

QVariant BatchBillModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || idField_ < 0) return {};
  // Ticks are kept by bill id, not by row, so they stay with their bills when a filter changes the
  // rows.
  const qlonglong id = bills_.valueAt(index.row(), idField_).toLongLong();
  if (index.column() == kFieldColumns) {
    if (role == Qt::CheckStateRole) return selection_.isTicked(id) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::BackgroundRole) return kMarkColumnColor;
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  const QString field = QString::fromLatin1(kColumns[index.column()].field);
  const QVariant v = bills_.valueAt(index.row(), bills_.fieldIndex(field));
  // The dataset holds the client's id in this field; the grid shows the bank account mapped to it,
  // or an empty text for a client without an entry.
  if (field == QLatin1String("kh_id")) return bankAccounts_.value(v.toLongLong());
  if (field == QLatin1String("ysje")) return Money::fromVariant(v).toText();
  return db::displayText(v);
}

QVariant BatchBillModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (section == kFieldColumns) return tickCaption_;
  if (section == 1) return branchCaption_;
  return section >= 0 && section < kFieldColumns ? QString::fromUtf8(kColumns[section].caption) : QVariant();
}

Qt::ItemFlags BatchBillModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Without this flag the view would draw the check box but not let the operator change it.
  if (index.column() == kFieldColumns) f |= Qt::ItemIsUserCheckable;
  return f;
}

// Accepts only a change of the check state in the tick column. The dataChanged signal repaints the
// cell and also updates the footer's tick count through the connection made in the window's
// constructor.
bool BatchBillModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kFieldColumns || role != Qt::CheckStateRole || idField_ < 0) return false;
  selection_.set(bills_.valueAt(index.row(), idField_).toLongLong(), value.toInt() == Qt::Checked);
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

TfrmPl_base::TfrmPl_base(DataModule& dm, const QString& caption, const QString& actionCaption,
                         const QString& tickCaption, QWidget* parent)
    : QDialog(parent), dm_(dm), cdsBill(dm.connection()) {
  setWindowTitle(caption);
  resize(1000, 620);
  // The model keeps references to cdsBill and selection_, so both must stay declared before model_
  // in the class: members are destroyed in reverse order, and the model has to go first.
  model_ = std::make_unique<BatchBillModel>(cdsBill, selection_, tickCaption);

  auto* search = new QGroupBox(QStringLiteral("快速定位"), this);
  auto* sl = new QHBoxLayout(search);
  lblGlc = new QLabel(QStringLiteral("管理处"), search);
  edtGlc = new QLineEdit(search);
  edtGlc->setObjectName(QStringLiteral("edtGlc"));
  edtCode = new QLineEdit(search);
  edtCode->setObjectName(QStringLiteral("edtCode"));
  cmbSpecial = new QComboBox(search);
  cmbSpecial->setObjectName(QStringLiteral("cmbSpecial"));
  cmbSpecial->setEditable(true);
  cmbSpecial->addItems(batch::SpecialItems());
  cmbSpecial->setEditText(QStringLiteral("不处理"));
  cmbSpecial->setMinimumWidth(210);
  sl->addWidget(lblGlc);
  sl->addWidget(edtGlc);
  sl->addWidget(new QLabel(QStringLiteral("楼栋号"), search));
  sl->addWidget(edtCode);
  sl->addWidget(new QLabel(QStringLiteral("特殊查询"), search));
  sl->addWidget(cmbSpecial);
  // Takes the slot as a member pointer, so one helper builds and wires all four search buttons.
  const auto button = [this, search, sl](const char* name, const char* text, void (TfrmPl_base::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(text), search);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    sl->addWidget(b);
    return b;
  };
  button("BitBtn5", "查询显示", &TfrmPl_base::BitBtn5Click);
  button("btnRefresh", "全部数据", &TfrmPl_base::btnRefreshClick);
  button("BitBtn1", "选择全部", &TfrmPl_base::BitBtn1Click);
  button("BitBtn3", "选择取消", &TfrmPl_base::BitBtn3Click);
  ShowBranchBox(false);

  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("cxGrid1"));
  grid->setModel(model_.get());
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  lblCount = new QLabel(this);
  lblCount->setMinimumWidth(110);
  lblTicked = new QLabel(this);
  lblTicked->setMinimumWidth(90);
  lblNote = new QLabel(this);
  lblNote->setWordWrap(true);
  lblNote->setVisible(false);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setVisible(false);

  btnAction = new QPushButton(actionCaption, this);
  btnAction->setObjectName(QStringLiteral("BitBtn2"));
  // BitBtn2Click is virtual, so the click reaches the derived window's action.
  connect(btnAction, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  auto* close = new QPushButton(QStringLiteral("退出"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  auto* footer = new QHBoxLayout;
  footer->addWidget(lblCount);
  footer->addWidget(lblTicked);
  footer->addSpacing(12);
  footer->addWidget(ProgressBar1, 1);
  footer->addWidget(btnAction);
  footer->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search);
  layout->addWidget(grid, 1);
  layout->addWidget(lblNote);
  layout->addLayout(footer);
  connect(model_.get(), &QAbstractItemModel::dataChanged, this, [this] { UpdateFooter(); });
}

void TfrmPl_base::ShowBranchBox(bool show) {
  lblGlc->setVisible(show);
  edtGlc->setVisible(show);
  // Filter() reads the box even while it is hidden, so a hidden box must be empty or it would go
  // on narrowing the list unseen.
  if (!show) edtGlc->clear();
}

batch::BillFilter TfrmPl_base::Filter() const {
  // The combo box is editable, so the special query is worked out from its text, not from the
  // chosen index.
  return {edtGlc->text(), edtCode->text(), batch::SpecialFromText(cmbSpecial->currentText())};
}

void TfrmPl_base::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A new showing starts with nothing ticked in this window; other windows keep theirs.
  selection_.clear();
  btnRefreshClick();
}

// Reopens the list and tells the model. If the bills open but the bank accounts can't be read, the
// rows still appear, with the account column empty. The footer is refreshed on success and failure
// alike.
void TfrmPl_base::Fill(const QString& sql) {
  try {
    cdsBill.open(sql);
    model_->reset(batch::BankAccounts(*dm_.connection()));
  } catch (const db::Error& e) {
    model_->reset({});
    ui::info(e.message());
  }
  UpdateFooter();
}

void TfrmPl_base::UpdateFooter() {
  lblCount->setText(QStringLiteral("记录数：%1").arg(cdsBill.isOpen() ? cdsBill.recordCount() : 0));
  // Counts the whole selection, including ticks on bills the current filter hides.
  lblTicked->setText(QStringLiteral("已选：%1").arg(selection_.count()));
}

void TfrmPl_base::btnRefreshClick() { Fill(bill::AllOpenBillsSql()); }
void TfrmPl_base::BitBtn5Click() { Fill(batch::ListSql(Filter())); }

// Changes the ticks for the current filter straight from the database, then reloads with that same
// filter, so the grid shows the bills just handled.
void TfrmPl_base::BitBtn1Click() {
  batch::SelectMatching(*dm_.connection(), Filter(), selection_, true);
  BitBtn5Click();
}

void TfrmPl_base::BitBtn3Click() {
  batch::SelectMatching(*dm_.connection(), Filter(), selection_, false);
  BitBtn5Click();
}

TfrmPl_sf::TfrmPl_sf(DataModule& dm, QWidget* parent)
    : TfrmPl_base(dm, QStringLiteral("批量选择要收费的数据"), QStringLiteral("确定收费"), QStringLiteral("选择收费"), parent) {
  setObjectName(QStringLiteral("frmPl_sf"));
  lblNote->setText(
      QStringLiteral("备注：批量收费处理的房号1、必需不存在结余问题，实收等于应收，即不存在结余，2、收费类型不变化。"));
  lblNote->setVisible(true);
  ProgressBar1->setVisible(true);
  // lodgehome's bills also go by their office (管理处).
  if (dm.appState().Product == ProductKind::Home) {
    ShowBranchBox(true);
    model_->setBranchCaption(QStringLiteral("管理处"));
  }
}

// Charges every ticked bill, also those the current filter hides, after checking the operator's
// right and asking for confirmation. The ids are copied first, so the run works on a fixed list.
void TfrmPl_sf::BitBtn2Click() {
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!ui::ask(QStringLiteral("是否确定要批量收费处理所有打勾的房号?"))) return;
  const QList<qlonglong> ids = selection_.ids();
  // A range of 0 to 0 would turn the Qt bar into an endless busy indicator, hence at least 1.
  ProgressBar1->setRange(0, std::max<int>(1, int(ids.size())));
  ProgressBar1->setValue(0);
  // The bar repaints a few times a second, not after every bill, so it costs the run little.
  QElapsedTimer sinceRepaint;
  sinceRepaint.start();
  batch::ChargeResult r;
  {
    ui::BusyWindow busy(this, ProgressBar1);
    r = batch::ChargeBills(dm_, ids, [&](int done, int total) {
      // At 50 ms there are at most about 20 repaints a second: bills finished at 20, 40 and 60 ms
      // cause one, at 60. The last bill always repaints, so the bar ends full.
      if (done == total || sinceRepaint.elapsed() >= 50) {
        busy.step(done, total);
        sinceRepaint.restart();
      }
    });
  }
  // Bills that failed stay ticked for another try; the others are done with.
  batch::Selection failed;
  for (const batch::ChargeFailure& f : r.failures) failed.set(f.billId, true);
  // Assigned in place, because the model refers to this very object. With ten bills ticked and two
  // failures, those two stay ticked and the count falls to 2.
  selection_ = failed;
  ui::info(r.summary());
  // Reloads with the current filter, which also brings the footer in line with the new selection.
  BitBtn5Click();
}

void OpenBatchCharge(DataModule& dm) {
  {
    TfrmPl_sf form(dm);
    ui::showModal(&form);
  }
  // However the window was closed, the payment window's bill list shows the bills still open.
  if (db::Query* cb = dm.dataset(QStringLiteral("cdsCb"))) {
    try {
      cb->open(bill::AllOpenBillsSql());
    } catch (const db::Error& e) {
      ui::info(e.message());
    }
  }
}
