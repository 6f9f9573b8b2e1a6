/*
 * Lists extra fees in a grid over one query, cdsBill, and corrects its current row in the input
 * box below. A search replaces the query's SQL, a row change moves its cursor and reloads the box,
 * and a save posts that same row. Code that changes the query has to refresh the model afterwards,
 * and reload the box when the shown row may differ. New fees go through a separate dialog, after
 * which the list is searched again.
 */
#include "lodgedesk/billing/ubfy_ui.h"

#include "lodgedesk/billing/bill_fields_ui.h"
#include "lodgedesk/billing/upl_dy_ui.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "lodgedesk/billing/extra_fee.h"
#include "lodgedesk/billing/ubfy1_ui.h"
#include "lodgedesk/clients/client_widgets_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "lodgedesk/houses/usel_fw_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

namespace {

// The grid column of 收费方式 among the columns below.
constexpr int kPaymentWayColumn = 8;

// The first nine entries are in fixed order: sflx_type must stay at index 8, where
// kPaymentWayColumn attaches the name lookup. A column put in before it means changing that
// constant too. The captions of deposits, meters and fees come from the settings as they are when
// the window is built.
std::vector<db::TableModel::Column> Columns(const Settings& s) {
  std::vector<db::TableModel::Column> c = {
      {"expand9", "收费日期"}, {"glc", "楼栋号"}, {"code", "房号"}, {"dj_h", "单号"}, {"khname", "客户名称"},
      {"up_yskye", "上次结余"}, {"hj", "实收金额"}, {"yskye", "本次结余"}, {"sflx_type", "收费方式"}};
  // The deposit fields are yj, yj1, yj2 and yj3: the first has no number, so i = 0 is a case of
  // its own.
  for (int i = 0; i < 4; ++i) c.push_back({i == 0 ? QStringLiteral("yj") : QStringLiteral("yj%1").arg(i), s.DepositNames[i]});
  c.push_back({"fwzj", "房屋租金"});
  const char* meters[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (int i = 0; i < 4; ++i) c.push_back({QString::fromLatin1(meters[i]), s.MeterNames[i] + QStringLiteral("费用")});
  c.push_back({"dsf", s.FeeNameTv});
  c.push_back({"swf", s.FeeNameOther});
  // Fields count from 1 and names from 0: field1 takes CustomFeeNames[0], field6 takes
  // CustomFeeNames[5].
  for (int i = 0; i < 6; ++i) c.push_back({QStringLiteral("field%1").arg(i + 1), s.CustomFeeNames[i]});
  for (auto [f, t] : {std::pair{"znj", "滞纳金"}, {"expand20", "详细说明"}, {"js_man", "审核人"}, {"js_date", "审核时间"}})
    c.push_back({QString::fromLatin1(f), QString::fromUtf8(t)});
  return c;
}

}  // namespace

// cdsBill is initialised from the parameter because dm_ is declared after it and has no value yet
// at that point.
TfrmBfy::TfrmBfy(DataModule& dm, QWidget* parent) : QDialog(parent), cdsBill(dm.connection()), dm_(dm) {
  setObjectName(QStringLiteral("frmBfy"));
  setWindowTitle(extrafee::kTitle);
  resize(1100, 720);
  // The model keeps a pointer to cdsBill. The query is declared before model_, so it is destroyed
  // after it.
  model_ = std::make_unique<db::TableModel>(&cdsBill, Columns(dm.appSettings()));

  auto* search = new QGroupBox(QStringLiteral("查询条件"), this);
  auto* sl = new QHBoxLayout(search);
  dtStart = new QDateEdit(Clock::today(), search);
  dtStart->setObjectName(QStringLiteral("dtStart"));
  dtEnd = new QDateEdit(Clock::today(), search);
  dtEnd->setObjectName(QStringLiteral("dtEnd"));
  for (QDateEdit* d : {dtStart, dtEnd}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  edtCode = new QLineEdit(search);
  edtCode->setObjectName(QStringLiteral("edtCode"));
  edtClient = new QLineEdit(search);
  edtClient->setObjectName(QStringLiteral("edtClient"));
  edt_dh = new QLineEdit(search);
  edt_dh->setObjectName(QStringLiteral("edt_dh"));
  // Stays hidden: its text is used only when OpenByDocNo is set, and then takes the place of the
  // date, house and client filters.
  edt_dh->setVisible(false);
  for (auto [label, w] : {std::pair<const char*, QWidget*>{"开始日期", dtStart}, {"结束日期", dtEnd}, {"房号", edtCode},
                          {"客户名称", edtClient}}) {
    sl->addWidget(new QLabel(QString::fromUtf8(label), search));
    sl->addWidget(w);
  }
  sl->addWidget(edt_dh);

  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("cxGrid1"));
  grid->setModel(model_.get());
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(22);
  // 收费方式 by the payment way's name, not its id.
  if (db::Connection* c = dm.connection())
    grid->setItemDelegateForColumn(
        kPaymentWayColumn,
        new clients::LookupDelegate(clients::CodesById(*c, QStringLiteral("select id,code from baseinfo where flag=305")), grid));
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would hang on the old one.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChanged(); });
  bill::AddColumnChooser(dm, this, grid, "N7");

  box_ = new BfyInputBox(dm, cdsBill, this);
  box_->setRecompute(false);  // corrections of a saved fee change no totals

  auto* buttons = new QHBoxLayout;
  // The last argument picks the list a button joins, and SetEditMode enables one list while it
  // disables the other. A button added outside this helper would stay enabled in both modes.
  const auto button = [&](const char* name, const char* text, void (TfrmBfy::*slot)(), bool editing) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    buttons->addWidget(b);
    (editing ? editButtons_ : browseButtons_).append(b);
  };
  button("BitBtn22", "查询显示", &TfrmBfy::BitBtn22Click, false);
  button("btnAdd", "新增", &TfrmBfy::btnAddClick, false);
  button("btnEdit", "编辑", &TfrmBfy::btnEditClick, false);
  button("btnSave", "保存", &TfrmBfy::btnSaveClick, true);
  button("btnCancel", "取消", &TfrmBfy::btnCancelClick, true);
  button("btnDel", "删除", &TfrmBfy::btnDelClick, false);
  button("N2", "数据审核", &TfrmBfy::N2Click, false);
  button("N5", "取消审核", &TfrmBfy::N5Click, false);
  button("btnExcel", "导出", &TfrmBfy::btnExcelClick, false);
  button("BitBtn1", "普通收费单", &TfrmBfy::BitBtn1Click, false);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search);
  layout->addWidget(grid, 1);
  layout->addWidget(box_);
  layout->addLayout(buttons);
  // Runs last because it goes through the button lists and uses the grid and the box, which must
  // exist by then.
  SetEditMode(false);
}

