/*
 * Shows stored check-out records in a grid with one set of edit boxes below, and lets the operator
 * find, add, correct, delete, approve, export and reprint them. One query, records_, is shared by
 * all parts: its cursor follows the selected grid row, and rowChanged copies that row into the
 * boxes. Adding or editing takes the query out of its Browse state, and setEditing then swaps the
 * list controls for the edit boxes until the row is saved or cancelled. Checking and storing the
 * data is left to the checkout functions, which get the query after the boxes have been written
 * into it. A smaller dialog works on the same query and current row to correct meter readings.
 */
#include "common/billing/checkout/usftf1_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/checkout_records.h"
#include "cs_library/csAllClass.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/engine/rent_periods.h"
#include "common/shell/grid_columns.h"
#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/db/table_model.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

// The form is registered under this code and also keeps it in AppState::CurrentFunctionCode for as
// long as the window exists.
constexpr int kRecordsCode = 87;
// These four arrays run in parallel and follow the order of Settings::MeterNames. Index 2, for
// example, joins upydl, dbkd, ydl1 and ydfy for one meter, so a change of order has to be made in
// all of them.
const char* const kPrev[4] = {"uprs", "upls", "upydl", "upmqyl"};
const char* const kNow[4] = {"rskd", "lskd", "dbkd", "mqkd"};
const char* const kUsage[4] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
const char* const kMeterFee[4] = {"rsfy", "lsfy", "ydfy", "mqfy"};

// The object name is "edt_" plus the column, and SpeedButton5Click finds the house box by it
// ("edt_fw_code"). The caption may stay empty here because the records window passes it to fields_
// later, in place().
QLineEdit* boundEdit(QWidget* parent, bill::RowFields& fields, const char* column, bill::RowFields::Kind kind,
                     const QString& caption = QString()) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("edt_") + QLatin1String(column));
  e->setMinimumWidth(80);
  fields.bind(e, QLatin1String(column), kind, caption);
  return e;
}

QPushButton* recordsButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TfrmEdit_sdkd1::TfrmEdit_sdkd1(DataModule& dm, db::Query& records, QWidget* parent)
    : QDialog(parent), dm_(dm), records_(records) {
  setObjectName(QStringLiteral("frmEdit_sdkd1"));
  setWindowTitle(QStringLiteral("修改退房的水电刻度"));
  const Settings& st = dm.appSettings();
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("房号：") + records.asString(QStringLiteral("fw_code")) +
                                 QStringLiteral("    联系人：") + records.asString(QStringLiteral("lxr")),
                             this),
                  0, 0, 1, 6);
  // Row 0 holds the heading, so meter m goes to row m + 1. Each caption and box pair takes two
  // grid columns: the usage, c = 2, lands in columns 4 and 5.
  for (int m = 0; m < 4; ++m) {
    const int row = m + 1;
    const QString captions[] = {st.MeterNames[m] + QStringLiteral("前刻度："), st.MeterNames[m] + QStringLiteral("现刻度："),
                                st.MeterNames[m] + QStringLiteral("用量：")};
    const char* const columns[] = {kPrev[m], kNow[m], kUsage[m]};
    for (int c = 0; c < 3; ++c) {
      grid->addWidget(new QLabel(captions[c], this), row, c * 2);
      grid->addWidget(boundEdit(this, fields_, columns[c], bill::RowFields::Kind::Number, captions[c]), row, c * 2 + 1);
    }
  }
  // This must come after the loop above, since findChildren returns just the boxes that exist by
  // now: 4 meters times 3 boxes, twelve in all.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::editingFinished, this, [e] { bill::CheckNumberEdit(e); });
  grid->addWidget(new QLabel(QStringLiteral("备注：这里只修改水电刻度和用量，不改变金额。"), this), 5, 0, 1, 6);
  auto* ok = recordsButton(this, "btnOk", QStringLiteral("确定"));
  ok->setDefault(true);
  auto* cancel = recordsButton(this, "btnCancel", QStringLiteral("取消"));
  connect(ok, &QPushButton::clicked, this, &TfrmEdit_sdkd1::btnOkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  fields_.load(records_);
}

