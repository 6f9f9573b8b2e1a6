/*
 * Builds a page for each record kind of the current product and runs searches, printing, review
 * and deposit offsets on the page in view. The product splits the window in two: lodgehome pages
 * get buttons only and list by running number, while elsewhere the booking, income and expense
 * pages also get search boxes, kept in queries_. FormShow prepares the dates and calls Refresh,
 * which hands pages that have boxes to RunQuery and the rest to the base editor. A preset or a
 * document number has to be filled in before the window is shown to affect that first list.
 */
#include "common/houses/ubaseinfo_ui.h"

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
#include "common/engine/dm_api.h"
#include "common/engine/widget_controls_ui.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

namespace K = BaseinfoCode;

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a search
  // field could then click it.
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

TfrmBaseinfo::TfrmBaseinfo(DataModule& dm, QWidget* parent)
    : BaseinfoEditor(dm, parent), printRows_(std::make_unique<db::Query>(dm.connection())) {
  setObjectName(QStringLiteral("frmBaseinfo"));
  edt_dh_ = new QLineEdit(this);
  edt_dh_->setObjectName(QStringLiteral("edt_dh"));
  edt_dh_->setVisible(false);
  // Set before the loop, because it decides the dataset fallback and which builder each page gets.
  home_ = dm.appState().Product == ProductKind::Home;
  for (const RecordKind& kind : BaseinfoKinds(dm.appState().Product)) {
    db::Query* ds = kind.dataset ? dm.dataset(QLatin1String(kind.dataset)) : nullptr;
    // lodgehome's kinds fall back to a query of the window's own where its data module has none.
    if (!ds && home_ && kind.query && *kind.query) ds = &ownQuery(QString::fromUtf8(kind.query));
    // A kind without a dataset gets no page, so code that looks a page up has to allow for null.
    if (!ds) continue;
    BaseinfoPage* page = addPage(kind, *ds);
    if (home_) {
      buildHomeButtons(page);
      continue;
    }
    if (kind.code == K::Booking) buildBookingPage(page);
    if (kind.code == K::OtherIncome) buildQueryPage(page, "房号");
    if (kind.code == K::Expense) buildQueryPage(page, "支出标题");
  }
}

