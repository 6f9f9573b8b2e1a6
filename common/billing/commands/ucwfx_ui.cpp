/*
 * Shows the results of the datachecks functions in four tabbed lists and lets the user correct or
 * delete the selected record. Each tab has a Page in pages_, indexed by its CheckList value, whose
 * ids run parallel to the grid rows. A scan repairs first and then fills the lists; editing loads
 * the selected row into the page's editor and locks the grid, and saving sends the id with the
 * shown texts to datachecks and reads the row back. Database errors during scan, save and delete
 * are caught here and shown as messages.
 */
#include "common/billing/commands/ucwfx_ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "common/billing/commands/house_commands_ui.h"
#include "common/engine/dm_api.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

using datachecks::CheckList;

namespace {

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// The number in a page's button names counts from 1: list value 0 gives btnEdit1, btnSave1 and
// btnCancel1.
QString listName(CheckList list) { return QString::number(int(list) + 1); }

}  // namespace

TfrmCwfx::TfrmCwfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmCwfx"));
  setWindowTitle(QStringLiteral("系统错误智能识别窗口"));
  // The three editors are made without a parent because buildPage places them in a page, whose
  // widget then owns them. They must exist before the tabs are built.
  rentDate_ = new QDateEdit(Clock::today());
  rentDate_->setObjectName(QStringLiteral("dtZjyxq"));
  rentDate_->setCalendarPopup(true);
  rentDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  building_ = new QComboBox;
  building_->setObjectName(QStringLiteral("cbBuilding"));
  paymentType_ = new QComboBox;
  paymentType_->setObjectName(QStringLiteral("cbPaymentType"));
  paymentType_->addItems(datachecks::PaymentTypeNames());

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("Pages"));
  tabs->addTab(buildPage(CheckList::RentDates, "grid1", rentDate_), QStringLiteral("租金有效期"));
  tabs->addTab(buildPage(CheckList::NoBuilding, "grid2", building_), QStringLiteral("房屋没楼栋号"));
  tabs->addTab(buildPage(CheckList::PaymentTypes, "grid3", paymentType_), QStringLiteral("收费类型"));
  // Without an editor the page gets no edit, save and cancel buttons, and these pointers stay null
  // in its Page.
  tabs->addTab(buildPage(CheckList::StaleBills, "grid4", nullptr), QStringLiteral("无效抄表结算"));

  auto* scan = makeButton(QStringLiteral("开始全面扫描"), QStringLiteral("btnScan"), this);
  auto* help = makeButton(QStringLiteral("帮助"), QStringLiteral("btnHelp"), this);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  // Six steps: the repair counts for two and each of the four lists for one, so ScanClick moves
  // the bar 0, 2, 3, 4, 5, 6.
  progress_->setRange(0, 6);
  progress_->setValue(0);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("lblSummary"));
  summary_->setWordWrap(true);
  connect(scan, &QPushButton::clicked, this, &TfrmCwfx::ScanClick);
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(17); });

  auto* top = new QHBoxLayout;
  top->addWidget(scan);
  top->addWidget(progress_, 1);
  top->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(summary_);
  layout->addWidget(tabs, 1);
  resize(900, 560);
}

QWidget* TfrmCwfx::buildPage(CheckList list, const char* gridName, QWidget* editor) {
  // Fills the page's fixed slot in pages_ while building its tab; fill and the click handlers rely
  // on the list, grid and editor stored here.
  Page& p = page(list);
  p.list = list;
  p.editor = editor;
  p.grid = new QTableWidget(0, int(datachecks::ListCaptions(list).size()));
  p.grid->setObjectName(QLatin1String(gridName));
  p.grid->setHorizontalHeaderLabels(datachecks::ListCaptions(list));
  p.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Cells stay as they were read, which SaveClick needs: it sends their texts as the state the
  // user saw.
  p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  p.grid->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* w = new QWidget;
  auto* layout = new QVBoxLayout(w);
  layout->addWidget(p.grid, 1);
  auto* buttons = new QHBoxLayout;
  const QString n = listName(list);
  if (editor) {
    editor->setEnabled(false);
    // Indexed by the list value and only three long, so a fourth list with an editor needs a label
    // here too.
    const char* label[] = {"租金有效期：", "楼栋号：", "收费类型："};
    buttons->addWidget(new QLabel(QString::fromUtf8(label[int(list)]), w));
    buttons->addWidget(editor);
    p.edit = makeButton(QStringLiteral("编辑"), QStringLiteral("btnEdit") + n, w);
    p.save = makeButton(QStringLiteral("保存"), QStringLiteral("btnSave") + n, w);
    p.cancel = makeButton(QStringLiteral("取消"), QStringLiteral("btnCancel") + n, w);
    for (QPushButton* b : {p.edit, p.save, p.cancel}) buttons->addWidget(b);
    // The list is captured by value, since the parameter is gone by the time the button is
    // clicked.
    connect(p.edit, &QPushButton::clicked, this, [this, list] { EditClick(list); });
    connect(p.save, &QPushButton::clicked, this, [this, list] { SaveClick(list); });
    connect(p.cancel, &QPushButton::clicked, this, [this, list] { CancelClick(list); });
    setEditing(p, false);
  }
  buttons->addStretch(1);
  if (list == CheckList::RentDates) {
    auto* view = makeButton(QStringLiteral("查看情况"), QStringLiteral("btnView"), w);
    connect(view, &QPushButton::clicked, this, &TfrmCwfx::ViewClick);
    buttons->addWidget(view);
  }
  if (list == CheckList::StaleBills) {
    auto* remove = makeButton(QStringLiteral("删除"), QStringLiteral("btnDelete"), w);
    connect(remove, &QPushButton::clicked, this, &TfrmCwfx::DeleteBillClick);
    buttons->addWidget(remove);
  }
  layout->addLayout(buttons);
  return w;
}