// The boxes are checked before the row enters its edit state, so a bad number leaves the query as
// it was. If SaveReadings returns a text, the edit is cancelled but the dialog stays open with the
// typed values, and the next click starts again with edit().
void TfrmEdit_sdkd1::btnOkClick() {
  if (!fields_.checkEdits()) return;
  records_.edit();
  fields_.store(records_);
  const QString problem = checkout::SaveReadings(dm_, records_);
  if (!problem.isEmpty()) {
    records_.cancel();
    return ui::info(problem);
  }
  accept();
}

// ---------------------------------------------------------------------------------------------

TfrmSfTf1::TfrmSfTf1(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), ownRecords_(dm.connection()) {
  setObjectName(QStringLiteral("frmSfTf1"));
  setWindowTitle(QStringLiteral("退房信息纠正"));
  AppState& state = dm.appState();
  // If code 87 is already current when the window opens, the previous code is kept instead, so
  // that closing does not put 87 back. With 28 current, 28 is restored; with 87 current and 12
  // previous, 12 is restored.
  restoreCode_ = state.CurrentFunctionCode == kRecordsCode ? state.PreviousFunctionCode : state.CurrentFunctionCode;
  state.CurrentFunctionCode = kRecordsCode;
  // A dataset registered under this name is shared with its other users; otherwise the window
  // falls back on its own query. From here on records_ is never null.
  records_ = dm.dataset(QStringLiteral("cdsTf"));
  if (!records_) records_ = &ownRecords_;
  const Settings& st = dm.appSettings();
  // lodgehome: no new records and no reading correction; one deposit, the refund typed.
  home_ = state.Product == ProductKind::Home;

  // Quick find.
  auto* find = new QGroupBox(QStringLiteral("快速定位"), this);
  auto* fl = new QHBoxLayout(find);
  edtFind_ = new QLineEdit(find);
  edtFind_->setObjectName(QStringLiteral("edt_find"));
  // This box stays hidden, but its text goes to RecordsSql together with the house code, so
  // records can be selected by document number without a visible input.
  edt_dh = new QLineEdit(find);
  edt_dh->setObjectName(QStringLiteral("edt_dh"));
  edt_dh->hide();
  auto* query = recordsButton(find, "BitBtn5", QStringLiteral("查询显示"));
  auto* all = recordsButton(find, "btnRefresh", QStringLiteral("全部数据"));
  fl->addWidget(new QLabel(QStringLiteral("房号："), find));
  fl->addWidget(edtFind_);
  fl->addWidget(edt_dh);
  fl->addWidget(query);
  fl->addWidget(all);
  fl->addStretch();
  connect(query, &QPushButton::clicked, this, &TfrmSfTf1::BitBtn5Click);
  connect(all, &QPushButton::clicked, this, &TfrmSfTf1::btnRefreshClick);

  // The list.
  std::vector<db::TableModel::Column> columns = {
      {QStringLiteral("glc"), home_ ? QStringLiteral("管理处") : QStringLiteral("楼栋号")},
      {QStringLiteral("fw_code"), QStringLiteral("房号")},
      {home_ ? QStringLiteral("id") : QStringLiteral("dj_h"), QStringLiteral("单号")},
      {QStringLiteral("lxr"), QStringLiteral("联系人")},
      {QStringLiteral("jzlx"), QStringLiteral("收费类型")},  {QStringLiteral("fwzj"), QStringLiteral("每月租金")},
      {QStringLiteral("yskye"), QStringLiteral("上次结余")}, {QStringLiteral("tfje"), QStringLiteral("财务退还金额")},
      {QStringLiteral("tfdate"), QStringLiteral("退房日期")}, {QStringLiteral("yj"), QStringLiteral("应退押金")},
      {QStringLiteral("wyj"), QStringLiteral("违约金")},     {QStringLiteral("thfz"), QStringLiteral("应收租金")}};
  for (int m = 0; m < 4; ++m)
    columns.push_back({QLatin1String(kMeterFee[m]), st.MeterNames[m] + QStringLiteral("费用")});
  columns.push_back({QStringLiteral("dsf"), st.FeeNameTv});
  columns.push_back({QStringLiteral("swf"), st.FeeNameOther});
  for (int f = 0; f < 6; ++f) columns.push_back({QStringLiteral("field%1").arg(f + 1), st.CustomFeeNames[f]});
  // The size before the push is the index the next column will get: 12 fixed columns, 4 meter
  // fees, 2 named fees and 6 custom fees make 24. In the Home product the column does not exist,
  // and -1 makes the hiding step at the end skip it.
  const int cldateColumn = home_ ? -1 : int(columns.size());
  if (!home_) {
    columns.push_back({QStringLiteral("cldate"), QStringLiteral("收费日期")});
    for (int m = 0; m < 4; ++m) {
      columns.push_back({QLatin1String(kPrev[m]), st.MeterNames[m] + QStringLiteral("前刻度")});
      columns.push_back({QLatin1String(kNow[m]), st.MeterNames[m] + QStringLiteral("现刻度")});
    }
  }
  columns.push_back({QStringLiteral("js_man"), QStringLiteral("审核人")});
  columns.push_back({QStringLiteral("js_date"), QStringLiteral("审核时间")});
  model_ = new db::TableModel(records_, columns, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Connected after setModel, because setModel gives the view a new selection model. The cursor
  // moves in the Browse state alone, so a selection change cannot pull the query away from a row
  // that is being edited.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (i.isValid() && records_->state() == db::Query::State::Browse) {
      records_->moveTo(i.row());
      rowChanged();
    }
  });
  // The menu opens from the grid, and setEditing disables the grid during an edit, which keeps
  // these actions away from an unfinished row.
  auto* menu = new QMenu(this);
  connect(menu->addAction(QStringLiteral("退房编辑")), &QAction::triggered, this, &TfrmSfTf1::btnEditClick);
  QAction* review = menu->addAction(QStringLiteral("数据审核,只许本人操作"));
  review->setObjectName(QStringLiteral("N3"));
  connect(review, &QAction::triggered, this, &TfrmSfTf1::N3Click);
  QAction* unreview = menu->addAction(QStringLiteral("取消审核,大家可修改数据"));
  unreview->setObjectName(QStringLiteral("N5"));
  connect(unreview, &QAction::triggered, this, &TfrmSfTf1::N5Click);
  QAction* exportList = menu->addAction(QStringLiteral("数据导出"));
  exportList->setObjectName(QStringLiteral("N2"));
  connect(exportList, &QAction::triggered, this, &TfrmSfTf1::btnExcelClick);
  QAction* chooseColumns = menu->addAction(QStringLiteral("自定义显示字段"));
  chooseColumns->setObjectName(QStringLiteral("N6"));
  connect(chooseColumns, &QAction::triggered, this, [this] { bill::ChooseColumns(dm_, this, grid_); });
  // For a scroll area such as a table view, Qt reports this position in viewport coordinates, so
  // it is mapped through the viewport and not through the grid itself.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(grid_->viewport()->mapToGlobal(p)); });
  lblCount_ = new QLabel(this);
  lblCount_->setObjectName(QStringLiteral("lblCount"));

  // The record.
  auto* group = new QGroupBox(QStringLiteral("退房信息框"), this);
  recordGroup_ = group;
  auto* rg = new QGridLayout(group);
  using Kind = bill::RowFields::Kind;
  int row = 0, col = 0;
  // Lays out caption and widget pairs four to a row, advancing the shared row and col: the fifth
  // pair starts row 1 at column 0. Line edits also get their caption registered in fields_. The
  // combo boxes and the house box with its button fail the cast and are skipped, so the order of
  // the calls alone decides the layout.
  auto place = [&](const QString& caption, QWidget* w) {
    rg->addWidget(new QLabel(caption, group), row, col * 2);
    rg->addWidget(w, row, col * 2 + 1);
    if (auto* box = qobject_cast<QLineEdit*>(w)) fields_.setCaption(box, caption);
    if (++col == 4) {
      col = 0;
      ++row;
    }
  };
  auto* house = boundEdit(group, fields_, "fw_code", Kind::Text);
  // The code cannot be typed, because house id, code and glc have to change together;
  // SpeedButton5Click sets all three from one pick.
  house->setReadOnly(true);
  auto* pick = recordsButton(group, "SpeedButton5", QStringLiteral("选"));
  connect(pick, &QPushButton::clicked, this, &TfrmSfTf1::SpeedButton5Click);
  auto* houseBox = new QWidget(group);
  auto* hb = new QHBoxLayout(houseBox);
  hb->setContentsMargins(0, 0, 0, 0);
  hb->addWidget(house);
  hb->addWidget(pick);
  place(QStringLiteral("房号："), houseBox);
  QLineEdit* contact = boundEdit(group, fields_, "lxr", Kind::Text);
  contact->setReadOnly(home_);
  place(QStringLiteral("联系人："), contact);
  if (!home_) place(QStringLiteral("合同号："), boundEdit(group, fields_, "hth", Kind::Text));
  cmbJzlx_ = new QComboBox(group);
  cmbJzlx_->setObjectName(QStringLiteral("cmb_jzlx"));
  cmbJzlx_->addItems(home_ ? rent::HomePaymentTypeTexts() : rent::PaymentTypeTexts());
  // In the Home product the payment type is for display, and btnSaveClick accordingly leaves jzlx
  // alone.
  cmbJzlx_->setEnabled(!home_);
  place(QStringLiteral("收费类型："), cmbJzlx_);
  place(QStringLiteral("退房日期："), boundEdit(group, fields_, "tfdate", Kind::Date));
  auto* rent = boundEdit(group, fields_, "fwzj", Kind::Number);
  rent->setReadOnly(true);
  place(QStringLiteral("每月租金："), rent);
  auto* approver = boundEdit(group, fields_, "js_man", Kind::Text);
  approver->setReadOnly(true);
  place(QStringLiteral("审核人："), approver);
  place(home_ ? QStringLiteral("详细说明：") : QStringLiteral("备注："), boundEdit(group, fields_, "memo", Kind::Text));
  cmbSflx_ = NewPaymentWayBox(dm_, group);
  place(QStringLiteral("收费方式："), cmbSflx_);
  // Leaving an amount box runs amountExit, so each amount made here can update the refund without
  // a button.
  auto amount = [&](const QString& caption, const char* column) {
    QLineEdit* e = boundEdit(group, fields_, column, Kind::Number);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { amountExit(e); });
    place(caption, e);
  };
  amount(QStringLiteral("上次结余："), "yskye");
  for (int m = 0; m < 4; ++m) amount(st.MeterNames[m] + QStringLiteral("费用："), kMeterFee[m]);
  amount(st.FeeNameTv + QStringLiteral("："), "dsf");
  amount(st.FeeNameOther + QStringLiteral("："), "swf");
  for (int f = 0; f < 6; ++f)
    amount(st.CustomFeeNames[f] + QStringLiteral("："), QStringLiteral("field%1").arg(f + 1).toLatin1().constData());
  amount(QStringLiteral("应收房租："), "thfz");
  amount(QStringLiteral("违约金："), "wyj");
  lblRefund_ = new QLabel(group);
  lblRefund_->setObjectName(QStringLiteral("lbl_tfje"));
  // In the Home product the refund is typed into a bound box and the label is hidden. Otherwise
  // the refund is computed, so it is shown in a label that rowChanged refreshes.
  if (home_) {
    amount(QStringLiteral("应退押金："), "yj");
    amount(QStringLiteral("财务退还金额："), "tfje");
    lblRefund_->hide();
  } else {
    for (int d = 0; d < 4; ++d)
      amount(st.DepositNames[d] + QStringLiteral("："), QStringLiteral("yj%1").arg(d + 1).toLatin1().constData());
    place(QStringLiteral("财务退还金额："), lblRefund_);
  }

  // Buttons.
  auto* add = recordsButton(this, "btnAdd", QStringLiteral("新增"));
  auto* edit = recordsButton(this, "btnEdit", QStringLiteral("编辑"));
  auto* save = recordsButton(this, "btnSave", QStringLiteral("保存"));
  auto* cancel = recordsButton(this, "btnCancel", QStringLiteral("取消"));
  auto* del = recordsButton(this, "BitBtn1", QStringLiteral("删除"));
  auto* reprint = recordsButton(this, "BitBtn20", QStringLiteral("补打退房单"));
  auto* readings = recordsButton(this, "BitBtn2", QStringLiteral("修改水电刻度"));
  auto* excel = recordsButton(this, "btnExcel", QStringLiteral("导出"));
  connect(excel, &QPushButton::clicked, this, &TfrmSfTf1::btnExcelClick);
  auto* close = recordsButton(this, "btnClose", QStringLiteral("关闭"));
  connect(add, &QPushButton::clicked, this, &TfrmSfTf1::btnAddClick);
  connect(edit, &QPushButton::clicked, this, &TfrmSfTf1::btnEditClick);
  connect(save, &QPushButton::clicked, this, &TfrmSfTf1::btnSaveClick);
  connect(cancel, &QPushButton::clicked, this, &TfrmSfTf1::btnCancelClick);
  connect(del, &QPushButton::clicked, this, &TfrmSfTf1::BitBtn1Click);
  connect(reprint, &QPushButton::clicked, this, &TfrmSfTf1::BitBtn20Click);
  connect(readings, &QPushButton::clicked, this, &TfrmSfTf1::BitBtn2Click);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  if (home_) {
    for (QWidget* w : std::initializer_list<QWidget*>{add, readings, pick}) w->hide();
  }
  // setEditing enables one list while it disables the other. The close button is in neither, so
  // the window can be left in the middle of an edit; the destructor then cancels the open row.
  browseOnly_ = {find, grid_, add, edit, del, reprint, excel};
  editOnly_ = {group, save, cancel};
  auto* buttons = new QHBoxLayout;
  for (QWidget* b : {add, edit, save, cancel, del, reprint, excel, readings}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(find);
  layout->addWidget(grid_, 1);
  layout->addWidget(lblCount_);
  layout->addWidget(group);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  // Needs both widget lists filled, and puts the window into its browsing state before it is
  // shown.
  setEditing(false);
  resize(1000, 680);
  if (cldateColumn >= 0) grid_->setColumnHidden(cldateColumn, true);  // 收费日期 is kept off the list
  gridcolumns::HideGridColumns(objectName(), grid_, *dm.connection(), state.OperatorName);
}