// Adds the side buttons for lodgehome and makes no entry in queries_, which is why RunQuery does
// nothing for these pages and Refresh opens their lists itself. Kinds other than booking, income
// and expense leave before the side area is touched.
void TfrmBaseinfo::buildHomeButtons(BaseinfoPage* page) {
  // lodgehome lists these kinds whole (or one number of the ledger's drill-down): no query box.
  const int code = page->kind().code;
  const QString n = QString::number(code);
  std::vector<QPushButton*> buttons;
  if (code == K::Booking) {
    auto* note = new QLabel(
        QStringLiteral("说明：如缴纳订金后来入住了，则要输入负的订金金额进行对冲，此费用项会纳入财务收费报表。"), page);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    note->setWordWrap(true);
    page->topArea()->addWidget(note);
    buttons = {makeButton(page, QStringLiteral("订金对冲"), QStringLiteral("BitBtn7")),
               makeButton(page, QStringLiteral("打印定金单"), QStringLiteral("BitBtn1"))};
    connect(buttons[0], &QPushButton::clicked, this, &TfrmBaseinfo::BitBtn7Click);
    connect(buttons[1], &QPushButton::clicked, this, &TfrmBaseinfo::PrintClick);
  } else if (code == K::OtherIncome || code == K::Expense) {
    buttons = {makeButton(page, code == K::OtherIncome ? QStringLiteral("打印其他收入") : QStringLiteral("打印其他支出"),
                          code == K::OtherIncome ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn3")),
               makeButton(page, QStringLiteral("数据审核"), QStringLiteral("btn_js") + n),
               makeButton(page, QStringLiteral("取消审核"), QStringLiteral("btn_js1_") + n)};
    connect(buttons[0], &QPushButton::clicked, this, &TfrmBaseinfo::PrintClick);
    connect(buttons[1], &QPushButton::clicked, this, [this] { ReviewClick(true); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { ReviewClick(false); });
  } else {
    return;
  }
  for (QPushButton* b : buttons) page->sideArea()->addWidget(b);
  page->sideArea()->addStretch();
}

// Clearing the flag here rather than after the first search keeps every refresh of this window on
// the same document number, while the next window starts with its normal search.
TfrmBaseinfo::~TfrmBaseinfo() {
  // The drill-down's flag is for the one window it opened.
  dm_.appState().OpenByDocNo = false;
}

// Serves both income and expense, with the caption telling what the text field searches. The
// kind's code is added to the names of the fields and review buttons so that the two pages do not
// share them.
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
  // The struct is copied into the map, so its pointers must be set by now; the widgets themselves
  // belong to the group box. The booker field stays null here, and RunQuery reads it only for
  // bookings.
  queries_[code] = q;

  QPushButton* print = makeButton(page, code == K::OtherIncome ? QStringLiteral("打印其他收入") : QStringLiteral("打印其他支出"),
                                  code == K::OtherIncome ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn3"));
  QPushButton* review = makeButton(page, QStringLiteral("数据审核"), QStringLiteral("btn_js") + n);
  QPushButton* unreview = makeButton(page, QStringLiteral("取消审核"), QStringLiteral("btn_js1_") + n);
  connect(print, &QPushButton::clicked, this, &TfrmBaseinfo::PrintClick);
  connect(review, &QPushButton::clicked, this, [this] { ReviewClick(true); });
  connect(unreview, &QPushButton::clicked, this, [this] { ReviewClick(false); });
  for (QPushButton* b : {print, review, unreview}) page->sideArea()->addWidget(b);
  page->sideArea()->addStretch();
}

// Unlike the income and expense pages, this one has a booker field and no review buttons. Its
// entry in queries_ is what lets PresetBookingSearch and RunQuery work on it.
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

// Only fills the boxes; the search itself runs when the window is shown, so call this first. The
// end date keeps the day the page was built, and bookingPreset_ stops FormShow from setting the
// start date back to today.
void TfrmBaseinfo::PresetBookingSearch(const QString& houseCode, const QString& booker, const QDate& from) {
  // lodgehome's booking page has no search boxes: it lists every booking.
  if (!queries_.count(K::Booking)) return;
  QueryBox& q = queries_[K::Booking];
  q.text->setText(houseCode);
  q.booker->setText(booker);
  q.from->setDate(from);
  bookingPreset_ = true;
}

void TfrmBaseinfo::FormShow() {
  if (home_) {
    // Both the operator page and its promotion field are tested for null on this path.
    if (BaseinfoPage* ops = Page(K::Operator))
      if (QWidget* promotion = ops->input(kVacantPromotionColumn))
        promotion->setVisible(isOn(dm_.appSettings().ShowVacantPromotion));
    if (selectPage()) Refresh();
    return;
  }
  if (BaseinfoPage* ops = Page(K::Operator))
    ops->input(kVacantPromotionColumn)->setVisible(isOn(dm_.appSettings().ShowVacantPromotion));
  if (!selectPage()) return;
  // Without a preset, the booking search starts with today as both its first and last day.
  if (code() == K::Booking && !bookingPreset_) {
    queries_[K::Booking].from->setDate(Clock::today());
    queries_[K::Booking].to->setDate(Clock::today());
  }
  Refresh();
}

// Reloads the current page by one of three routes: the running-number query for lodgehome's
// booking, income and expense lists, RunQuery for pages with search boxes, and the base editor for
// the rest.
void TfrmBaseinfo::Refresh() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  const int c = code();
  if (home_) {
    if (c != K::Booking && c != K::OtherIncome && c != K::Expense) return BaseinfoEditor::Refresh();
    try {
      page->dataset().open(RunningNumberQuery(page->kind().flag, edt_dh_->text()));
    } catch (const db::Error& e) {
      // The error is reported and the steps below still run, so the lookups, list and follow-up
      // are brought in line with whatever the dataset now holds.
      ui::info(e.message());
    }
    page->fillLookups();
    page->refreshList();
    afterCommand();
    return;
  }
  // Resets the period to the month so far: on the 17th it becomes the 1st to the 17th. Dates typed
  // by the user are therefore lost on Refresh but kept when RunQuery is called directly.
  if (c == K::OtherIncome || c == K::Expense) {
    const QDate today = Clock::today();
    queries_[c].from->setDate(QDate(today.year(), today.month(), 1));
    queries_[c].to->setDate(today);
  }
  // Tested with count because operator[] would insert an entry of null pointers, and later checks
  // would take it for a real search box.
  if (queries_.count(c)) RunQuery();
  else BaseinfoEditor::Refresh();
}

// Searches with the boxes as they stand and changes none of them, so it can be repeated after an
// operation without losing the user's criteria.
void TfrmBaseinfo::RunQuery() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !queries_.count(code())) return;
  const QueryBox& q = queries_[code()];
  QString sql;
  // A document number outranks the boxes: while the flag is set, their text and dates are ignored.
  // The last branch can only be expenses, since no other kind is left with an entry in queries_.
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

void TfrmBaseinfo::BitBtn7Click() {
  BaseinfoPage* page = Page(K::Booking);
  if (code() != K::Booking || !page) return;
  if (!OffsetDeposit(dm_, page->dataset())) return;
  // RunQuery would return at once for lodgehome, which has no search boxes; elsewhere it keeps the
  // booker, house and dates just used.
  if (home_) Refresh();
  else RunQuery();
}

void TfrmBaseinfo::PrintClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !page->kind().templateName) return;
  try {
    // The rows to print are opened in printRows_, apart from the query behind the list. A false
    // result ends the command with no message from here.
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
  // Runs after either call, whatever its outcome, because no result is examined here.
  page->refreshList();
}

void RegisterBaseinfoForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The product must be known before registration, since it selects the codes registered here, and
  // each window reads it again to build its pages. The factory holds dm by reference, so dm has to
  // outlive the dispatcher's use of it.
  for (const RecordKind& kind : BaseinfoKinds(dm.appState().Product))
    dispatcher.RegisterForm(kind.code, [&dm]() -> QDialog* { return new TfrmBaseinfo(dm); });
}
