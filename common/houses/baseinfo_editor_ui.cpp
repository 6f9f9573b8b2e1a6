/*
 * Builds the editor window around a stack of pages and runs each button, menu item or shortcut on
 * the page whose code equals the app state's CurrentFunctionCode. A save moves the inputs into the
 * dataset with store(), runs the command, then reloads list and inputs with refreshList(). The add
 * button's enabled state doubles as the sign that no edit is open: add, edit and delete do nothing
 * while it is disabled, and the popup items follow it. A derived window adds its pages before the
 * first show, which runs FormShow() once.
 */
#include "common/houses/baseinfo_editor_ui.h"

#include <QHBoxLayout>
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
#include "common/houses/ubaseinfo.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {
// Paired by position with the captions in the constructor, so both tables must keep the same
// order: index 3 joins btnExcel to 导出. selectPage() finds the buttons by these names too.
const char* const kTaggedButtons[] = {"btnAdd", "btnEdit", "btnDel", "btnExcel", "btnSave", "btnCancel", "btnRefresh"};
}  // namespace

BaseinfoEditor::BaseinfoEditor(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), editForm_(this, dm), commands_(dm, editForm_) {
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  const std::pair<const char*, void (BaseinfoEditor::*)()> buttons[] = {
      {"新增", &BaseinfoEditor::menuAddClick},   {"编辑", &BaseinfoEditor::menuEditClick},
      {"删除", &BaseinfoEditor::menuDelClick},   {"导出", &BaseinfoEditor::Excel1Click},
      {"保存", &BaseinfoEditor::btnSaveClick},   {"取消", &BaseinfoEditor::btnCancelClick},
      {"刷新", &BaseinfoEditor::Refresh}};
  int i = 0;
  for (const auto& [caption, slot] : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(kTaggedButtons[i++]));
    // Push buttons in a dialog are auto-default otherwise, and Enter in an input could then click
    // one of them.
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    connect(b, &QPushButton::clicked, this, slot);
    bar->addWidget(b);
  }
  btnAdd_ = findChild<QPushButton*>(QStringLiteral("btnAdd"));
  findChild<QPushButton*>(QStringLiteral("btnRefresh"))->setVisible(false);
  // The window opens browsing, with nothing to save or cancel yet.
  findChild<QPushButton*>(QStringLiteral("btnSave"))->setEnabled(false);
  findChild<QPushButton*>(QStringLiteral("btnCancel"))->setEnabled(false);
  bar->addStretch();
  layout->addLayout(bar);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  auto addItem = [this](const char* caption, const QKeySequence& keys, void (BaseinfoEditor::*slot)()) {
    QAction* a = popup_->addAction(QString::fromUtf8(caption), this, slot);
    a->setShortcut(keys);
    // The action is added to the window as well as to the popup, so its shortcut works while the
    // popup is closed.
    addAction(a);
  };
  addItem("新增", QKeySequence(Qt::CTRL | Qt::Key_A), &BaseinfoEditor::menuAddClick);
  addItem("编辑", QKeySequence(Qt::CTRL | Qt::Key_E), &BaseinfoEditor::menuEditClick);
  addItem("删除", QKeySequence(Qt::CTRL | Qt::Key_D), &BaseinfoEditor::menuDelClick);
  addItem("用Excel导出数据", QKeySequence(), &BaseinfoEditor::Excel1Click);

  // The pages switch by the function code only: no tab strip.
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_, 1);
  resize(980, 680);
}

// The pages are deleted by hand because members are destroyed before the QDialog base deletes its
// children: left to Qt, the pages would outlive the queries in ownQueries_ that they refer to.
BaseinfoEditor::~BaseinfoEditor() {
  AppState& st = dm_.appState();
  st.CurrentFunctionCode = st.PreviousFunctionCode;
  // The counter rises on each close, even if nothing was saved.
  ++st.BaseDataChanges;
  for (auto& [c, page] : byCode_) {
    db::Query& ds = page->dataset();
    if (ds.isOpen() && ds.state() != db::Query::State::Browse) ds.cancel();
  }
  // The grids read the datasets: they go before the window's own queries.
  delete pages_;
}

// Each query sits behind its own pointer, so the returned reference stays valid when the vector
// grows. The SQL is set here but not opened.
db::Query& BaseinfoEditor::ownQuery(const QString& sql) {
  ownQueries_.push_back(std::make_unique<db::Query>(dm_.connection()));
  ownQueries_.back()->setSql(sql);
  return *ownQueries_.back();
}