void TfrmSfTf1::btnExcelClick() { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); }

// The query may be a shared dataset that outlives this window, so an unfinished insert or edit is
// cancelled here and not left behind for the next user. The function code saved by the constructor
// is put back as well.
TfrmSfTf1::~TfrmSfTf1() {
  if (records_->state() != db::Query::State::Browse && records_->isOpen()) records_->cancel();
  dm_.appState().CurrentFunctionCode = restoreCode_;
}

// The list is read at the first show and not in the constructor, which leaves a caller time to
// fill the find boxes. shown_ stops later show events from querying again, as that would cancel an
// edit in progress.
void TfrmSfTf1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  BitBtn5Click();
}

// isOpen() comes first so that a closed query is not asked whether it is empty.
bool TfrmSfTf1::hasRecord() const { return records_->isOpen() && !records_->isEmpty(); }

// Changes widgets only. Callers put the query into the matching state first, as btnEditClick does
// with edit().
void TfrmSfTf1::setEditing(bool editing) {
  for (QWidget* w : browseOnly_) w->setEnabled(!editing);
  for (QWidget* w : editOnly_) w->setEnabled(editing);
}

// Run after each fresh select. The closing rowChanged() also covers an empty result, where no row
// is selected and the combo boxes and refund label must still lose the values of the former list.
void TfrmSfTf1::listChanged() {
  model_->refresh();
  lblCount_->setText(QStringLiteral("退房数：%1").arg(records_->recordCount()));
  if (hasRecord()) {
    records_->first();
    grid_->selectRow(0);
  }
  rowChanged();
}

