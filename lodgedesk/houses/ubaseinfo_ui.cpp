/*
 * Builds one window with a page per kind of base record and lets the function code in the
 * application state decide which page the commands act on. The constructor creates the pages, and
 * the first show selects the current one and loads it. A command takes the page from
 * CurrentPage(), hands its dataset to commands_ or to a query, then redraws the list and brings
 * the popup menu in line with the buttons. Kinds that have an entry in queries_ load through
 * RunQuery(), the others through ReopenDataset(). The destructor cancels open edits and puts the
 * previous function code back.
 */
#include "lodgedesk/houses/ubaseinfo_ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "lodgedesk/engine/dm_api.h"
#include "lodgedesk/engine/widget_controls_ui.h"
#include "lodgedesk/houses/baseinfo_page_ui.h"
#include "lodgedesk/houses/u_df.h"
#include "lodgedesk/houses/ubaseinfo.h"
#include "lodgedesk/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

namespace K = BaseinfoCode;

// Qt makes push buttons in a dialog auto-default, so Enter in a field could click one; this is
// turned off here. The object name matters as well, because FormShow() finds the command buttons
// by it.
QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setMinimumHeight(28);
  return b;
}

QDateEdit* makeDate(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(Clock::today(), parent);
  d->setObjectName(name);
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return d;
}

}  // namespace

// The members are initialised in the order of their declaration: commands_ takes editForm_, so
// editForm_ has to stay declared before it.
TfrmBaseinfo::TfrmBaseinfo(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), editForm_(this, dm), commands_(dm, editForm_),
      printRows_(std::make_unique<db::Query>(dm.connection())) {
  setObjectName(QStringLiteral("frmBaseinfo"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  // The one command button kept as a member. Its enabled state stands for "no edit is running":
  // add, edit and delete test it, and afterCommand() copies it to the popup menu.
  btnAdd_ = makeButton(this, QStringLiteral("新增"), QStringLiteral("btnAdd"));
  QPushButton* edit = makeButton(this, QStringLiteral("编辑"), QStringLiteral("btnEdit"));
  QPushButton* del = makeButton(this, QStringLiteral("删除"), QStringLiteral("btnDel"));
  QPushButton* excel = makeButton(this, QStringLiteral("导出"), QStringLiteral("btnExcel"));
  QPushButton* save = makeButton(this, QStringLiteral("保存"), QStringLiteral("btnSave"));
  QPushButton* cancel = makeButton(this, QStringLiteral("取消"), QStringLiteral("btnCancel"));
  QPushButton* refresh = makeButton(this, QStringLiteral("刷新"), QStringLiteral("btnRefresh"));
  // Hidden and left out of the button row, yet still connected and found by its object name.
  refresh->setVisible(false);
  // No record is being edited when the window opens, so there is nothing to save or cancel.
  save->setEnabled(false);
  cancel->setEnabled(false);
  for (QPushButton* b : {btnAdd_, edit, del, excel, save, cancel}) bar->addWidget(b);
  bar->addStretch();
  layout->addLayout(bar);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmBaseinfo::menuAddClick);
  connect(edit, &QPushButton::clicked, this, &TfrmBaseinfo::menuEditClick);
  connect(del, &QPushButton::clicked, this, &TfrmBaseinfo::menuDelClick);
  connect(excel, &QPushButton::clicked, this, &TfrmBaseinfo::Excel1Click);
  connect(save, &QPushButton::clicked, this, &TfrmBaseinfo::btnSaveClick);
  connect(cancel, &QPushButton::clicked, this, &TfrmBaseinfo::btnCancelClick);
  connect(refresh, &QPushButton::clicked, this, &TfrmBaseinfo::Refresh);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  auto addItem = [this](const QString& caption, const QKeySequence& keys, void (TfrmBaseinfo::*slot)()) {
    QAction* a = popup_->addAction(caption, this, slot);
    a->setShortcut(keys);
    // The action is added to the window as well as to the menu, so that its shortcut works while
    // the menu is closed.
    addAction(a);
  };
  addItem(QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_A), &TfrmBaseinfo::menuAddClick);
  addItem(QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E), &TfrmBaseinfo::menuEditClick);
  addItem(QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmBaseinfo::menuDelClick);
  addItem(QStringLiteral("用Excel导出数据"), QKeySequence(), &TfrmBaseinfo::Excel1Click);

  edt_dh_ = new QLineEdit(this);
  edt_dh_->setObjectName(QStringLiteral("edt_dh"));
  edt_dh_->setVisible(false);

  // The pages switch by the function code only: no tab strip.
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_, 1);
  for (const RecordKind& kind : BaseinfoKinds()) {
    db::Query* ds = dm.dataset(QLatin1String(kind.dataset));
    // A kind without a dataset gets no page. Page() then returns null for its code, which is why
    // the commands test the page first.
    if (!ds) continue;
    auto* page = new BaseinfoPage(kind, dm, *ds, pages_);
    pages_->addWidget(page);
    byCode_[kind.code] = page;
    page->list()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table view reports the position of the click in viewport coordinates, so the viewport does
    // the mapping; mapping through the view itself would shift the menu by the size of the
    // headers.
    connect(page->list(), &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { popup_->popup(page->list()->viewport()->mapToGlobal(at)); });
    if (QPushButton* pick = page->pickButton()) connect(pick, &QPushButton::clicked, this, &TfrmBaseinfo::PickHouseClick);
    if (kind.code == K::Booking) buildBookingPage(page);
    if (kind.code == K::OtherIncome) buildQueryPage(page, "房号");
    if (kind.code == K::Expense) buildQueryPage(page, "支出标题");
  }
  InstallEnterAsTab(this);
  resize(980, 680);
}