void TfrmCwfx::fill(Page& p, const QList<qlonglong>& ids) {
  const auto rows = datachecks::ListRows(*dm_.connection(), p.list, ids);
  // The ids are taken from the rows that came back, not from the argument, so that ids[r] is the
  // record of grid row r even if fewer rows return or their order differs.
  p.ids.clear();
  p.grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    p.ids.append(rows[r].id);
    for (int c = 0; c < rows[r].cells.size(); ++c) p.grid->setItem(r, c, new QTableWidgetItem(rows[r].cells[c]));
  }
  if (!rows.isEmpty()) p.grid->setCurrentCell(0, 0);
}

void TfrmCwfx::setEditing(Page& p, bool editing) {
  // Needs a page with an editor, as the editor and button pointers are used without a test. The
  // grid is locked during an edit so that the row being saved is still the one that was loaded.
  p.editor->setEnabled(editing);
  p.save->setEnabled(editing);
  p.cancel->setEnabled(editing);
  p.edit->setEnabled(!editing);
  p.grid->setEnabled(!editing);
}

int TfrmCwfx::currentRow(const Page& p, const char* whenEmpty) const {
  if (p.ids.isEmpty()) {
    if (whenEmpty) ui::info(QString::fromUtf8(whenEmpty));
    return -1;
  }
  const int r = p.grid->currentRow();
  // The grid reports -1 when no cell is current. With three records, -1 gives row 0 and 2 stays 2.
  return r >= 0 && r < p.ids.size() ? r : 0;
}

void TfrmCwfx::ScanClick() {
  db::Connection& c = *dm_.connection();
  // Each step commits on its own: a failing step leaves the steps before it done.
  try {
    progress_->setValue(0);
    // The repairs run before the lists are read, so the lists show the data as repaired.
    const auto counts = datachecks::RepairHousesAndSettlementDays(c);
    summary_->setText(
        counts.houses.isEmpty()
            ? QStringLiteral("出租状态和结算时间都正确，没有修正。")
            : QStringLiteral("已修正：%1 间房屋改为空房，%2 间房屋改为已租，%3 条入住记录的结算时间（%4）。")
                  .arg(counts.madeVacant)
                  .arg(counts.madeLet)
                  .arg(counts.settleDays)
                  .arg(counts.houses.join(QStringLiteral("、"))));
    progress_->setValue(2);
    // Ends an edit still open, since fill is about to replace the rows under it. The page without
    // edit buttons is skipped because setEditing would use its null pointers.
    for (Page& p : pages_)
      if (p.edit) setEditing(p, false);
    fill(page(CheckList::RentDates), datachecks::MarkWrongRentDates(c));
    progress_->setValue(3);
    fill(page(CheckList::NoBuilding), datachecks::HousesWithoutBuilding(c));
    progress_->setValue(4);
    fill(page(CheckList::PaymentTypes), datachecks::MarkUnknownPaymentTypes(c));
    progress_->setValue(5);
    fill(page(CheckList::StaleBills), datachecks::StaleBills(c));
    progress_->setValue(6);
    ui::info(QStringLiteral("扫描完毕！"));
  } catch (const db::Error& e) {
    // The summary is left alone, so repairs already committed stay reported when a later step
    // fails.
    ui::info(QStringLiteral("扫描失败，本步未作任何修改：") + e.message());
  }
}