// Copies the query's current row into the boxes and overwrites what was typed there, so callers
// that want to keep the typed text store it into the row first, as amountExit does.
void TfrmSfTf1::rowChanged() {
  fields_.load(*records_);
  cmbJzlx_->setCurrentText(hasRecord() ? records_->asString(QStringLiteral("jzlx")) : QString());
  if (hasRecord())
    SelectPaymentWay(cmbSflx_, *records_);
  else
    cmbSflx_->setCurrentIndex(0);
  // The Insert state is tested separately so that a new row shows its refund even if the query
  // counts as empty while the row is unsaved.
  lblRefund_->setText(hasRecord() || records_->state() == db::Query::State::Insert
                          ? records_->asMoney(QStringLiteral("tfje")).toText()
                          : QString());
}

// An unfinished edit is dropped before the query is opened again. The connection is set each time
// because the query may be the shared dataset and not the one constructed here.
void TfrmSfTf1::BitBtn5Click() {
  records_->setConnection(dm_.connection());
  if (records_->state() != db::Query::State::Browse && records_->isOpen()) records_->cancel();
  records_->open(checkout::RecordsSql(dm_.appState().OpenByDocNo, edt_dh->text(), edtFind_->text(),
                                      dm_.appState().Product));
  listChanged();
}

void TfrmSfTf1::btnRefreshClick() {
  records_->setConnection(dm_.connection());
  if (records_->state() != db::Query::State::Browse && records_->isOpen()) records_->cancel();
  // Ignores both find boxes and reads the whole table, latest check-out first.
  records_->open(QStringLiteral("select * from Tf order by tfdate desc"));
  listChanged();
}

