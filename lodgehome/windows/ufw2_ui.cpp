/*
 * Shows the houses in a read-only grid and opens other windows from it. Each list button makes one
 * SQL text and hands it to reopen, which runs it on cdsFw, redraws the grid through model_ and
 * counts the footer anew. Selecting a row moves cdsFw to the same record, so the query's current
 * record follows the grid. Report buttons and menu items go through run, which looks up the
 * command that SetCommand stored under the object name. The two menu look-ups test a right of the
 * user first.
 */
#include "lodgehome/windows/ufw2_ui.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "common/houses/house_grid_ui.h"
#include "common/houses/house_records.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

// Pairs of object name and caption, in the order of the buttons on screen. The name is also the
// key under which run finds the command, so a name changed here must change in the SetCommand call
// too.
const std::vector<std::pair<const char*, const char*>>& TfrmFw2::ReportButtons() {
  static const std::vector<std::pair<const char*, const char*>> buttons = {
      {"btnClients", "客户资料"},       {"btnMonthReport", "月收费报表"}, {"btnDayReport", "日收费报表"},
      {"btnAnalysis", "经营分析图解"},  {"btnDevices", "房屋设备查看"},
  };
  return buttons;
}

TfrmFw2::TfrmFw2(DataModule& dm, QWidget* parent) : QWidget(parent), cdsFw(dm.connection()), dm_(dm) {
  setObjectName(QStringLiteral("frmFw2"));
  setWindowTitle(QStringLiteral("房屋信息浏览"));
  using C = db::TableModel::Column;
  // The model reads through a pointer to cdsFw. cdsFw is declared before model_ in the class and
  // is therefore destroyed after it; keep that order.
  model_ = std::make_unique<houses::HouseGridModel>(
      &cdsFw, std::vector<C>{{QStringLiteral("expand30"), QStringLiteral("管理处")},
                             {QStringLiteral("expand7"), QStringLiteral("楼栋号")},
                             {QStringLiteral("code"), QStringLiteral("房号")},
                             {QStringLiteral("dxze"), QStringLiteral("内部编码")},
                             {houses::kTenantColumn, QStringLiteral("客户")},
                             {houses::kPaymentTypeColumn, QStringLiteral("收费类型")},
                             {QStringLiteral("yskye"), QStringLiteral("结余")},
                             {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
                             {QStringLiteral("tp"), QStringLiteral("特殊标志")},
                             {houses::kPhoneColumn, QStringLiteral("联系电话")},
                             {QStringLiteral("expand5"), QStringLiteral("房屋租金")},
                             {QStringLiteral("expand1"), QStringLiteral("面积")},
                             {QStringLiteral("expand2"), QStringLiteral("租金单价")},
                             {houses::kSettleDayColumn, QStringLiteral("结算时间")},
                             {QStringLiteral("expand9"), QStringLiteral("退房日期")},
                             {QStringLiteral("expand10"), QStringLiteral("已入住")},
                             {QStringLiteral("js_man"), QStringLiteral("加锁人")},
                             {QStringLiteral("js_date"), QStringLiteral("加锁/解锁时间")},
                             {QStringLiteral("expand20"), QStringLiteral("详细说明")}});
  model_->setListingColouring(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* quick = new QGroupBox(QStringLiteral("快速定位"), this);
  auto* row = new QHBoxLayout(quick);
  auto box = [&](const char* caption, const char* name) {
    row->addWidget(new QLabel(QString::fromUtf8(caption), quick));
    auto* e = new QLineEdit(quick);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(110);
    row->addWidget(e);
    return e;
  };
  edtCode_ = box("房号", "edtCode");
  edtInner_ = box("内部编码", "edtInner");
  edtClient_ = box("客户名称", "edtClient");
  // Every button made here is named, since the object name is how a button is told from the
  // others, and its slot ends with the window because `this` is the connection's context.
  auto button = [this](QBoxLayout* to, const char* caption, const char* name, const std::function<void()>& slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, slot);
    to->addWidget(b);
  };
  button(row, "查询显示", "btnQuery", [this] { QueryShow(); });
  button(row, "全部数据", "btnAll", [this] { ShowAll(); });
  button(row, "闲置房", "btnVacant", [this] { ShowVacant(); });
  button(row, "已住房", "btnLet", [this] { ShowLet(); });
  button(row, "欠费房", "btnArrears", [this] { ShowArrears(); });
  row->addStretch();
  layout->addWidget(quick);

  auto* reports = new QHBoxLayout;
  for (const auto& [name, caption] : ReportButtons()) {
    const QString n = QLatin1String(name), title = QString::fromUtf8(caption);
    // The name and title are captured by value: both locals end with this pass of the loop, while
    // the button lives as long as the window.
    button(reports, caption, name, [this, n, title] { run(n, title); });
  }
  reports->addStretch();
  layout->addLayout(reports);

  auto* level = new QLabel(QStringLiteral("点鼠标右键，操作更加方便"), this);
  layout->addWidget(level);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("tvFw"));
  grid_->setModel(model_.get());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setDefaultSectionSize(86);
  // The column stays in the model but is not shown. This must follow setModel, as the header has
  // no sections to hide before it.
  grid_->setColumnHidden(model_->columnOf(QStringLiteral("expand10")), true);
  layout->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblFooter"));
  layout->addWidget(footer_);
  layout->addWidget(new QLabel(
      QStringLiteral("白色是空房，绿色是已有人入住，红色为欠费房号(即租金有效期小于等于现在的windows时间)。"), this));

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* contract = popup_->addAction(QStringLiteral("查看入住合同"));
  contract->setObjectName(QStringLiteral("mnuContract"));
  connect(contract, &QAction::triggered, this, [this] { ViewContract(); });
  QAction* details = popup_->addAction(QStringLiteral("查看该房号详细情况"));
  details->setObjectName(QStringLiteral("mnuDetails"));
  connect(details, &QAction::triggered, this, [this] { ViewDetails(); });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
  // setModel created this selection model, so the connection has to come after it; another
  // setModel would bring a new selection model without this handler. The grid row is used as the
  // record number, which holds while the model shows the records in query order. The index is
  // invalid when no row is current, and cdsFw then stays where it is.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (i.isValid() && cdsFw.isOpen()) cdsFw.moveTo(i.row());
  });
}