TfrmBfy::~TfrmBfy() = default;

// The first search waits until the window is shown, so search values and OpenByDocNo set after
// construction still count. Showing the window again repeats the search.
void TfrmBfy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BitBtn22Click();
}

// The grid is locked during an edit because choosing another row would move cdsBill's cursor away
// from the record being changed.
void TfrmBfy::SetEditMode(bool editing) {
  for (QPushButton* b : browseButtons_) b->setEnabled(!editing);
  for (QPushButton* b : editButtons_) b->setEnabled(editing);
  grid->setEnabled(!editing);
  box_->setEnabled(editing);
}

// The grid's row number is used directly as the query's row index, so the model must show the
// records in query order, without sorting or filtering of its own. With no valid row the cursor
// stays put and only the box is reloaded.
void TfrmBfy::RowChanged() {
  const QModelIndex i = grid->currentIndex();
  if (i.isValid() && cdsBill.isOpen() && !cdsBill.isEmpty()) cdsBill.moveTo(i.row());
  box_->Load();
}

void TfrmBfy::BitBtn22Click() {
  grid->setFocus();
  // The date order matters only for a search by dates; a list opened by document number skips the
  // check.
  if (!dm_.appState().OpenByDocNo && dtStart->date() > dtEnd->date())
    return ui::info(QStringLiteral("开始日期不能大于结束日期"));
  try {
    cdsBill.open(extrafee::ListSql(dtStart->date(), dtEnd->date(), edtCode->text(), edtClient->text(),
                                   dm_.appState().OpenByDocNo ? edt_dh->text() : QString()));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  // Also runs after a failed open, so that grid and box show whatever the query holds then. The
  // closing Load covers an empty result, where no row is selected.
  model_->refresh();
  if (cdsBill.isOpen() && !cdsBill.isEmpty()) grid->selectRow(0);
  box_->Load();
}

void TfrmBfy::btnAddClick() {
  AppState& s = dm_.appState();
  if (!s.RightDataOperation) return ui::info(kNoDataRightMessage);
  // The flag lives in the shared state, so it is raised only while the picker is open and lowered
  // as soon as the picker is gone.
  s.PickRentedOnly = true;
  {
    TfrmSel_fw picker(dm_);
    ui::showModal(&picker);
  }
  s.PickRentedOnly = false;
  if (s.CurHouseId.isEmpty()) return;
  // The balance is read from the database just before the entry, because the new fee brings
  // CurHouseBalance in as its opening balance. A null balance becomes 0, and the id goes into the
  // SQL as a number, never as raw text.
  s.CurHouseBalance = db::displayText(dm_.connection()->scalar(
      QStringLiteral("select iif(isnull(yskye),0,yskye) from baseinfo where id=") + QString::number(s.CurHouseId.toLongLong())));
  TfrmBfy1 entry(dm_);
  ui::showModal(&entry);
  BitBtn22Click();
}

void TfrmBfy::btnEditClick() {
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return ui::info(QStringLiteral("没有可编辑的数据!"));
  // The lock is checked before edit(), so a refused record never enters the edit state.
  if (!dm_.CheckReviewLock(cdsBill)) return;
  cdsBill.edit();
  SetEditMode(true);
  if (QLineEdit* first = box_->edit(QStringLiteral("yj"))) first->setFocus();
}

void TfrmBfy::btnSaveClick() {
  // Commit comes first so that what was typed in the box is in the row when Save posts it. If Save
  // refuses, the window stays in edit mode and the input can be corrected or cancelled.
  box_->Commit();
  const extrafee::SaveResult r = extrafee::Save(dm_, cdsBill);
  if (!r.posted) return ui::info(r.message);
  SetEditMode(false);
  model_->refresh();
  box_->Load();
}

// The query drops its pending changes first; the Load after it then puts the stored values back
// into the box.
void TfrmBfy::btnCancelClick() {
  cdsBill.cancel();
  SetEditMode(false);
  box_->Load();
}

void TfrmBfy::btnDelClick() {
  // Right, row and review lock are tested before the question, so nobody confirms a deletion that
  // would then be refused.
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return ui::info(QStringLiteral("没有可删除的数据!"));
  if (!dm_.CheckReviewLock(cdsBill)) return;
  if (!ui::ask(QStringLiteral("是否要删除该信息？"))) return;
  dm_.appState().CurrentFunctionTitle = extrafee::kTitle;
  QString message;
  if (!extrafee::Delete(dm_, cdsBill, &message)) ui::info(message);
  model_->refresh();
  box_->Load();
}

void TfrmBfy::btnExcelClick() { GetAllClass().Form.GridToExcel(grid, dm_.appState().RightExport); }

void TfrmBfy::BitBtn1Click() {
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return;
  PrintExtraFeeVoucher(dm_, cdsBill.asInt(QStringLiteral("id")));
}

// Works on the current row of cdsBill, so refreshing the model is enough to show the change and
// the list keeps its place.
void TfrmBfy::N2Click() {
  dm_.ReviewRecord(cdsBill);
  model_->refresh();
}

void TfrmBfy::N5Click() {
  dm_.CancelReview(cdsBill);
  model_->refresh();
}

// The factories build a new window on each call and hold dm by reference, so the data module must
// outlive the dispatcher's use of them.
void RegisterExtraFeeForms(Tclass_ctr_form& ctr, DataModule& dm) {
  ctr.RegisterForm(formcode::kExtraFeeEntry, [&dm] { return new TfrmBfy1(dm); }, true);
  ctr.RegisterForm(formcode::kExtraFeeRecords, [&dm] { return new TfrmBfy(dm); }, true);
  // The reading window prints its payment notices through the batch notice window.
  ctr.RegisterForm(formcode::kBatchNotices, [&dm] { return new TfrmPl_dytzd(dm); }, true);
}