// The review lock is checked on the row that is current before the insert; an empty list has no
// such row and skips the check. AddRecord comes before rowChanged, so the boxes show the new row's
// starting values.
void TfrmSfTf1::btnAddClick() {
  if (hasRecord() && !dm_.CheckReviewLock(*records_)) return;
  checkout::AddRecord(dm_, *records_);
  rowChanged();
  setEditing(true);
}

// The lock check comes before edit(), so a refused row never leaves the Browse state.
void TfrmSfTf1::btnEditClick() {
  if (!hasRecord()) return ui::info(QStringLiteral("没有可编辑的数据!"));
  if (!dm_.CheckReviewLock(*records_)) return;
  records_->edit();
  setEditing(true);
}

// Stores all boxes into the row, recomputes the refund there and loads the row back. It stops if
// any box holds an invalid number, because the store writes them all. In the Home product the
// number is still checked, but the typed refund is left alone.
void TfrmSfTf1::amountExit(QLineEdit* edit) {
  if (records_->state() == db::Query::State::Browse) return;
  if (!bill::CheckNumberEdit(edit) || fields_.firstInvalid() || home_) return;
  fields_.store(*records_);
  // The last argument is true whichever amount was left, while the check-out window passes true
  // just for its four separate deposit boxes.
  checkout::RecomputeRefund(*records_, dm_.appSettings().RoundToYuan, true);
  rowChanged();
}