// Defined here because the header only declares HouseGridModel, and unique_ptr needs the complete
// type to delete it.
TfrmFw2::~TfrmFw2() = default;

void TfrmFw2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each showing reads the tenancies again and lists every house.
  model_->setStays(houses::OpenCurrentStays(*dm_.connection()));
  // Follows setStays, so that the refresh in reopen draws the rows with the tenancies just read. A
  // narrower list chosen before the window was hidden is replaced.
  ShowAll();
}

// Common end of the five lists. A database error is shown and the method goes on, so grid and
// footer are rebuilt from whatever cdsFw holds then; a closed query counts as 0 rows.
void TfrmFw2::reopen(const QString& sql) {
  try {
    GetAllClass().DataType.OpenSQL(sql, cdsFw);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  double balance = 0;
  const int rows = cdsFw.isOpen() ? cdsFw.recordCount() : 0;
  if (rows > 0) {
    // Looked up once for the whole loop, and only when there are rows. The loop reads by row
    // number and leaves the choice of the current record to selectRow below.
    const int b = cdsFw.fieldIndex(QStringLiteral("yskye"));
    for (int r = 0; r < rows; ++r) balance += cdsFw.valueAt(r, b).toDouble();
    // Makes the first row current, and the currentRowChanged handler then moves cdsFw to it.
    grid_->selectRow(0);
  }
  // The first arg fills both places marked %1, the second fills %2. Three houses with balances
  // 100, -20.5 and 0 give 3 in both places and 79.50.
  footer_->setText(QStringLiteral("房间数：%1    %1    结余：%2").arg(rows).arg(balance, 0, 'f', 2));
}

void TfrmFw2::QueryShow() {
  reopen(houses::QueryHousesSql(*dm_.connection(), edtCode_->text(), edtInner_->text(), edtClient_->text()));
}
void TfrmFw2::ShowAll() { reopen(houses::AllHousesSql()); }
void TfrmFw2::ShowVacant() { reopen(houses::VacantHousesSql()); }
void TfrmFw2::ShowLet() { reopen(houses::LetHousesSql()); }
// The date is taken at each click, so a window left open overnight lists by the new day.
void TfrmFw2::ShowArrears() { reopen(houses::ArrearsHousesSql(Clock::today())); }

// The right is read at each call, so a change in the application state counts at once. Without it
// the message is shown and run is not reached; ViewDetails works the same way with its own right.
void TfrmFw2::ViewContract() {
  if (!dm_.appState().RightEditContract) return ui::info(QStringLiteral("你没有错误纠正权力，不能进行操作！"));
  run(QStringLiteral("mnuContract"), QStringLiteral("查看入住合同"));
}

void TfrmFw2::ViewDetails() {
  if (!dm_.appState().RightViewHouseDetail) return ui::info(QStringLiteral("你没有对帐审核权力，不能进行操作！"));
  run(QStringLiteral("mnuDetails"), QStringLiteral("查看该房号详细情况"));
}

// A second command under the same name replaces the first. The command must not be empty, since
// run calls it without testing it.
void TfrmFw2::SetCommand(const QString& name, std::function<void()> command) {
  commands_.insert(name, std::move(command));
}

// The look-up happens at the click, not when the button is made, so commands may be supplied after
// the window is built. The title serves only the notice shown when there is none.
void TfrmFw2::run(const QString& name, const QString& title) {
  const auto it = commands_.constFind(name);
  if (it == commands_.constEnd()) return ShowNotAvailable(title);
  (*it)();
}