void TfrmCwfx::EditClick(CheckList list) {
  Page& p = page(list);
  const int r = currentRow(p, "没有数据可以编辑！");
  if (r < 0) return;
  p.grid->selectRow(r);
  // A cell without an item reads as empty text.
  auto cell = [&](int column) { return p.grid->item(r, column) ? p.grid->item(r, column)->text() : QString(); };
  switch (list) {
    case CheckList::RentDates: {
      const QDate paidTo = QDate::fromString(cell(5), QStringLiteral("yyyy-MM-dd"));
      // An empty or unreadable date in column 5 starts the editor at today.
      rentDate_->setDate(paidTo.isValid() ? paidTo : Clock::today());
      break;
    }
    case CheckList::NoBuilding:
      // Read again at each edit, so the choice follows the buildings now on record. A text that is
      // not found gives index -1, which leaves nothing selected.
      building_->clear();
      building_->addItems(datachecks::BuildingNumbers(*dm_.connection()));
      building_->setCurrentIndex(building_->findText(cell(0)));
      break;
    case CheckList::PaymentTypes:
      // A type outside the offered names also gives -1, and the box stays blank until the user
      // picks one.
      paymentType_->setCurrentIndex(paymentType_->findText(cell(3)));
      break;
    case CheckList::StaleBills:
      return;
  }
  setEditing(p, true);
}

void TfrmCwfx::SaveClick(CheckList list) {
  Page& p = page(list);
  const int r = currentRow(p);
  if (r < 0) return CancelClick(list);
  db::Connection& c = *dm_.connection();
  const AppState& state = dm_.appState();
  const qlonglong id = p.ids[r];
  // The building list has the building in column 0 and the house in column 1; the other lists
  // start with the house.
  const QString house = p.grid->item(r, list == CheckList::NoBuilding ? 1 : 0)->text();
  // The row as the list shows it: the correction is refused when the record changed since.
  QStringList shown;
  for (int col = 0; col < p.grid->columnCount(); ++col) shown << p.grid->item(r, col)->text();
  try {
    datachecks::Correction done;
    QString what;
    switch (list) {
      case CheckList::RentDates:
        done = datachecks::CorrectRentDate(c, state, id, rentDate_->date(), shown);
        what = QStringLiteral("租金有效期改为 ") + rentDate_->date().toString(QStringLiteral("yyyy-MM-dd"));
        break;
      case CheckList::NoBuilding:
        done = datachecks::CorrectBuilding(c, state, id, building_->currentText(), shown);
        what = QStringLiteral("楼栋号改为 ") + building_->currentText();
        break;
      case CheckList::PaymentTypes:
        done = datachecks::CorrectPaymentType(c, state, id, paymentType_->currentText(), shown);
        what = QStringLiteral("收费类型改为 ") + paymentType_->currentText();
        break;
      case CheckList::StaleBills:
        return;
    }
    // A refusal leaves the page in editing, so the user can choose another value or cancel.
    if (!done.refused.isEmpty()) {
      ui::info(done.refused);
      return;
    }
    summary_->setText(done.changed ? QStringLiteral("已将 %1 的%2。").arg(house, what)
                                   : QStringLiteral("%1 没有改动。").arg(house));
    // The corrected record keeps its row, which is only rewritten from the database. The ids stay
    // aligned, and a second save compares against the new texts.
    const auto rows = datachecks::ListRows(c, list, {id});
    for (int col = 0; !rows.isEmpty() && col < rows[0].cells.size(); ++col)
      p.grid->item(r, col)->setText(rows[0].cells[col]);
    setEditing(p, false);
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("保存失败，数据未作任何修改：") + e.message());
  }
}

// Only unlocks the page: the editor never writes to the grid, so there is nothing to restore.
void TfrmCwfx::CancelClick(CheckList list) { setEditing(page(list), false); }

void TfrmCwfx::ViewClick() {
  Page& p = page(CheckList::RentDates);
  const int r = currentRow(p, "没有数据可以查看！");
  if (r < 0) return;
  if (!dm_.appState().RightViewHouseDetail) {
    ui::info(QStringLiteral("你没有对帐审核权力，不能进行操作！"));
    return;
  }
  // Columns 0 and 1 of the rent date list are passed as the ledger's house and tenant.
  OpenHouseLedger(p.grid->item(r, 0)->text(), p.grid->item(r, 1)->text());
}

void TfrmCwfx::DeleteBillClick() {
  Page& p = page(CheckList::StaleBills);
  const int r = currentRow(p, "没有数据可以删除！");
  if (r < 0) return;
  if (!ui::ask(QStringLiteral("是否要删除?"))) return;
  try {
    // Copied now because removing the row destroys its items, and the summary still needs the
    // texts.
    const QString house = p.grid->item(r, 0)->text(), month = p.grid->item(r, 2)->text();
    const QString refused = datachecks::DeleteStaleBill(*dm_.connection(), dm_.appState(), p.ids[r]);
    if (!refused.isEmpty()) {
      ui::info(refused);
      return;
    }
    // The id and the grid row go together, and only after the deletion succeeded. Removing index 1
    // from ids 7, 8, 9 leaves 7, 9, and the old third row becomes row 1 in both.
    p.ids.removeAt(r);
    p.grid->removeRow(r);
    summary_->setText(QStringLiteral("已删除 %1 的 %2 抄表结算记录。").arg(house, month));
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("删除失败，数据未作任何修改：") + e.message());
  }
}