TfrmBaseinfo::~TfrmBaseinfo() {
  // The pages used below still exist at this point, because Qt deletes child widgets in the base
  // class destructor, after this body has run.
  AppState& st = dm_.appState();
  st.CurrentFunctionCode = st.PreviousFunctionCode;
  // The drill-down's flag is for the one window it opened.
  st.OpenByDocNo = false;
  // An edit left open is given up, so that the shared dataset is browsing again.
  for (auto& [code, page] : byCode_)
    if (page->dataset().state() != db::Query::State::Browse && page->dataset().isOpen()) page->dataset().cancel();
}

// Adds the filter box above the list and the print and review buttons beside it. The code is
// appended to the object names so that the fields of the two pages stay distinct. Any code other
// than OtherIncome gets the captions and names of the expense page.
void TfrmBaseinfo::buildQueryPage(BaseinfoPage* page, const char* textCaption) {
  const int code = page->kind().code;
  const QString n = QString::number(code);
  auto* box = new QGroupBox(QStringLiteral("查询条件"), page);
  auto* row = new QHBoxLayout(box);
  QueryBox q;
  q.from = makeDate(box, QStringLiteral("dtStart") + n);
  q.to = makeDate(box, QStringLiteral("dtEnd") + n);
  q.text = new QLineEdit(box);
  q.text->setObjectName(QStringLiteral("edtQuery") + n);
  row->addWidget(new QLabel(QStringLiteral("开始日期："), box));
  row->addWidget(q.from);
  row->addWidget(new QLabel(QStringLiteral("结束日期："), box));
  row->addWidget(q.to);
  row->addWidget(new QLabel(QString::fromUtf8(textCaption) + QStringLiteral("："), box));
  row->addWidget(q.text, 1);
  QPushButton* run = makeButton(box, QStringLiteral("查询显示"), code == K::OtherIncome ? QStringLiteral("btn_qtsr")
                                                                                  : QStringLiteral("btn_qtzc"));
  row->addWidget(run);
  connect(run, &QPushButton::clicked, this, &TfrmBaseinfo::RunQuery);
  page->topArea()->addWidget(box);
  // This entry is what makes Refresh() run the filter query instead of reopening the dataset. The
  // booker field stays null here, so it may be read for the booking kind only.
  queries_[code] = q;

  QPushButton* print = makeButton(page, code == K::OtherIncome ? QStringLiteral("打印其他收入") : QStringLiteral("打印其他支出"),
                                  code == K::OtherIncome ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn3"));
  QPushButton* review = makeButton(page, QStringLiteral("数据审核"), QStringLiteral("btn_js") + n);
  QPushButton* unreview = makeButton(page, QStringLiteral("取消审核"), QStringLiteral("btn_js1_") + n);
  connect(print, &QPushButton::clicked, this, &TfrmBaseinfo::PrintClick);
  // The lambdas are needed: ReviewClick takes a bool, so a direct connection would pass it the
  // signal's checked flag. That flag is false for these buttons, and both of them would cancel the
  // review.
  connect(review, &QPushButton::clicked, this, [this] { ReviewClick(true); });
  connect(unreview, &QPushButton::clicked, this, [this] { ReviewClick(false); });
  for (QPushButton* b : {print, review, unreview}) page->sideArea()->addWidget(b);
  page->sideArea()->addStretch();
}

// The booking page filters by house code, booker and dates, and is the one kind whose QueryBox has
// a booker field. Its side buttons print the deposit slip and offset a deposit; it has no review
// buttons.
void TfrmBaseinfo::buildBookingPage(BaseinfoPage* page) {
  auto* box = new QGroupBox(QStringLiteral("快速定位"), page);
  auto* row = new QHBoxLayout(box);
  QueryBox q;
  q.text = new QLineEdit(box);
  q.text->setObjectName(QStringLiteral("edtFh"));
  q.booker = new QLineEdit(box);
  q.booker->setObjectName(QStringLiteral("edtDfr"));
  q.from = makeDate(box, QStringLiteral("dtStart4"));
  q.to = makeDate(box, QStringLiteral("dtEnd4"));
  row->addWidget(new QLabel(QStringLiteral("房号："), box));
  row->addWidget(q.text);
  row->addWidget(new QLabel(QStringLiteral("订房人："), box));
  row->addWidget(q.booker);
  row->addWidget(new QLabel(QStringLiteral("开始日期："), box));
  row->addWidget(q.from);
  row->addWidget(new QLabel(QStringLiteral("结束日期："), box));
  row->addWidget(q.to);
  QPushButton* run = makeButton(box, QStringLiteral("查询显示"), QStringLiteral("BitBtn22"));
  row->addWidget(run);
  connect(run, &QPushButton::clicked, this, &TfrmBaseinfo::RunQuery);
  page->topArea()->addWidget(box);
  queries_[K::Booking] = q;

  auto* note = new QLabel(
      QStringLiteral("说明：如缴纳订金后来入住了，则要输入负的订金金额进行对冲，此费用项会纳入财务收费报表。"), page);
  note->setStyleSheet(QStringLiteral("color: #a00000;"));
  note->setWordWrap(true);
  page->topArea()->addWidget(note);

  QPushButton* print = makeButton(page, QStringLiteral("打印定金单"), QStringLiteral("BitBtn1"));
  QPushButton* offset = makeButton(page, QStringLiteral("订金对冲"), QStringLiteral("BitBtn7"));
  connect(print, &QPushButton::clicked, this, &TfrmBaseinfo::PrintClick);
  connect(offset, &QPushButton::clicked, this, &TfrmBaseinfo::BitBtn7Click);
  page->sideArea()->addWidget(print);
  page->sideArea()->addWidget(offset);
  page->sideArea()->addStretch();
}

BaseinfoPage* TfrmBaseinfo::Page(int code) const {
  const auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : it->second;
}

// Follows the function code, not the page visible in the stack. The code therefore has to stay the
// same while the window is in use, or a command would act on another kind's dataset.
BaseinfoPage* TfrmBaseinfo::CurrentPage() const { return Page(code()); }

int TfrmBaseinfo::code() const { return dm_.appState().CurrentFunctionCode; }

db::Query& TfrmBaseinfo::dataset() const { return CurrentPage()->dataset(); }

// To be called before the first show: FormShow() then keeps these values and runs the query with
// them. After that the values just wait in the fields for the next query. The end date is not
// touched and stays at the day the window was built. The booking page must exist, since its fields
// are used without a test.
void TfrmBaseinfo::PresetBookingSearch(const QString& houseCode, const QString& booker, const QDate& from) {
  QueryBox& q = queries_[K::Booking];
  q.text->setText(houseCode);
  q.booker->setText(booker);
  q.from->setDate(from);
  bookingPreset_ = true;
}

void TfrmBaseinfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the window appears again, for example after being minimised.
  // Without this flag the dates would be reset and the query run again.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TfrmBaseinfo::FormShow() {
  const int c = code();
  // The buttons carry the function code in a dynamic property named "tag".
  for (const char* name : {"btnAdd", "btnEdit", "btnDel", "btnExcel", "btnSave", "btnCancel", "btnRefresh"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->setProperty("tag", c);
  // The setting is applied on the first show, whichever kind is being opened; the test covers an
  // operator page that was not built.
  if (BaseinfoPage* ops = Page(K::Operator))
    ops->input(kVacantPromotionColumn)->setVisible(isOn(dm_.appSettings().ShowVacantPromotion));
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  pages_->setCurrentWidget(page);
  // Without a preset the booking search covers today alone.
  if (c == K::Booking && !bookingPreset_) {
    queries_[K::Booking].from->setDate(Clock::today());
    queries_[K::Booking].to->setDate(Clock::today());
  }
  Refresh();
}

// Reloads the current kind. For income and expenses this also resets the date range, so dates
// typed by the user are lost; RunQuery() keeps them.
void TfrmBaseinfo::Refresh() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  const int c = code();
  if (c == K::OtherIncome || c == K::Expense) {
    const QDate today = Clock::today();
    // The range is the current month up to today: on the 17th it runs from the 1st to the 17th.
    queries_[c].from->setDate(QDate(today.year(), today.month(), 1));
    queries_[c].to->setDate(today);
  }
  if (queries_.count(c)) {
    RunQuery();
    return;
  }
  try {
    // After a failure the message is shown and the method goes on, so that the list and the menu
    // still match the dataset's state.
    dm_.ReopenDataset(page->dataset());
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  page->fillLookups();
  page->refreshList();
  afterCommand();
}

void TfrmBaseinfo::RunQuery() {
  BaseinfoPage* page = CurrentPage();
  // The count test also keeps operator[] below from creating an empty box whose null fields would
  // then be read.
  if (!page || !queries_.count(code())) return;
  const QueryBox& q = queries_[code()];
  QString sql;
  // A document number from the drill-down takes precedence over the typed filters of all three
  // kinds. The flag stays set until the window is destroyed, so queries run again in the meantime
  // look for the same number.
  if (dm_.appState().OpenByDocNo) sql = DocumentNumberQuery(page->kind().flag, edt_dh_->text());
  else if (code() == K::Booking) sql = BookingQuery(q.text->text(), q.booker->text(), q.from->date(), q.to->date());
  else if (code() == K::OtherIncome) sql = OtherIncomeQuery(q.text->text(), q.from->date(), q.to->date());
  else sql = ExpenseQuery(q.text->text(), q.from->date(), q.to->date());
  try {
    page->dataset().open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  page->fillLookups();
  page->refreshList();
  afterCommand();
}

// Has to run after the command, because it copies the button state that the command leaves behind.
void TfrmBaseinfo::afterCommand() { EnablePopupItems(popup_, btnAdd_->isEnabled()); }

void TfrmBaseinfo::menuAddClick() {
  BaseinfoPage* page = CurrentPage();
  // The popup item and its shortcut do not go through the button, so its enabled state is tested
  // here too.
  if (!page || !btnAdd_->isEnabled()) return;
  const RecordKind& kind = page->kind();
  commands_.Add(kind, page->dataset(), page->input(QLatin1String(kind.focus)));
  // A new building takes its number here; a saved one keeps it.
  if (kind.code == K::Building) static_cast<QLineEdit*>(page->input(QStringLiteral("expand4")))->setReadOnly(false);
  page->refreshList();
  afterCommand();
}

void TfrmBaseinfo::menuEditClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !btnAdd_->isEnabled()) return;
  const RecordKind& kind = page->kind();
  // The number field is one widget shared by new and saved buildings. It is locked only when Edit
  // reports success, and the next add unlocks it.
  if (commands_.Edit(kind, page->dataset(), page->input(QLatin1String(kind.focus))) && kind.code == K::Building)
    static_cast<QLineEdit*>(page->input(QStringLiteral("expand4")))->setReadOnly(true);
  afterCommand();
}

void TfrmBaseinfo::btnSaveClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  // The fields are stored before Save looks at the dataset. If Save returns false the list is not
  // redrawn, but the menu is still brought in line.
  page->store();
  if (commands_.Save(page->kind(), page->dataset())) page->refreshList();
  afterCommand();
}

