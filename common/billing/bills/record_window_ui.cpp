/*
 * Lays out a record window and runs its commands against one shared query, records, which the grid
 * model, the input box and the review calls work on. A subclass must call build before anything
 * else, because the constructor leaves the widgets and the model unset. A query opens the
 * subclass's list, refreshes the view and selects the first row; the row change then moves records
 * and reloads the box. Editing swaps which widgets are enabled, and saving or cancelling swaps
 * them back and refreshes.
 */
#include "common/billing/bills/record_window_ui.h"

#include <QAction>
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

#include "common/engine/dm_api.h"
#include "common/engine/widget_controls_ui.h"
#include "cs_library/csAllClass.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"

RecordWindow::RecordWindow(DataModule& dm, QWidget* parent) : QDialog(parent), records(dm.connection()), dm_(dm) {}

RecordWindow::~RecordWindow() = default;

void RecordWindow::build(const Frame& frame, QWidget* box) {
  setObjectName(QLatin1String(frame.objectName));
  setWindowTitle(frame.title);
  box_ = box;
  model_ = std::make_unique<db::TableModel>(&records, frame.columns);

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
  edtCheck = new QLineEdit(search);
  edtCheck->setObjectName(QStringLiteral("edtCheck"));
  Edit1 = new QLineEdit(search);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  edt_dh = new QLineEdit(search);
  edt_dh->setObjectName(QStringLiteral("edt_dh"));
  edt_dh->setVisible(false);
  // edt_dh is left out of this list, so the hidden edit gets no caption that would stay visible
  // without it.
  for (auto [label, w] : {std::pair<QString, QWidget*>{QStringLiteral("开始日期："), dtStart},
                          {QStringLiteral("结束日期："), dtEnd},
                          {frame.codeCaption + QStringLiteral("："), edtCheck},
                          {QStringLiteral("客户名称："), Edit1}}) {
    sl->addWidget(new QLabel(label, search));
    sl->addWidget(w);
  }
  sl->addWidget(edt_dh);
  auto* query = bill::NamedButton(search, "BitBtn22", QStringLiteral("查询显示"));
  connect(query, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
  sl->addWidget(query);
  sl->addStretch();

  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("cxGrid1"));
  grid->setModel(model_.get());
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(22);
  // This has to follow setModel, which gives the view a new selection model; a connection made
  // earlier would stay with the old one.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChanged(); });

  // The grid's pop-up menu.
  const auto menu = [this](const char* name, const QString& text, void (RecordWindow::*slot)(), const QKeySequence& key) {
    auto* a = new QAction(text, grid);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // The shortcuts work only while the focus is in the grid, so Ctrl+A in a filter or in the
    // input box still selects text instead of adding a record.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    grid->addAction(a);
  };
  menu("menuAdd", QStringLiteral("新增"), &RecordWindow::btnAddClick, QKeySequence(QStringLiteral("Ctrl+A")));
  menu("menuEdit", QStringLiteral("编辑"), &RecordWindow::btnEditClick, QKeySequence(QStringLiteral("Ctrl+E")));
  menu("menuDel", QStringLiteral("删除"), &RecordWindow::btnDelClick, QKeySequence(QStringLiteral("Ctrl+D")));
  menu("menuExcel", QStringLiteral("用Excel导出数据"), &RecordWindow::btnExcelClick, {});
  menu("menuReview", frame.reviewCaption, &RecordWindow::N2Click, {});
  menu("menuCancelReview", frame.cancelReviewCaption, &RecordWindow::N5Click, {});
  bill::AddColumnChooser(dm_, this, grid, "N7");

  lblFooter_ = new QLabel(this);
  lblFooter_->setObjectName(QStringLiteral("lblFooter"));
  lblFooter_->setVisible(false);

  auto* buttons = new QHBoxLayout;
  // The editing flag picks the list a button joins, and so the mode in which SetEditMode enables
  // it: true for save and cancel, false for the others.
  const auto button = [&](const char* name, const QString& text, void (RecordWindow::*slot)(), bool editing) {
    QPushButton* b = bill::NamedButton(this, name, text);
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    buttons->addWidget(b);
    (editing ? editing_ : browsing_).append(b);
  };
  button("btnAdd", QStringLiteral("新增"), &RecordWindow::btnAddClick, false);
  button("btnEdit", QStringLiteral("编辑"), &RecordWindow::btnEditClick, false);
  button("btnSave", QStringLiteral("保存"), &RecordWindow::btnSaveClick, true);
  button("btnCancel", QStringLiteral("取消"), &RecordWindow::btnCancelClick, true);
  button("btnDel", QStringLiteral("删除"), &RecordWindow::btnDelClick, false);
  button("N2", frame.reviewCaption, &RecordWindow::N2Click, false);
  button("N5", frame.cancelReviewCaption, &RecordWindow::N5Click, false);
  button("btnExcel", QStringLiteral("导出"), &RecordWindow::btnExcelClick, false);
  button(frame.printName, frame.printCaption, &RecordWindow::PrintClick, false);
  buttons->addStretch();
  // With the search group and the grid disabled during editing, the user can neither open another
  // list nor move to another row while one is being edited.
  browsing_ << search << grid;
  editing_ << box;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search);
  if (!frame.note.isEmpty()) {
    auto* note = new QLabel(frame.note, this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    layout->addWidget(note);
  }
  layout->addWidget(grid, 1);
  layout->addWidget(lblFooter_);
  layout->addWidget(box);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  // Runs last, when both lists are complete; a widget added to them later would keep its own
  // enabled state until the next switch.
  SetEditMode(false);
}