// The page keeps references to the kind and the dataset, so both must outlive it. Pass the element
// of the kind table, not a copy, as IsBaseinfo1Kind compares addresses. A second page with the
// same code would take the first one's place in byCode_.
BaseinfoPage* BaseinfoEditor::addPage(const RecordKind& kind, db::Query& dataset) {
  auto* page = new BaseinfoPage(kind, dm_, dataset, pages_);
  pages_->addWidget(page);
  byCode_[kind.code] = page;
  page->list()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(page->list(), &QWidget::customContextMenuRequested, this,
          [this, page](const QPoint& at) { popup_->popup(page->list()->viewport()->mapToGlobal(at)); });
  if (QPushButton* pick = page->pickButton()) connect(pick, &QPushButton::clicked, this, &BaseinfoEditor::PickHouseClick);
  return page;
}

BaseinfoPage* BaseinfoEditor::Page(int code) const {
  const auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : it->second;
}

BaseinfoPage* BaseinfoEditor::CurrentPage() const { return Page(code()); }

int BaseinfoEditor::code() const { return dm_.appState().CurrentFunctionCode; }

// A window can be shown more than once, so shown_ limits the setup to the first time. The Enter
// filter is installed here rather than in the constructor because it reaches just the inputs that
// exist at that moment, and the derived constructor adds the pages later.
void BaseinfoEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  InstallEnterAsTab(this);
  FormShow();
}

// The tags change even when no page matches; the stack then stays on the page it showed before.
bool BaseinfoEditor::selectPage() {
  for (const char* name : kTaggedButtons)
    if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->setProperty("tag", code());
  BaseinfoPage* page = CurrentPage();
  if (page) pages_->setCurrentWidget(page);
  return page != nullptr;
}

void BaseinfoEditor::Refresh() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  try {
    dm_.ReopenDataset(page->dataset());
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  // Filling the drop-downs clears their selection, so it must come before refreshList(), whose
  // load() selects the current row's entries again.
  page->fillLookups();
  page->refreshList();
  afterCommand();
}

void BaseinfoEditor::afterCommand() { EnablePopupItems(popup_, btnAdd_->isEnabled()); }

void BaseinfoEditor::menuAddClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !btnAdd_->isEnabled()) return;
  const RecordKind& kind = page->kind();
  // The input named by kind.focus is handed along as the control to receive the focus.
  commands_.Add(kind, page->dataset(), page->input(QLatin1String(kind.focus)));
  // A new building takes its number here; a saved one keeps it.
  if (kind.code == BaseinfoCode::Building && !IsBaseinfo1Kind(kind))
    static_cast<QLineEdit*>(page->input(QStringLiteral("expand4")))->setReadOnly(false);
  page->refreshList();
  afterCommand();
}

void BaseinfoEditor::menuEditClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !btnAdd_->isEnabled()) return;
  const RecordKind& kind = page->kind();
  // The number is locked only once Edit has succeeded, as a refused edit leaves the form browsing.
  if (commands_.Edit(kind, page->dataset(), page->input(QLatin1String(kind.focus))) &&
      kind.code == BaseinfoCode::Building && !IsBaseinfo1Kind(kind))
    static_cast<QLineEdit*>(page->input(QStringLiteral("expand4")))->setReadOnly(true);
  afterCommand();
}

void BaseinfoEditor::btnSaveClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  // Save works on the dataset, not on the widgets, so the inputs have to be in the row first. A
  // refused save skips refreshList() and the inputs keep what was typed.
  page->store();
  if (commands_.Save(page->kind(), page->dataset())) page->refreshList();
  afterCommand();
}

void BaseinfoEditor::btnCancelClick() { CancelEditByType(code()); }

// The code may name a page other than the visible one. Reloading after the cancel replaces the
// abandoned input with the stored row.
void BaseinfoEditor::CancelEditByType(int kindCode) {
  BaseinfoPage* page = Page(kindCode);
  if (!page) return;
  commands_.Cancel(page->dataset());
  page->refreshList();
  afterCommand();
}

void BaseinfoEditor::menuDelClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page || !btnAdd_->isEnabled()) return;
  commands_.Delete(page->kind(), page->dataset());
  page->refreshList();
  afterCommand();
}

void BaseinfoEditor::Excel1Click() {
  if (BaseinfoPage* page = CurrentPage()) GetAllClass().Form.GridToExcel(page->list(), dm_.appState().RightExport);
}

void BaseinfoEditor::PickHouseClick() {
  BaseinfoPage* page = CurrentPage();
  if (!page) return;
  db::Query& ds = page->dataset();
  if (ds.state() == db::Query::State::Browse) return;
  // Typed text goes into the row before the pick because load() below overwrites all the inputs
  // from the row. Without this step a successful pick would discard it. When no house was picked,
  // the inputs stay untouched.
  page->store();
  PickHouse(dm_);
  if (ApplyPickedHouse(dm_, page->kind(), ds)) page->load();
}