void TfrmBaseinfo::btnCancelClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  commands_.Cancel(page->dataset());
  page->refreshList();
  afterCommand();
}

void TfrmBaseinfo::menuDelClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !btnAdd_->isEnabled()) return;
  // The result of the deletion is not examined: the list is redrawn whether or not a row has gone.
  commands_.Delete(page->kind(), page->dataset());
  page->refreshList();
  afterCommand();
}

void TfrmBaseinfo::Excel1Click() {
  // The export right is passed along with the grid, not tested here.
  if (BaseinfoPage* page = CurrentPage()) GetAllClass().Form.GridToExcel(page->list(), dm_.appState().RightExport);
}

void TfrmBaseinfo::PickHouseClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  db::Query& ds = page->dataset();
  // A house can be picked only while a record is being added or edited. The typed values are
  // stored first, because load() refills the fields from the dataset afterwards and would
  // otherwise overwrite them.
  if (ds.state() == db::Query::State::Browse) return;
  page->store();
  PickHouse();
  if (ApplyPickedHouse(dm_, page->kind(), ds)) page->load();
}

void TfrmBaseinfo::BitBtn7Click() {
  BaseinfoPage* page = Page(K::Booking);
  if (code() != K::Booking || !page) return;
  // The same filters are run again after a successful offset, so the list shows the stored
  // bookings.
  if (OffsetDeposit(dm_, page->dataset())) RunQuery();
}

void TfrmBaseinfo::PrintClick() {
  BaseinfoPage* page = CurrentPage();
  // A kind without a template name has no printed document.
  if (!page || !page->kind().templateName) return;
  try {
    // The rows to print go into a query of their own, so that the page's dataset keeps its rows
    // and position. False means there is nothing to print.
    if (!OpenPrintRows(page->kind(), page->dataset(), *printRows_)) return;
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  report::printDocument(BaseinfoPrintJob(dm_, page->kind()), *printRows_);
}

void TfrmBaseinfo::ReviewClick(bool review) {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  if (review) dm_.ReviewRecord(page->dataset());
  else dm_.CancelReview(page->dataset());
  page->refreshList();
}

// Every code gets the same factory, and the window reads its kind from the application state when
// it is shown. The data module is captured by reference, so it must outlive the registrations.
// Each call creates a new window without a parent, which the caller has to dispose of.
void RegisterBaseinfoForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  for (const RecordKind& kind : BaseinfoKinds())
    dispatcher.RegisterForm(kind.code, [&dm]() -> QDialog* { return new TfrmBaseinfo(dm); });
}