// The two combo boxes are not bound to fields_, so their values are written separately after the
// store. When SaveRecord returns a text, the method ends with the query and the boxes still in
// editing, and the operator can correct the entry and save again.
void TfrmSfTf1::btnSaveClick() {
  if (!fields_.checkEdits()) return;
  fields_.store(*records_);
  if (!home_) records_->setValue(QStringLiteral("jzlx"), cmbJzlx_->currentText().trimmed());
  records_->setValue(QStringLiteral("sflx_type"), cmbSflx_->currentData());
  const QString problem = checkout::SaveRecord(dm_, *records_);
  if (!problem.isEmpty()) return ui::info(problem);
  // The position is taken before the refresh so that the saved row can be selected again
  // afterwards.
  const int at = records_->recNo();
  model_->refresh();
  lblCount_->setText(QStringLiteral("退房数：%1").arg(records_->recordCount()));
  grid_->selectRow(at);
  rowChanged();
  setEditing(false);
}

// Cancelling the query comes first; rowChanged then reloads the stored values over whatever was
// typed.
void TfrmSfTf1::btnCancelClick() {
  if (records_->state() != db::Query::State::Browse) records_->cancel();
  model_->refresh();
  rowChanged();
  setEditing(false);
}

// Right, record and review lock are checked in this order before anything is deleted. A database
// error is shown and not passed on, and the list, count and boxes are refreshed whether or not the
// row is gone.
void TfrmSfTf1::BitBtn1Click() {
  if (!dm_.appState().RightDataOperation) return ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
  if (!hasRecord()) return ui::info(QStringLiteral("没有可删除的数据!"));
  if (!dm_.CheckReviewLock(*records_)) return;
  try {
    dm_.ConfirmDelete(*records_, QStringLiteral("退房信息"), records_->asString(QStringLiteral("fw_code")));
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("退房信息没有删除：") + e.message());
  }
  model_->refresh();
  lblCount_->setText(QStringLiteral("退房数：%1").arg(records_->recordCount()));
  rowChanged();
}

