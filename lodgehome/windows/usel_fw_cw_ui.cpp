/*
 * Lists parking spaces and leaves the chosen one in the application state, where the caller reads
 * it after the dialog has closed. The three list buttons go through open, which runs the text from
 * SpacesSql on cdsCw and redraws the grid. Pick copies the id, code and tenant of the current row
 * and accepts; with an empty list it rejects. The first showing clears CurSpaceId, so a dialog
 * left without a choice leaves it empty.
 */
#include "lodgehome/windows/usel_fw_cw_ui.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

// Any number other than 1 or 2 gives the full list. All three share one order, so a space keeps
// its relative place when the list is narrowed.
QString SpacesSql(int which) {
  switch (which) {
    case 1: return QStringLiteral("select * from fw_cw where expand10=false order by expand7,code");
    case 2: return QStringLiteral("select * from fw_cw where expand10=true order by expand7,code");
    default: return QStringLiteral("select * from fw_cw order by expand7,code");
  }
}

TfrmSel_fw_cw::TfrmSel_fw_cw(DataModule& dm, QWidget* parent)
    : QDialog(parent), cdsCw(dm.connection()), dm_(dm) {
  setObjectName(QStringLiteral("frmSel_fw_cw"));
  setWindowTitle(QStringLiteral("车位选择窗体"));
  model_ = std::make_unique<db::TableModel>(
      &cdsCw, std::vector<db::TableModel::Column>{{QStringLiteral("expand7"), QStringLiteral("楼栋号")},
                                                  {QStringLiteral("code"), QStringLiteral("车位编号")},
                                                  {QStringLiteral("zkhname"), QStringLiteral("客户名称")},
                                                  {QStringLiteral("fw_code"), QStringLiteral("对应房号")},
                                                  {QStringLiteral("expand10"), QStringLiteral("已入驻")}});
  auto* layout = new QVBoxLayout(this);
  auto* quick = new QGroupBox(QStringLiteral("快速定位"), this);
  auto* quickRow = new QHBoxLayout(quick);
  auto button = [this](const char* caption, const char* name, QBoxLayout* row, void (TfrmSel_fw_cw::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    // In a QDialog push buttons are auto-default, and Enter would press one of them; this turns
    // that off.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
  };
  button("全部数据", "btnAll", quickRow, &TfrmSel_fw_cw::ShowAll);
  button("闲置车位", "btnVacant", quickRow, &TfrmSel_fw_cw::ShowVacant);
  button("已入驻", "btnLet", quickRow, &TfrmSel_fw_cw::ShowLet);
  quickRow->addStretch();
  layout->addWidget(quick);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("tvCw"));
  grid_->setModel(model_.get());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setStretchLastSection(true);
  connect(grid_, &QTableView::doubleClicked, this, [this] { Pick(); });
  layout->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  button("选择", "btnPick", bottom, &TfrmSel_fw_cw::Pick);
  button("返回", "btnBack", bottom, &QDialog::reject);
  layout->addLayout(bottom);
  resize(560, 420);
}

// Defined where db::TableModel is complete, as the unique_ptr must delete it.
TfrmSel_fw_cw::~TfrmSel_fw_cw() = default;

void TfrmSel_fw_cw::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog restored from minimised gets another show event. The flag keeps that from reloading
  // the list and clearing the id again.
  if (shown_) return;
  shown_ = true;
  ShowAll();
  // Only the id says whether something was chosen; the code and tenant keep the last choice.
  dm_.appState().CurSpaceId.clear();
}

void TfrmSel_fw_cw::open(int which) {
  try {
    GetAllClass().DataType.OpenSQL(SpacesSql(which), cdsCw);
  } catch (const db::Error& e) {
    ui::info(e.message());  // the list keeps what it showed
  }
  model_->refresh();
  // Gives Pick a current row at once, so the button works without a click in the grid.
  if (cdsCw.isOpen() && !cdsCw.isEmpty()) grid_->selectRow(0);
}

void TfrmSel_fw_cw::ShowAll() { open(0); }
void TfrmSel_fw_cw::ShowVacant() { open(1); }
void TfrmSel_fw_cw::ShowLet() { open(2); }

void TfrmSel_fw_cw::Pick() {
  AppState& state = dm_.appState();
  const QModelIndex current = grid_->currentIndex();
  if (cdsCw.isOpen() && !cdsCw.isEmpty()) {
    // Moves the query to the row current in the grid before the fields are read; without a current
    // row the first record is taken.
    cdsCw.moveTo(current.isValid() ? current.row() : 0);
    state.CurSpaceId = cdsCw.asString(QStringLiteral("id"));
    state.CurSpaceCode = cdsCw.asString(QStringLiteral("code"));
    state.CurSpaceTenant = cdsCw.asString(QStringLiteral("zkhname"));
    // Comes after the three fields are written, so the caller finds them complete when the dialog
    // returns.
    accept();
    return;
  }
  // Nothing to choose from: CurSpaceId is left as it was.
  reject();
}