// Each widget belongs to one of the two lists, so exactly one side is enabled at a time. This
// changes widgets only; the state of records is up to the caller.
void RecordWindow::SetEditMode(bool editing) {
  for (QWidget* w : browsing_) w->setEnabled(!editing);
  for (QWidget* w : editing_) w->setEnabled(editing);
}

// Grid rows and record positions share one numbering, so the row index goes straight to moveTo.
// Records moves only in the Browse state: during an insert or edit a selection change must not
// pull it off the pending row. The box reloads in either case, also when no row is current.
void RecordWindow::RowChanged() {
  const QModelIndex i = grid->currentIndex();
  if (i.isValid() && records.isOpen() && !records.isEmpty() && records.state() == db::Query::State::Browse)
    records.moveTo(i.row());
  loadBox();
}

// The model is refreshed first so that the grid matches records before the footer and the box are
// read from it. An empty footer hides its label, which then takes no room in the layout.
void RecordWindow::refresh() {
  model_->refresh();
  const QString footer = footerText();
  ui::SetWrappedFooter(lblFooter_, footer);
  lblFooter_->setVisible(!footer.isEmpty());
  loadBox();
}

void RecordWindow::BitBtn22Click() {
  grid->setFocus();
  // Equal dates pass and list a single day. A drill-down by number skips the check.
  if (!listsByNumber() && dtStart->date() > dtEnd->date())
    return ui::info(QStringLiteral("开始日期不能大于结束日期"));
  try {
    // The connection is taken from the data module again for each query, so the list does not
    // depend on the one passed at construction.
    records.setConnection(dm_.connection());
    records.open(listSql());
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  // Also runs after a failed open, so the grid, footer and box follow whatever state records is
  // left in. The first row is selected only when there is one.
  refresh();
  if (records.isOpen() && !records.isEmpty()) grid->selectRow(0);
}

// Expects records to stand on the new row already. Making that row current in the grid can trigger
// RowChanged, whose state check leaves a pending insert in place. The box is loaded explicitly
// because no signal comes when the current index stays the same. Editing is switched on before the
// focus is set, since a disabled edit cannot take it.
void RecordWindow::startEditing() {
  model_->refresh();
  if (records.isOpen() && !records.isEmpty()) grid->setCurrentIndex(model_->index(records.recNo(), 0));
  SetEditMode(true);
  loadBox();
  if (QWidget* first = firstEdit()) first->setFocus();
}

void RecordWindow::btnEditClick() {
  if (!records.isOpen() || records.isEmpty()) return ui::info(QStringLiteral("没有可编辑的数据!"));
  // The review lock is asked before edit(), so a refused row stays in the state it was in and the
  // window keeps browsing.
  if (!dm_.CheckReviewLock(records)) return;
  records.edit();
  SetEditMode(true);
  if (QWidget* first = firstEdit()) first->setFocus();
}

// A failed check or a message from saveRow returns early with the window still in editing mode, so
// the user can correct the entry and save again.
void RecordWindow::btnSaveClick() {
  // An amount box holding no number stops the save before anything is taken from the box.
  if (!CheckAmountBoxes(this) || !commitBox()) return;
  const QString message = saveRow();
  if (!message.isEmpty()) return ui::info(message);
  SetEditMode(false);
  refresh();
}

void RecordWindow::btnCancelClick() {
  // A cancel with no insert or edit pending skips the query but still returns the window to
  // browsing.
  if (records.state() == db::Query::State::Insert || records.state() == db::Query::State::Edit) records.cancel();
  SetEditMode(false);
  refresh();
}

// The data right, a current row and the review lock are tested before the question, so the user is
// not asked to confirm a delete that would be refused. The refresh follows a failed delete too,
// and the list then shows what records holds.
void RecordWindow::btnDelClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!records.isOpen() || records.isEmpty()) return ui::info(QStringLiteral("没有可删除的数据!"));
  if (!dm_.CheckReviewLock(records)) return;
  if (!ui::ask(QStringLiteral("是否要删除该信息？"))) return;
  QString message;
  if (!deleteRow(&message)) ui::info(message);
  refresh();
}

// The export right is handed to GridToExcel along with the grid; it is not tested here as the data
// right is in btnDelClick.
void RecordWindow::btnExcelClick() { GetAllClass().Form.GridToExcel(grid, dm_.appState().RightExport); }

// The view is refreshed whatever ReviewRecord did, as N5Click does after a cancelled review.
void RecordWindow::N2Click() {
  dm_.ReviewRecord(records);
  refresh();
}

void RecordWindow::N5Click() {
  dm_.CancelReview(records);
  refresh();
}