// A record without a house id is refused like an empty list. The print data is read through a
// separate query, so the list keeps its cursor.
void TfrmSfTf1::BitBtn20Click() {
  if (!hasRecord() || records_->isNull(QStringLiteral("fw_id"))) return ui::info(report::kNoDataMessage);
  QString sql;
  dm_.BuildSql(4, records_->asString(QStringLiteral("id")), QString(), true, sql);
  db::Query q(dm_.connection());
  q.open(sql);
  report::printDocument(CheckoutPrintJob(dm_.appState().Product, records_->asString(QStringLiteral("id"))), q);
}

void TfrmSfTf1::BitBtn2Click() {
  if (!hasRecord()) return ui::info(QStringLiteral("没有可编辑的数据!"));
  if (!dm_.CheckReviewLock(*records_)) return;
  // The dialog edits the current row of this same query. Refreshing the grid is enough afterwards,
  // because the boxes below show no readings or usages.
  TfrmEdit_sdkd1 dialog(dm_, *records_, this);
  ui::showModal(&dialog);
  model_->refresh();
}

// The row is loaded again even after an error, so the approver box shows what the query holds now.
void TfrmSfTf1::N3Click() {
  try {
    dm_.ReviewRecord(*records_);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  rowChanged();
}

void TfrmSfTf1::N5Click() {
  try {
    dm_.CancelReview(*records_);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  rowChanged();
}

// The choice comes back through AppState. Nothing is written without a house id, or while the
// query is in the Browse state, where the row is not open for changes.
void TfrmSfTf1::SpeedButton5Click() {
  AppState& st = dm_.appState();
  PickHouse(dm_);
  if (st.CurHouseId.isEmpty() || records_->state() == db::Query::State::Browse) return;
  records_->setValue(QStringLiteral("fw_id"), st.CurHouseId.toLongLong());
  records_->setValue(QStringLiteral("fw_code"), st.CurHouseCode);
  records_->setValue(QStringLiteral("glc"), st.CurHouseBranch);
  // The box is set directly because rowChanged() would reload every box and lose text that has not
  // been stored yet.
  if (auto* house = findChild<QLineEdit*>(QStringLiteral("edt_fw_code"))) house->setText(st.CurHouseCode);
}

void RegisterCheckoutRecordsForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The lambda keeps a reference to dm, so the data module must outlive the registration. The
  // window is created without a parent, which leaves its deletion to the receiver.
  dispatcher.RegisterForm(kRecordsCode, [&dm]() -> QDialog* { return new TfrmSfTf1(dm); });
}
