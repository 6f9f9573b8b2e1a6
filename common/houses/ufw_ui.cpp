/*
 * Runs the house window: a filtered list of houses, an edit panel, a second grid by tenant and the
 * commands on the selected house. One query, cdsFw, feeds both grid models and the boxes: a filter
 * reopens it, listChanged refreshes the models and totals, and selectRow moves the query and calls
 * pull to fill the boxes. For a change the query goes into an edit state, push writes the boxes
 * back and SaveHouse stores the row. Commands are looked up by button name and supplied through
 * SetCommand. Product and variant decide which widgets are built and which are hidden.
 */
#include "common/houses/ufw_ui.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/engine/listing.h"
#include "common/engine/listutil.h"
#include "common/engine/lookup_checks.h"
#include "common/houses/ctr_baseinfo.h"
#include "common/houses/edit_form_ui.h"
#include "common/houses/house_grid_ui.h"
#include "common/houses/ufields_ui.h"
#include "common/houses/ufw_tabs_ui.h"
#include "common/houses/ufwsx_ui.h"
#include "common/houses/uplfh_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "common/houses/uzj_dz_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/grid_columns.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/core/paths.h"
#include "platform/office/opener.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"
#include "platform/ui/refill.h"

using namespace houses;

namespace {

// makeGrid gives this name to the grid and to its header. The column chooser takes the header's
// name as the view name under which an operator's choice is kept, so a new name would lose touch
// with stored choices.
const QString kViewName = QStringLiteral("tvFw");
const QString kClientViewName = QStringLiteral("tvClient");

// A name made of spaces counts as not configured; a configured one is returned trimmed.
QString orDefault(const QString& name, const char* fallback) {
  return name.trimmed().isEmpty() ? QString::fromUtf8(fallback) : name.trimmed();
}

// Captions of the configured names, with the defaults of a new installation.
struct Names {
  // These arrays run parallel to the field lists below: fees[i] is the caption of kFeeFields[i],
  // meters[i] that of the price, extra, minimum, loss and multiplier fields at i, and so on. A
  // change of order in one place needs the same change in the other.
  QString fees[8];
  QString meters[4];
  QString deposits[4];
  QString devices[20];
  explicit Names(const Settings& s) {
    fees[0] = orDefault(s.FeeNameTv, "电视费");
    fees[1] = orDefault(s.FeeNameOther, "其他费");
    for (int i = 0; i < 6; ++i) {
      // The six custom names fill places 2 to 7. A blank fourth name, i = 3, gives fees[5] the
      // caption 费用4.
      fees[2 + i] = s.CustomFeeNames[size_t(i)].trimmed();
      if (fees[2 + i].isEmpty()) fees[2 + i] = QStringLiteral("费用%1").arg(i + 1);
    }
    const char* meterDefaults[] = {"热水", "冷水", "电", "煤气"};
    const char* depositDefaults[] = {"房屋押金", "门卡押金", "设备押金", "其他押金"};
    for (int i = 0; i < 4; ++i) {
      meters[i] = orDefault(s.MeterNames[size_t(i)], meterDefaults[i]);
      deposits[i] = orDefault(s.DepositNames[size_t(i)], depositDefaults[i]);
    }
    for (int i = 0; i < 20; ++i) {
      // DeviceNames is read from index 1 on, so the name of device 1 lands in devices[0].
      devices[i] = s.DeviceNames[size_t(i + 1)].trimmed();
      if (devices[i].isEmpty()) devices[i] = QStringLiteral("设备%1").arg(i + 1);
    }
  }
};

// Place 0 and 1 are the two fixed fees, places 2 to 7 the custom ones, as in Names. The meter
// lists after it share one order, that of the default captions: hot water, cold water,
// electricity, gas.
const char* const kFeeFields[] = {"expand13", "expand14", "field1", "field2", "field3", "field4", "field5", "field6"};
const char* const kPriceFields[] = {"z1", "z2", "z3", "z4"};
const char* const kExtraFields[] = {"z11", "z21", "z31", "z41"};
const char* const kMinimumFields[] = {"zd1", "zd2", "zd3", "zd4"};
const char* const kLossFields[] = {"rssh", "lssh", "dbsh", "mqsh"};
const char* const kMultiplierFields[] = {"bl1", "bl2", "bl3", "bl4"};
const char* const kDepositFields[] = {"yj1", "yj2", "yj3", "yj4"};
// The device flags in the order of devices 1 to 20.
const char* const kDeviceFields[] = {"is_field1", "is_field2", "is_field3", "is_field4", "is_field5", "is_field6",
                                     "isby1",     "isby2",     "isby3",     "isby4",     "isby5",     "isby6",
                                     "isby7",     "isby8",     "isby9",     "isby21",    "isby22",    "isby23",
                                     "isby24",    "isby25"};

using Column = db::TableModel::Column;

// Gives the columns of the plain house list and, with clientTab, those of the grid on the tenant
// tab. The tenant tab goes without the tenant, the due date and zjyxq_sd, and has the deposit
// total in addition. The order here is the order on screen; other code finds a column by its field
// name through columnOf, so columns can be moved without breaking it.
std::vector<Column> listColumns(const Names& n, bool clientTab) {
  std::vector<Column> c;
  auto add = [&c](const QString& field, const QString& caption, bool check = false) {
    c.push_back({field, caption, check});
  };
  add(QStringLiteral("expand7"), QStringLiteral("楼栋号"));
  add(QStringLiteral("code"), QStringLiteral("房号"));
  add(QStringLiteral("dxze"), clientTab ? QStringLiteral("内部编码") : QStringLiteral("编码"));
  if (!clientTab) {
    add(kTenantColumn, QStringLiteral("客户"));
    add(kPaymentTypeColumn, QStringLiteral("收费类型"));
    add(QStringLiteral("zjyxq_ys"), QStringLiteral("应收日期"));
  } else {
    add(kPaymentTypeColumn, QStringLiteral("收费类型"));
  }
  add(QStringLiteral("yskye"), QStringLiteral("结余"));
  add(QStringLiteral("zjyxq"), QStringLiteral("租金有效期"));
  add(QStringLiteral("tp"), QStringLiteral("特殊标志"));
  add(kSettleDayColumn, QStringLiteral("结算时间"));
  add(QStringLiteral("fwlx"), QStringLiteral("房屋类型"));
  add(QStringLiteral("expand9"), QStringLiteral("退房日期"));
  add(QStringLiteral("expand5"), QStringLiteral("每月租金"));
  add(QStringLiteral("expand1"), QStringLiteral("面积"));
  add(QStringLiteral("expand10"), QStringLiteral("已入住"), true);
  add(QStringLiteral("expand2"), QStringLiteral("租金单价"));
  if (clientTab) add(QStringLiteral("expand4"), QStringLiteral("押金合计"));
  for (int i = 0; i < 8; ++i) add(QLatin1String(kFeeFields[i]), n.fees[i]);
  for (int i = 0; i < 4; ++i) add(QLatin1String(kPriceFields[i]), n.meters[i] + QStringLiteral("单价"));
  for (int i = 0; i < 4; ++i) add(QLatin1String(kDepositFields[i]), n.deposits[i]);
  for (int i = 0; i < 4; ++i) add(QLatin1String(kExtraFields[i]), n.meters[i] + QStringLiteral("多收"));
  for (int i = 0; i < 4; ++i) add(QLatin1String(kMinimumFields[i]), n.meters[i] + QStringLiteral("最低"));
  add(QStringLiteral("expand20"), QStringLiteral("详细说明"));
  add(QStringLiteral("js_man"), QStringLiteral("审核人"));
  add(QStringLiteral("js_date"), QStringLiteral("审核时间"));
  if (!clientTab) add(QStringLiteral("zjyxq_sd"), QStringLiteral("收费有效期"));
  return c;
}

// The first columns of lodgehome's lists: office, building, house, inner code, tenant, cycle,
// balance, paid-until date and mark.
std::vector<Column> homeHeadColumns(const QString& tenantCaption) {
  const std::pair<QString, QString> head[] = {
      {QStringLiteral("expand30"), QStringLiteral("管理处")}, {QStringLiteral("expand7"), QStringLiteral("楼栋号")},
      {QStringLiteral("code"), QStringLiteral("房号")},       {QStringLiteral("dxze"), QStringLiteral("内部编码")},
      {kTenantColumn, tenantCaption},                         {kPaymentTypeColumn, QStringLiteral("收费类型")},
      {QStringLiteral("yskye"), QStringLiteral("结余")},      {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
      {QStringLiteral("tp"), QStringLiteral("特殊标志")}};
  std::vector<Column> c;
  for (const auto& [field, caption] : head) c.push_back({field, caption, false});
  return c;
}

// lodgehome's list: 管理处 first, no reminder or monthly dates, the listing title last.
std::vector<Column> homeListColumns(const Names& n) {
  std::vector<Column> c = homeHeadColumns(QStringLiteral("客户名称"));
  auto add = [&c](const QString& field, const QString& caption, bool check = false) {
    c.push_back({field, caption, check});
  };
  add(kSettleDayColumn, QStringLiteral("结算时间"));
  add(QStringLiteral("fwlx"), QStringLiteral("房屋类型"));
  add(QStringLiteral("expand9"), QStringLiteral("退房日期"));
  add(QStringLiteral("expand5"), QStringLiteral("房屋租金"));
  add(QStringLiteral("expand1"), QStringLiteral("面积"));
  add(QStringLiteral("expand10"), QStringLiteral("已入住"), true);
  add(QStringLiteral("expand2"), QStringLiteral("租金单价"));
  add(QStringLiteral("expand4"), QStringLiteral("押金合计"));
  // These blocks match the ones in listColumns, so a fee or meter field added to one list needs
  // adding to the other as well.
  for (int i = 0; i < 8; ++i) add(QLatin1String(kFeeFields[i]), n.fees[i]);
  for (int i = 0; i < 4; ++i) add(QLatin1String(kPriceFields[i]), n.meters[i] + QStringLiteral("单价"));
  for (int i = 0; i < 4; ++i) add(QLatin1String(kDepositFields[i]), n.deposits[i]);
  for (int i = 0; i < 4; ++i) add(QLatin1String(kExtraFields[i]), n.meters[i] + QStringLiteral("多收"));
  for (int i = 0; i < 4; ++i) add(QLatin1String(kMinimumFields[i]), n.meters[i] + QStringLiteral("最低"));
  add(QStringLiteral("expand20"), QStringLiteral("详细说明"));
  add(QStringLiteral("js_man"), QStringLiteral("审核人"));
  add(QStringLiteral("js_date"), QStringLiteral("审核时间"));
  add(QStringLiteral("title"), QStringLiteral("房源标题"));
  return c;
}

// The employee window's list: no fees, prices or listing columns; the tenant's phone and the
// house's lock.
std::vector<Column> employeeListColumns() {
  std::vector<Column> c = homeHeadColumns(QStringLiteral("客户"));
  auto add = [&c](const QString& field, const QString& caption, bool check = false) {
    c.push_back({field, caption, check});
  };
  add(kPhoneColumn, QStringLiteral("联系电话"));
  add(kSettleDayColumn, QStringLiteral("结算时间"));
  add(QStringLiteral("expand9"), QStringLiteral("退房日期"));
  add(QStringLiteral("expand10"), QStringLiteral("已入住"), true);
  // The same two fields appear as reviewer and review time in the other lists; here a review is
  // presented as a lock.
  add(QStringLiteral("js_man"), QStringLiteral("加锁人"));
  add(QStringLiteral("js_date"), QStringLiteral("加锁/解锁时间"));
  return c;
}

// The grid is read-only and selects one whole row at a time, because changes go through the edit
// panels. The header gets the grid's name too, as the column chooser is given the header and not
// the grid.
QTableView* makeGrid(const QString& name, QAbstractItemModel* model, QWidget* parent, int code) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->setObjectName(name);
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->verticalHeader()->setMinimumWidth(28);
  grid->horizontalHeader()->setDefaultSectionSize(86);
  grid->setProperty("tag", code);
  return grid;
}

}  // namespace

// The first text of a pair is both the button's object name and the key RunCommand looks up; the
// second is the caption and the title of the notice shown when no command is registered. The room
// menu of the graphic tab is built from the same list.
const std::vector<std::pair<const char*, const char*>>& TfrmFw::CommandButtons() {
  static const std::vector<std::pair<const char*, const char*>> buttons = {
      {"btnCheckin", "客户入住"},     {"btnSettle", "结算租金水电及收费"}, {"btnExtraFee", "中途补费"},
      {"btnCheckout", "退房处理"},    {"btnRoomChange", "换房"},            {"btnBooking", "定房"},
      {"btnDetails", "房屋详细信息"}, {"btnPrintContract", "打印合同"}, {"btnPrintReceipt", "入住收据"},
      {"btnPrintDeposit", "押金单"},
  };
  return buttons;
}

const std::vector<std::pair<const char*, const char*>>& TfrmFw::CommandMenuItems() {
  // Several items share the command of a button.
  static const std::vector<std::pair<const char*, const char*>> items = {
      {"btnExtraFee", "中途补交费用"},       {"btnDetails", "查看该房号详细情况"},
      {"mnuContract", "查看入住合同并纠正"}, {"mnuForceChange", "房屋信息强行变更"},
      {"btnBooking", "订房登记"},            {"mnuDepositOffset", "订房订金对冲"},
      {"mnuEditTenant", "修改租户资料"},     {"mnuChangeTenant", "更换新的租户"},
      {"btnRoomChange", "平行换房"},
  };
  return items;
}

// Runs the command registered under this name and then brings the list up to date. A name without
// a command shows the notice under the given title and leaves code, rows and selection alone.
void TfrmFw::RunCommand(const QString& buttonName, const QString& title) {
  const auto it = commands_.constFind(buttonName);
  if (it == commands_.constEnd()) return ShowNotAvailable(title);
  (*it)();
  // A command may have opened a window under another function code; this window's editing
  // controls answer to its own.
  dm_.appState().CurrentFunctionCode = code_;
  // The command may have changed the house's balance, dates or tenancy: the rows are read
  // again, the same house stays selected and the totals follow.
  OpenCurrentStays();
  // Skipped during an edit, because reading the rows again would drop the pending row.
  if (cdsFw.isOpen() && !editing()) {
    // The house is remembered by id and not by row number, since a command can change which houses
    // the query returns and where they stand. An empty query gives an invalid value, and then no
    // search is made.
    const QVariant id = cdsFw.isEmpty() ? QVariant() : cdsFw.value(QStringLiteral("id"));
    try {
      cdsFw.reopen();
      if (id.isValid()) cdsFw.locate(QStringLiteral("id"), id);
    } catch (const db::Error& e) {
      ui::info(e.message());
    }
  }
  listChanged();
}

// A pair of empty texts stands for a separator line. N5 is one of the window's own methods; the
// other names go to RunCommand, as addMenuItem decides.
const std::vector<std::pair<const char*, const char*>>& TfrmFw::EmployeeMenuItems() {
  static const std::vector<std::pair<const char*, const char*>> items = {
      {"btnSettle", "结算租金水电及收费"}, {"", ""}, {"btnExtraFee", "中途补交费用"}, {"", ""},
      {"mnuContract", "查看入住合同并纠正"}, {"", ""}, {"mnuForceChange", "房屋信息强行变更"}, {"", ""},
      {"btnDetails", "查看该房号详细情况"}, {"", ""}, {"btnBooking", "订房登记"}, {"", ""},
      {"mnuDepositOffset", "订房订金对冲"}, {"", ""}, {"N5", "退房标识开关"}, {"", ""},
      {"btnCheckin", "客户入住登记"}, {"", ""}, {"btnCheckout", "客户退房处理"},
  };
  return items;
}

// Describes the menu buttons: object name, caption and the items under it. Item names beginning
// with N are the window's own methods, the rest are commands.
const std::vector<TfrmFw::MenuButton>& TfrmFw::HomeMenuButtons() {
  static const std::vector<MenuButton> buttons = {
      {"mbSpecial",
       "特殊管理",
       {{"btnSettings", "基本设置"},
        {"mnuForceChange", "房屋信息强行变更"},
        {"N1", "房屋数据审核,只许本人操作"},
        {"N2", "取消审核,大家可修改数据"},
        {"N3", "用Excel导出数据"}}},
      {"mbCheckin",
       "入住管理",
       {{"btnBooking", "订房登记"},
        {"mnuDepositOffset", "订房订金对冲"},
        {"btnCheckin", "入住登记"},
        {"mnuContract", "查看入住合同并纠正"}}},
      {"mbCheckout", "退房管理", {{"N5", "退房标识开关"}, {"btnCheckout", "退房处理"}}},
      {"mbCharges",
       "收费管理",
       {{"btnSettle", "结算租金水电及收费"}, {"btnExtraFee", "中途补交费用"}, {"btnDetails", "查看该房号收费情况"}}},
      {"mbPrint",
       "报表打印",
       {{"btnPrintDeposit", "打印押金单"}, {"btnPrintReceipt", "打印入住收据"}, {"btnPrintContract", "打印合同"}}},
  };
  return buttons;
}

// Adds one entry to a menu and connects it. A name listed in own calls the window's method and
// stays the action's name. Another name becomes a call of RunCommand, and its action is named with
// mi_ in front, so that btnRoomChange the button and mi_btnRoomChange the menu entry can be looked
// up apart, as applySwitches does.
QAction* TfrmFw::addMenuItem(QMenu* menu, const char* name, const char* caption) {
  static const std::pair<const char*, void (TfrmFw::*)()> own[] = {{"N1", &TfrmFw::ReviewHouse},
                                                                    {"N2", &TfrmFw::CancelReviewHouse},
                                                                    {"N3", &TfrmFw::ExportToExcel},
                                                                    {"N4", &TfrmFw::ChooseColumns},
                                                                    {"N5", &TfrmFw::ToggleLeaving}};
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  for (const auto& [ownName, slot] : own)
    if (qstrcmp(ownName, name) == 0) {
      a->setObjectName(QLatin1String(name));
      connect(a, &QAction::triggered, this, slot);
      return a;
    }
  const QString buttonName = QLatin1String(name), title = QString::fromUtf8(caption);
  a->setObjectName(QStringLiteral("mi_") + buttonName);
  connect(a, &QAction::triggered, this, [this, buttonName, title] { RunCommand(buttonName, title); });
  return a;
}

QHBoxLayout* TfrmFw::buildMenuButtons(QWidget* page) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("所选房间："), page));
  for (const MenuButton& m : HomeMenuButtons()) {
    QPushButton* b = button(QString::fromUtf8(m.caption), m.name, page);
    auto* menu = new QMenu(b);
    // Drops the two letters mb from the button name: mbPrint gets a menu named pmPrint. The names
    // in HomeMenuButtons therefore have to keep a prefix of two letters.
    menu->setObjectName(QStringLiteral("pm") + QLatin1String(m.name + 2));
    for (const auto& [name, caption] : m.items) addMenuItem(menu, name, caption);
    b->setMenu(menu);
    row->addWidget(b);
  }
  row->addStretch();
  return row;
}

void TfrmFw::ShowBusy(bool busy) {
  if (busy) {
    // resizeEvent moves the notice just while it is visible, so its place is worked out anew
    // before it appears. Raising it puts it above the pages it overlaps.
    placeBusy();
    busy_->raise();
  }
  busy_->setVisible(busy);
  // Drawn before the work that follows takes the thread.
  if (busy && isVisible()) busy_->repaint();
}

// The size is fitted to the text first, since the centring depends on it: a notice 400 wide in a
// window 1180 wide goes to x = 390.
void TfrmFw::placeBusy() {
  busy_->adjustSize();
  busy_->move((width() - busy_->width()) / 2, (height() - busy_->height()) / 2);
}

void TfrmFw::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (busy_ && busy_->isVisible()) placeBusy();
}

TfrmFw::TfrmFw(DataModule& dm, QWidget* parent) : TfrmFw(dm, parent, Variant::Standard) {}

// The order in here matters. The product flags and code_ come first because the builders read
// them, the models exist before the grids take them, and tabs_ exists before its pages and tree
// are placed. applySwitches runs near the end, as it looks up the finished widgets by name.
TfrmFw::TfrmFw(DataModule& dm, QWidget* parent, Variant variant)
    : QDialog(parent), cdsFw(dm.connection()), dm_(dm), form_(std::make_unique<WidgetEditForm>(this, dm)) {
  AppState& state = dm_.appState();
  home_ = state.Product == ProductKind::Home;
  // The variant counts in lodgehome alone; with the other product, WithoutListing still gives the
  // ordinary house window.
  employee_ = home_ && variant == Variant::WithoutListing;
  code_ = employee_ ? kEmployeeWindowCode : kHouseWindowCode;
  setObjectName(employee_ ? QStringLiteral("frmFw1") : QStringLiteral("frmFw"));
  setWindowTitle(kHouseLabel);
  // The edit controls are switched by this function's code while the window is open.
  restoreCode_ = state.CurrentFunctionCode == code_ ? state.PreviousFunctionCode : state.CurrentFunctionCode;
  // The code to put back on closing was chosen just above. If this window's own code was already
  // current, the previous function's code is kept for that, because restoring its own would leave
  // the caller's controls under the wrong function.
  state.CurrentFunctionCode = code_;

  const Names names(dm_.appSettings());
  tabs_ = new FwExtraTabs(*this, dm_);
  // Both models read the same query, so a filter or a tenant's subset loaded on one tab changes
  // the rows of the other. That is why the list is loaded afresh when its tab is entered again.
  model_ = std::make_unique<HouseGridModel>(&cdsFw, employee_ ? employeeListColumns()
                                                    : home_   ? homeListColumns(names)
                                                              : listColumns(names, false));
  model_->setListingColouring(home_);
  clientModel_ = std::make_unique<HouseGridModel>(&cdsFw, listColumns(names, true));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->setTabPosition(QTabWidget::West);
  layout->addWidget(pages_);

  auto* listPage = new QWidget;
  listPage->setObjectName(QStringLiteral("tabList"));
  buildListTab(listPage);
  pages_->addTab(listPage, QStringLiteral("列表"));

  pages_->addTab(tabs_->graphicPage(), QStringLiteral("图形"));
  auto* clientPage = new QWidget;
  clientPage->setObjectName(QStringLiteral("tabClient"));
  buildClientTab(clientPage);
  pages_->addTab(clientPage, QStringLiteral("客户"));
  pages_->addTab(tabs_->cardPage(), QStringLiteral("发卡"));
  // Before the first show a tab change loads nothing; showEvent does the first load. The
  // connection is made after the pages are added, so adding them does not run it.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    // Back on the list: every house again, whatever subset another tab loaded.
    if (index == 0 && shown_) {
      OpenCurrentStays();
      ShowAll();
    }
    if (shown_) tabs_->entered(index);
  });

  // The list's right-click menu: review, export, columns and the leaving mark, then the commands
  // on the house; in the employee window its commands one after another. lodgehome's house
  // window has its menu buttons instead.
  if (!listing()) {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    std::vector<std::pair<const char*, const char*>> items;
    if (employee_) {
      items = EmployeeMenuItems();
    } else {
      items = {{"N1", "房屋审核,只许本人操作"}, {"N2", "取消审核,大家可修改数据"}, {"N3", "用Excel导出数据"},
               {"N4", "自定义显示字段"},         {"N5", "退房标识开关"},             {"", ""}};
      items.insert(items.end(), CommandMenuItems().begin(), CommandMenuItems().end());
    }
    for (const auto& [name, caption] : items) {
      if (*name) addMenuItem(popup_, name, caption);
      else popup_->addSeparator();
    }
    for (QTableView* grid : {tvFw_, tvClient_}) {
      grid->setContextMenuPolicy(Qt::CustomContextMenu);
      // A table view reports the position in coordinates of its viewport, so that is what it is
      // mapped through; mapping through the grid would shift the menu by the size of the headers.
      connect(grid, &QWidget::customContextMenuRequested, this,
              [this, grid](const QPoint& p) { popup_->popup(grid->viewport()->mapToGlobal(p)); });
    }
  }

  busy_ = new QLabel(QStringLiteral("费用结算中，请等待......"), this);
  busy_->setObjectName(QStringLiteral("pnlBusy"));
  busy_->setAlignment(Qt::AlignCenter);
  busy_->setFrameShape(QFrame::Panel);
  busy_->setFrameShadow(QFrame::Raised);
  busy_->setAutoFillBackground(true);
  busy_->setStyleSheet(QStringLiteral("QLabel{background:#ffff80;color:#800000;font-size:16pt;font-weight:bold;"
                                      "border:2px outset #c0c0c0;padding:18px 36px;}"));
  busy_->hide();

  // Words offered by the drop-downs of the search boxes. Their lookup functions read these members
  // when they run, so filling them after the tabs are built is early enough.
  houseCodes_ = listutil::HouseCodeList(*dm_.connection());
  clientNames_ = listutil::ActiveClientNames(*dm_.connection());
  applySwitches();
  resize(1180, 760);
}

// Hands the function code back to whatever was active before, so that the controls of the calling
// window answer again.
TfrmFw::~TfrmFw() { dm_.appState().CurrentFunctionCode = restoreCode_; }

// Auto default is off so that Enter in a box does not press a button of the dialog; keyPressEvent
// uses Enter to move on. With tagged false the button carries no function code, as for btnStep.
QPushButton* TfrmFw::button(const QString& caption, const char* name, QWidget* parent, bool tagged) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  if (tagged) b->setProperty("tag", code_);
  return b;
}

void TfrmFw::buildListTab(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  // Search bar.
  auto* search = new QHBoxLayout;
  auto box = [&](const char* caption, const char* name, int width) {
    search->addWidget(new QLabel(QString::fromUtf8(caption), page));
    auto* e = new QLineEdit(page);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(width);
    search->addWidget(e);
    return e;
  };
  edtCode_ = box("房号", "edtCode", 110);
  edtInner_ = box("内部编码", "edtInner", 90);
  edtClient_ = box("客户名称", "edtClient", 110);
  auto filter = [&](const char* caption, const char* name, void (TfrmFw::*slot)()) {
    QPushButton* b = button(QString::fromUtf8(caption), name, page);
    connect(b, &QPushButton::clicked, this, slot);
    search->addWidget(b);
  };
  filter("查询显示", "btnQuery", &TfrmFw::QueryShow);
  filter("全部数据", "btnAll", &TfrmFw::ShowAll);
  filter("闲置房", "btnVacant", &TfrmFw::ShowVacant);
  filter("应收房", "btnDue", &TfrmFw::ShowDue);
  filter("已住房", "btnLet", &TfrmFw::ShowLet);
  search->addStretch();
  layout->addLayout(search);

  // Commands: editing, the house's own tools, and the commands on the selected house (lodgehome's
  // house window: along the bottom, with its menu buttons).
  auto* commands = new QHBoxLayout;
  auto command = [&](const char* caption, const char* name, void (TfrmFw::*slot)()) {
    QPushButton* b = button(QString::fromUtf8(caption), name, page);
    connect(b, &QPushButton::clicked, this, slot);
    commands->addWidget(b);
    return b;
  };
  command("新增房间", "btnAdd", &TfrmFw::AddHouse);
  command("编辑", "btnEdit", &TfrmFw::EditHouse);
  // No row is in edit yet, so save and cancel start disabled. deviceTicked reads the enabled state
  // of this save button as well.
  command("保存", "btnSave", &TfrmFw::SaveHouse)->setEnabled(false);
  command("取消", "btnCancel", &TfrmFw::CancelEdit)->setEnabled(false);
  command("删除", "btnDelete", &TfrmFw::DeleteHouse);
  auto later = [&](const char* caption, const char* name) {
    QPushButton* b = button(QString::fromUtf8(caption), name, page);
    commands->addWidget(b);
    return b;
  };
  connect(later("批量新增房间", "btnBatch"), &QPushButton::clicked, this, [this] {
    // A program that keeps one batch window for the run supplies it as a command.
    const auto kept = commands_.constFind(QStringLiteral("btnBatch"));
    if (kept != commands_.constEnd()) (*kept)();
    else OpenBatchHouses(dm_, this);
    // The dialog can have added houses, so the search in the boxes is run again; the two buttons
    // below do the same after order and rent steps.
    QueryShow();
  });
  connect(later("房屋顺序调整", "btnOrder"), &QPushButton::clicked, this, [this] {
    OpenHouseOrder(dm_, this);
    QueryShow();
  });
  connect(later("租金递增设置", "btnRentSteps"), &QPushButton::clicked, this, [this] {
    OpenRentStepList(dm_, this);
    QueryShow();
  });
  command("查看本房号图片", "btnPictures", &TfrmFw::OpenPictures);
  // lodgehome's way to the buildings (function 81), supplied by the program through SetCommand.
  connect(later("房屋楼栋", "btnBuildings"), &QPushButton::clicked, this,
          [this] { RunCommand(QStringLiteral("btnBuildings"), QStringLiteral("房屋楼栋")); });
  connect(later("刷卡", "btnCard"), &QPushButton::clicked, this, [this] { tabs_->SwipeCard(); });
  if (employee_)
    // The employee's ways to the base data (function 5) and the clients (13), supplied like 房屋楼栋.
    for (const auto& [name, caption] : {std::pair{"btnSettings", "基本设置"}, std::pair{"btnClients", "客户资料"}}) {
      // The texts are copied for the handler, which runs long after the loop variables are gone.
      const QString buttonName = QLatin1String(name), title = QString::fromUtf8(caption);
      connect(later(caption, name), &QPushButton::clicked, this,
              [this, buttonName, title] { RunCommand(buttonName, title); });
    }
  QPushButton* help = button(QStringLiteral("帮助"), "btnHelp", page);
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(2); });
  commands->addWidget(help);
  commands->addStretch();
  // The row of commands was filled above without a place. It goes here, over the grid, or below
  // the edit panel when the window has the listing group; in that case the menu buttons take the
  // place of the second row.
  if (!listing()) {
    layout->addLayout(commands);
    auto* houseCommands = new QHBoxLayout;
    houseCommands->addWidget(new QLabel(QStringLiteral("所选房间："), page));
    for (const auto& [name, caption] : CommandButtons()) {
      const QString buttonName = QLatin1String(name), title = QString::fromUtf8(caption);
      QPushButton* b = button(title, name, page);
      connect(b, &QPushButton::clicked, this, [this, buttonName, title] { RunCommand(buttonName, title); });
      houseCommands->addWidget(b);
    }
    houseCommands->addStretch();
    layout->addLayout(houseCommands);
  }

  if (employee_) {
    auto* hint = new QLabel(QStringLiteral("点鼠标右键，操作更加方便"), page);
    hint->setObjectName(QStringLiteral("lblLevel"));
    hint->setStyleSheet(QStringLiteral("color:#800000"));
    layout->addWidget(hint);
  }
  tvFw_ = makeGrid(kViewName, model_.get(), page, code_);
  layout->addWidget(tvFw_, 1);
  footer_ = new QLabel(page);
  footer_->setObjectName(QStringLiteral("lblFooter"));
  layout->addWidget(footer_);
  if (home_) {
    auto* legend = new QLabel(QStringLiteral("白色是空房，绿色是已有人入住，红色为欠费房号(即租金有效期小于等于现在的windows时间)。"), page);
    legend->setObjectName(QStringLiteral("lblLegend"));
    legend->setStyleSheet(QStringLiteral("color:#800000"));
    layout->addWidget(legend);
  }
  layout->addWidget(buildEditPanel(page));
  if (listing()) {
    layout->addWidget(buildListingGroup(page));
    layout->addLayout(commands);
    layout->addLayout(buildMenuButtons(page));
  }

  // The lookup reads houseCodes_ afresh when it is called, so the list renewed after a save or
  // delete is used without connecting anything again.
  lstCodes_ = new SearchDropDown(
      edtCode_, [this](const QString& t) { QString r; return listutil::FilterListByText(houseCodes_, t, r); }, false,
      this);
  lstCodes_->setObjectName(QStringLiteral("lstCodes"));
  lstClients_ = new SearchDropDown(
      edtClient_, [this](const QString& t) { QString r; return listutil::PinyinInitials(clientNames_, t, r); }, true,
      this);
  lstClients_->setObjectName(QStringLiteral("lstClients"));

  // The selection model exists since makeGrid set the model. Setting another model on the grid
  // would create a new one and leave this connection without effect.
  connect(tvFw_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
  if (listing())
    connect(tvFw_, &QTableView::clicked, this, [this](const QModelIndex& index) {
      // No reminder during an edit or for a row the query does not reach. The title is then read
      // by row number, so the check does not move the query.
      if (editing() || !cdsFw.isOpen() || !index.isValid() || index.row() >= cdsFw.recordCount()) return;
      if (cdsFw.valueAt(index.row(), cdsFw.fieldIndex(QStringLiteral("title"))).toString().trimmed().isEmpty())
        ui::info(QStringLiteral("房源标题没有输入,请点编辑,完善资料！"));
    });
}

QGroupBox* TfrmFw::buildListingGroup(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("网站推广房源编辑"), parent);
  group->setObjectName(QStringLiteral("grpListing"));
  group->setProperty("tag", code_);
  group->setEnabled(false);
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(3);
  int row = 0, col = 0;
  // Places a label and its widget in a grid eight columns wide. A pair takes 1 + span columns: the
  // title with span 3 fills columns 0 to 3, the next two pairs fill 4 to 7, and col reaching 8
  // starts a new row.
  auto place = [&](const QString& caption, QWidget* w, int span = 1) {
    grid->addWidget(new QLabel(caption, group), row, col, Qt::AlignRight);
    grid->addWidget(w, row, col + 1, 1, span);
    col += 1 + span;
    if (col >= 8) col = 0, ++row;
  };
  // With a null caption the box is hidden and gets no place, yet it is in bindings_, so its field
  // is still loaded by pull and written by push. These bindings are not numeric and have no entry
  // in labels_; numbersRead asks for the label of numeric ones alone.
  auto text = [&](const char* field, const char* caption, int span = 1) {
    auto* e = new QLineEdit(group);
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
    bindings_.push_back({QLatin1String(field), e, false});
    if (caption) place(QString::fromUtf8(caption), e, span);
    else e->hide();
    return e;
  };
  auto choice = [&](const char* field, const char* caption, const QStringList& items) {
    auto* b = new QComboBox(group);
    b->setObjectName(QStringLiteral("cmb_") + QLatin1String(field));
    b->setEditable(true);
    b->addItems(items);
    combos_.push_back({QLatin1String(field), b});
    place(QString::fromUtf8(caption), b);
  };
  text("title", "房源标题：", 3);
  choice("list", "房型：", ListingHouseForms());
  choice("qy", "所在区域：", DistrictsOfCity(dm_.appState().ServiceCity));
  text("lc", "楼 层：");
  choice("zxqk", "装修情况：", ListingDecorations());
  choice("fwly", "房屋来源：", ListingSources());
  text("lxr", "联系人：");
  text("dh", "招租电话：");
  text("qymc1", "企业名称：");
  text("snss", "室内设施：", 3);
  text("zjfw", nullptr);
  text("photo1", nullptr);
  if (col != 0) col = 0, ++row;
  grid->addWidget(new QLabel(QStringLiteral("房源推广详细说明："), group), row, 0, Qt::AlignRight | Qt::AlignTop);
  memBody_ = new QPlainTextEdit(group);
  memBody_->setObjectName(QStringLiteral("mem_body"));
  memBody_->setFixedHeight(40);
  grid->addWidget(memBody_, row, 1, 1, 7);
  return group;
}

// Builds the edit panel and with it the lists the rest of the class works from: bindings_ for
// pull, push and numbersRead, labels_ for messages, groups_ for applySwitches and devices_ for the
// ticks. A box made through the field helper is thereby loaded, checked and stored without more
// code; the building, house type and details are handled by name.
QGroupBox* TfrmFw::buildEditPanel(QWidget* parent) {
  const Names names(dm_.appSettings());
  grpEdit_ = new QGroupBox(home_ ? QStringLiteral("房屋信息输入框") : QStringLiteral("房屋资料"), parent);
  grpEdit_->setObjectName(QStringLiteral("grpEdit"));
  grpEdit_->setProperty("tag", code_);
  grpEdit_->setEnabled(false);
  auto* outer = new QHBoxLayout(grpEdit_);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  outer->addLayout(grid, 1);
  int row = 0, col = 0;
  constexpr int kPairs = 6;
  // Six pairs stand in a row, and pair n uses columns 2n and 2n + 1, so the third pair sits in
  // columns 4 and 5. With a group name both label and box are remembered, so that they are shown
  // or hidden together.
  auto place = [&](QLabel* label, QWidget* field, const QString& group) {
    grid->addWidget(label, row, col * 2, Qt::AlignRight);
    grid->addWidget(field, row, col * 2 + 1);
    if (!group.isEmpty()) groups_[group] << label << field;
    if (++col == kPairs) col = 0, ++row;
  };
  auto field = [&](const QString& name, const QString& caption, bool numeric, const QString& group = {}) {
    auto* label = new QLabel(caption, grpEdit_);
    auto* edit = new QLineEdit(grpEdit_);
    edit->setObjectName(QStringLiteral("edt_") + name);
    edit->setMinimumWidth(70);
    labels_.insert(name, label);
    bindings_.push_back({name, edit, numeric, houses::IsWholeUnitColumn(name)});
    // The handler gets a copy, because bindings_ keeps growing while the panel is built and a
    // reference to its last entry could go stale.
    const Binding b = bindings_.back();
    connect(edit, &QLineEdit::editingFinished, this, [this, b] { fieldLeft(b); });
    place(label, edit, group);
    return edit;
  };
  // Starts a new row unless the current one is still empty. Eight fees and four deposits make
  // twelve pairs, two full rows; place has wrapped already, and no blank row follows.
  auto nextRow = [&] {
    if (col != 0) col = 0, ++row;
  };

  cmbBuilding_ = new QComboBox(grpEdit_);
  cmbBuilding_->setObjectName(QStringLiteral("cmb_expand7"));
  cmbBuilding_->setEditable(true);
  // Typing a building and picking one from the list are separate signals, and both lead to
  // buildingLeft, which brings the values that depend on the building.
  connect(cmbBuilding_->lineEdit(), &QLineEdit::editingFinished, this, [this] { buildingLeft(); });
  connect(cmbBuilding_, &QComboBox::activated, this, [this] { buildingLeft(); });
  place(new QLabel(QStringLiteral("楼栋号："), grpEdit_), cmbBuilding_, {});
  edtHouseCode_ = field(QStringLiteral("code"), QStringLiteral("房号："), false);
  if (home_) field(QStringLiteral("expand30"), QStringLiteral("管理处："), false);
  field(QStringLiteral("dxze"), QStringLiteral("内部编码："), false);
  cmbHouseType_ = new QComboBox(grpEdit_);
  cmbHouseType_->setObjectName(QStringLiteral("cmb_expand8"));
  fillBaseLists();
  // Ties the two lists to the counter of base data changes, so that buildings and house types
  // entered in another window can turn up here while this one stays open.
  ui::refillOnActivation(this, [this] { return dm_.appState().BaseDataChanges; }, [this] { fillBaseLists(); });
  place(new QLabel(QStringLiteral("房屋类型："), grpEdit_), cmbHouseType_, {});
  field(QStringLiteral("expand1"), QStringLiteral("面积："), true);
  field(QStringLiteral("expand2"), home_ ? QStringLiteral("租金单价：") : QStringLiteral("每平米租金单价："), true);
  field(QStringLiteral("expand5"), home_ ? QStringLiteral("房屋租金：") : QStringLiteral("每月租金："), true);
  auto* unit = new QLabel(QStringLiteral("（元/月）"), grpEdit_);
  unit->setObjectName(QStringLiteral("lblRentUnit"));
  QPushButton* step = button(QStringLiteral("递增"), "btnStep", grpEdit_, false);
  connect(step, &QPushButton::clicked, this, [this] {
    // What was typed goes with the row: the steps start from the typed rent and nothing is lost.
    if (editing()) {
      // A box that does not hold a readable number keeps the dialog from opening; numbersRead has
      // shown the reason and put the focus there.
      if (!numbersRead()) return;
      push();
    }
    OpenRentSteps(dm_, cdsFw, this);
    pull();
  });
  auto* unitBox = new QWidget(grpEdit_);
  auto* unitLayout = new QHBoxLayout(unitBox);
  unitLayout->setContentsMargins(0, 0, 0, 0);
  unitLayout->addWidget(unit);
  unitLayout->addWidget(step);
  place(new QLabel(QString(), grpEdit_), unitBox, {});
  field(QStringLiteral("expand4"), QStringLiteral("押金合计："), true);
  field(QStringLiteral("expand6"), QStringLiteral("总水表："), false);
  field(QStringLiteral("zdb"), QStringLiteral("总电表："), false);
  nextRow();
  for (int i = 0; i < 8; ++i) field(QLatin1String(kFeeFields[i]), names.fees[i] + QStringLiteral("："), true);
  for (int i = 0; i < 4; ++i) field(QLatin1String(kDepositFields[i]), names.deposits[i] + QStringLiteral("："), true);
  nextRow();
  for (int i = 0; i < 4; ++i)
    field(QLatin1String(kPriceFields[i]), names.meters[i] + QStringLiteral("单价："), true, QStringLiteral("price"));
  nextRow();
  for (int i = 0; i < 4; ++i)
    field(QLatin1String(kExtraFields[i]), QStringLiteral("每月多收") + names.meters[i] + QStringLiteral("："), true,
          QStringLiteral("extra"));
  for (int i = 0; i < 4; ++i)
    field(QLatin1String(kMultiplierFields[i]), names.meters[i] + QStringLiteral("倍率："), true,
          QStringLiteral("multiplier"));
  nextRow();
  for (int i = 0; i < 4; ++i)
    field(QLatin1String(kMinimumFields[i]), names.meters[i] + QStringLiteral("最低用量："), true,
          QStringLiteral("minimum"));
  for (int i = 0; i < 4; ++i)
    field(QLatin1String(kLossFields[i]), names.meters[i] + QStringLiteral("损耗率："), true,
          QStringLiteral("loss"));
  nextRow();
  grid->addWidget(new QLabel(QStringLiteral("详细说明："), grpEdit_), row, 0, Qt::AlignRight | Qt::AlignTop);
  memDetails_ = new QPlainTextEdit(grpEdit_);
  memDetails_->setObjectName(QStringLiteral("mem_expand20"));
  memDetails_->setFixedHeight(44);
  grid->addWidget(memDetails_, row, 1, 1, kPairs * 2 - 1);

  grpDevices_ = new QGroupBox(QStringLiteral("设备信息"), grpEdit_);
  grpDevices_->setObjectName(QStringLiteral("grpDevices"));
  auto* deviceGrid = new QGridLayout(grpDevices_);
  deviceGrid->setVerticalSpacing(2);
  for (int i = 0; i < 20; ++i) {
    auto* box = new QCheckBox(names.devices[i], grpDevices_);
    box->setObjectName(QStringLiteral("chk_") + QLatin1String(kDeviceFields[i]));
    // The signal also comes when pull sets the tick from the row, so deviceTicked has to tell the
    // two cases apart by pulling_.
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) { deviceTicked(i, on); });
    devices_.push_back(box);
    // Two boxes in a row, ten rows: device 8, i = 7, stands in row 3, column 1.
    deviceGrid->addWidget(box, i / 2, i % 2);
  }
  outer->addWidget(grpDevices_);
  return grpEdit_;
}

// The tenant tab edits just the inner code and the details. Its two boxes are not in bindings_;
// pull fills them by hand and SaveHouse2 writes them.
void TfrmFw::buildClientTab(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* buttons = new QHBoxLayout;
  auto command = [&](const char* caption, const char* name, void (TfrmFw::*slot)()) {
    QPushButton* b = button(QString::fromUtf8(caption), name, page);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
    return b;
  };
  command("编辑", "btnEdit2", &TfrmFw::EditHouse2);
  command("保存", "btnSave2", &TfrmFw::SaveHouse2)->setEnabled(false);
  command("取消", "btnCancel2", &TfrmFw::CancelEdit2)->setEnabled(false);
  command("删除", "btnDelete2", &TfrmFw::DeleteHouse2);
  buttons->addStretch();
  layout->addLayout(buttons);
  // The tree of tenants beside the grid of their houses.
  auto* split = new QHBoxLayout;
  split->addWidget(tabs_->tenantTree());
  tvClient_ = makeGrid(kClientViewName, clientModel_.get(), page, code_);
  split->addWidget(tvClient_, 1);
  layout->addLayout(split, 1);
  auto* panel = new QGroupBox(QStringLiteral("房屋资料"), page);
  panel->setObjectName(QStringLiteral("grpEdit2"));
  panel->setProperty("tag", code_);
  panel->setEnabled(false);
  auto* form = new QGridLayout(panel);
  form->addWidget(new QLabel(QStringLiteral("内部编码："), panel), 0, 0);
  edtDxze2_ = new QLineEdit(panel);
  edtDxze2_->setObjectName(QStringLiteral("edtDxze2"));
  form->addWidget(edtDxze2_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("详细说明："), panel), 1, 0, Qt::AlignTop);
  memDetails2_ = new QPlainTextEdit(panel);
  memDetails2_->setObjectName(QStringLiteral("memDetails2"));
  memDetails2_->setFixedHeight(44);
  form->addWidget(memDetails2_, 1, 1);
  layout->addWidget(panel);
  connect(tvClient_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // During an edit the query must stay on its row, so a click on another house is not followed.
    if (i.isValid() && !editing()) selectRow(i.row());
  });
}

// Shows and hides what the settings and the product allow. It finds widgets by object name, so the
// builders must have run and a renamed widget has to be renamed here too. Widgets that exist in
// some variants alone are looked up with a test, as findChild gives null for them elsewhere.
void TfrmFw::applySwitches() {
  const Settings& s = dm_.appSettings();
  const bool steps = !home_ && isOn(s.UseRentIncrease);
  findChild<QWidget*>(QStringLiteral("btnStep"))->setVisible(steps);
  findChild<QWidget*>(QStringLiteral("btnRentSteps"))->setVisible(steps);
  // The unit text and the step button share one place in the panel, so one of the two is visible
  // at a time.
  findChild<QWidget*>(QStringLiteral("lblRentUnit"))->setVisible(!steps);
  const bool cards = !home_ && isOn(s.CardMode);
  pages_->setTabVisible(3, cards);
  findChild<QWidget*>(QStringLiteral("btnCard"))->setVisible(cards);
  // lodgehome keeps the list and its editing only: no graphic, tenant or card pages, no due
  // list, house order, pictures, help or column chooser; it lists let houses and opens buildings.
  if (home_) {
    pages_->setTabVisible(1, false);
    pages_->setTabVisible(2, false);
    pages_->tabBar()->hide();
    for (const char* name : {"btnDue", "btnOrder", "btnPictures", "btnHelp"})
      findChild<QWidget*>(QLatin1String(name))->hide();
    // No room change, tenant editing or change of tenant in lodgehome.
    for (const char* name : {"btnRoomChange", "mi_btnRoomChange", "mi_mnuEditTenant", "mi_mnuChangeTenant"}) {
      if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->hide();
      if (QAction* a = findChild<QAction*>(QLatin1String(name))) a->setVisible(false);
    }
    if (employee_) {
      // Editing, the two prints and the ways to other windows; the rest is in the right-click menu.
      for (const char* name : {"btnBatch", "btnRentSteps", "btnCheckin", "btnSettle", "btnExtraFee", "btnCheckout",
                               "btnBooking", "btnDetails", "btnPrintDeposit"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->hide();
    }
  } else {
    findChild<QWidget*>(QStringLiteral("btnLet"))->hide();
    findChild<QWidget*>(QStringLiteral("btnBuildings"))->hide();
  }
  const bool multipliers = !home_ && isOn(s.UseMeterMultiplier);
  const bool extra = isOn(s.UseExtraUnits), minimum = isOn(s.UseMinimumUsage);
  // Multipliers and extra units exclude each other on the panel: with both settings on, the
  // multiplier boxes are shown and the extra ones hidden. In lodgehome multipliers is false, so
  // there the extra boxes follow their own setting.
  for (QWidget* w : groups_.value(QStringLiteral("multiplier"))) w->setVisible(multipliers);
  for (QWidget* w : groups_.value(QStringLiteral("extra"))) w->setVisible(extra && !multipliers);
  for (QWidget* w : groups_.value(QStringLiteral("minimum"))) w->setVisible(minimum);
  for (QWidget* w : groups_.value(QStringLiteral("loss"))) w->setVisible(minimum && !home_);
  grpDevices_->setVisible(isOn(s.UseRoomDevices));

  // Columns the window itself keeps hidden; the operator's choice applies to the others.
  designHidden_.clear();
  for (HouseGridModel* m : {model_.get(), clientModel_.get()}) {
    QTableView* grid = m == model_.get() ? tvFw_ : tvClient_;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QString caption = m->headerData(c, Qt::Horizontal).toString();
      // Finds which optional kind a column belongs to by comparing its index with the places of
      // the extra, minimum and zjyxq_sd fields. With extra units off, the column of z11 comes out
      // as extra and is hidden; a column of no such kind gives an empty text and stays shown.
      const QString field = [&] {
        for (const char* f : kExtraFields)
          if (m->columnOf(QLatin1String(f)) == c) return QStringLiteral("extra");
        for (const char* f : kMinimumFields)
          if (m->columnOf(QLatin1String(f)) == c) return QStringLiteral("minimum");
        if (m->columnOf(QStringLiteral("zjyxq_sd")) == c) return QStringLiteral("monthly");
        return QString();
      }();
      const bool hide = (field == QLatin1String("extra") && !extra) ||
                        (field == QLatin1String("minimum") && !minimum) ||
                        (field == QLatin1String("monthly") && !isOn(s.UtilitiesMonthly));
      grid->setColumnHidden(c, hide);
      // Remembered for the list grid, whose columns the operator can choose; applyHiddenColumns
      // must not bring these back.
      if (hide && grid == tvFw_) designHidden_.push_back(c);
      Q_UNUSED(caption);
    }
  }
}

// The first load waits for the first show. Until then the opener can set a filter through
// SetCodeFilter and commands through SetCommand, and QueryShow picks the filter up here. Later
// shows load nothing.
void TfrmFw::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  pages_->setCurrentIndex(0);
  // The stays go to the models before the rows are read, so that the refresh inside QueryShow
  // finds both in place.
  OpenCurrentStays();
  QueryShow();
  applyHiddenColumns();
}

void TfrmFw::keyPressEvent(QKeyEvent* event) {
  // Enter moves to the next field, except in a memo.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !qobject_cast<QPlainTextEdit*>(focusWidget())) {
    // The key ends here; passed on, QDialog could take Enter as a press of a default button.
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Shows the columns again before the stored choice is applied, because a column hidden earlier and
// ticked since would otherwise stay hidden. The columns in designHidden_ are passed over, so a
// setting that hides a column outranks the operator's choice. This concerns the list grid alone,
// not the one on the tenant tab.
void TfrmFw::applyHiddenColumns() {
  QHeaderView* header = tvFw_->horizontalHeader();
  for (int c = 0; c < model_->columnCount(); ++c)
    if (std::find(designHidden_.begin(), designHidden_.end(), c) == designHidden_.end()) header->showSection(c);
  gridcolumns::HideBandedGridColumns(objectName(), header, *dm_.connection(), dm_.appState().OperatorName);
}

// Reads the stays once and gives both models the same result. It does not redraw them: the methods
// here that call it go on to listChanged, directly or through a filter.
void TfrmFw::OpenCurrentStays() {
  const auto stays = houses::OpenCurrentStays(*dm_.connection());
  model_->setStays(stays);
  clientModel_->setStays(stays);
}

// The filters load their rows through this method. After a failed query the message is shown and
// listChanged still runs, so that grids, totals and boxes agree with what cdsFw holds.
void TfrmFw::reopen(const QString& sql) {
  try {
    GetAllClass().DataType.OpenSQL(sql, cdsFw);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  listChanged();
}

// To be called after cdsFw was reopened or changed other than by a click in a grid. The models are
// refreshed first, because selectRow checks the row against the row count of model_. A position
// below 0 becomes the first row; a closed or empty query passes -1, which leads to cleared boxes.
void TfrmFw::listChanged() {
  model_->refresh();
  clientModel_->refresh();
  updateFooter();
  selectRow(cdsFw.isOpen() && !cdsFw.isEmpty() ? std::max(0, cdsFw.recNo()) : -1);
}

// Moves the query, marks the same row in both grids and loads the boxes. The blockers keep the two
// marks from calling rowChanged and coming back here. A row out of range leaves the position alone
// and just loads the boxes again.
void TfrmFw::selectRow(int row) {
  if (row >= 0 && row < model_->rowCount()) {
    cdsFw.moveTo(row);
    const QSignalBlocker a(tvFw_->selectionModel()), b(tvClient_->selectionModel());
    tvFw_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvClient_->selectionModel()->setCurrentIndex(clientModel_->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  pull();
}

// Does nothing during an edit: if the query followed the grid, the typed values would no longer
// belong to the row in edit.
void TfrmFw::rowChanged() {
  if (editing()) return;
  const QModelIndex current = tvFw_->selectionModel()->currentIndex();
  if (current.isValid()) selectRow(current.row());
}

// Adds up the balance and the eight fees over the loaded rows, so the totals follow the filter.
// Values are read by row number, which leaves the current house selected, and the field positions
// are looked up once before the loop. Blank values count as 0; balances of 100 and -20.5 appear as
// 79.50.
void TfrmFw::updateFooter() {
  double balance = 0, fees[8] = {};
  if (cdsFw.isOpen()) {
    const int b = cdsFw.fieldIndex(QStringLiteral("yskye"));
    int f[8];
    for (int i = 0; i < 8; ++i) f[i] = cdsFw.fieldIndex(QLatin1String(kFeeFields[i]));
    for (int row = 0; row < cdsFw.recordCount(); ++row) {
      balance += cdsFw.valueAt(row, b).toDouble();
      for (int i = 0; i < 8; ++i) fees[i] += cdsFw.valueAt(row, f[i]).toDouble();
    }
  }
  const Names names(dm_.appSettings());
  QString text = QStringLiteral("房间数：%1    结余：%2").arg(cdsFw.isOpen() ? cdsFw.recordCount() : 0).arg(balance, 0, 'f', 2);
  for (int i = 0; i < 8; ++i) text += QStringLiteral("    %1：%2").arg(names.fees[i]).arg(fees[i], 0, 'f', 2);
  ui::SetWrappedFooter(footer_, text);
}

// Fills the search box without loading anything. The text takes effect at the next QueryShow,
// which the first show runs by itself.
void TfrmFw::SetCodeFilter(const QString& code) { edtCode_->setText(code); }

void TfrmFw::setInnerFilter(const QString& text) { edtInner_->setText(text); }

void TfrmFw::QueryShow() {
  lstCodes_->hide();
  reopen(QueryHousesSql(*dm_.connection(), edtCode_->text(), edtInner_->text(), edtClient_->text()));
}

void TfrmFw::ShowAll() { reopen(AllHousesSql()); }

void TfrmFw::ShowVacant() { reopen(VacantHousesSql()); }

void TfrmFw::ShowLet() { reopen(LetHousesSql()); }

// The reminder dates are computed in the database before the due houses are read with today's
// date. If that step fails, the list stays as it was instead of being drawn from dates not brought
// up to date.
void TfrmFw::ShowDue() {
  try {
    dm_.connection()->execute(RecomputeReminderSql(isOn(dm_.appSettings().UtilitiesMonthly)));
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  reopen(DueHousesSql(Clock::today()));
}

// Covers a changed house and a new one alike. Row moves, reloads and the handlers of the boxes ask
// this before they touch the row, and both tabs share the answer because they share the query.
bool TfrmFw::editing() const {
  return cdsFw.state() == db::Query::State::Edit || cdsFw.state() == db::Query::State::Insert;
}

// Fills both lists again and keeps what they showed. The building is kept as text, so a name no
// longer in the list stays in the box; the house type is kept by id, and one that is gone falls
// back to the blank entry.
void TfrmFw::fillBaseLists() {
  const QSignalBlocker blockBuildings(cmbBuilding_), blockTypes(cmbHouseType_);
  const QString building = cmbBuilding_->currentText();
  const QVariant type = cmbHouseType_->currentData();
  cmbBuilding_->clear();
  db::Query buildings(dm_.connection());
  buildings.open(QStringLiteral("select expand4 from baseinfo where flag=16 order by id"));
  for (buildings.first(); !buildings.eof(); buildings.next())
    cmbBuilding_->addItem(buildings.asString(QStringLiteral("expand4")));
  cmbBuilding_->setCurrentText(building);
  cmbHouseType_->clear();
  db::Query types(dm_.connection());
  types.open(QStringLiteral("select id, code from baseinfo where flag=13 order by id"));
  // The blank entry stands first with id 0: no type chosen. pull relies on it being at index 0,
  // and push stores its 0.
  cmbHouseType_->addItem(QString(), 0);
  for (types.first(); !types.eof(); types.next())
    cmbHouseType_->addItem(types.asString(QStringLiteral("code")), types.asInt(QStringLiteral("id")));
  cmbHouseType_->setCurrentIndex(qMax(0, cmbHouseType_->findData(type)));
}

// Copies the current row into the boxes of both tabs. pulling_ is set meanwhile, because ticking a
// device box emits a signal whose handler would otherwise take the loaded value for an entry by
// the operator. Without a current row the texts are empty and the devices unticked, which clears
// the panels.
void TfrmFw::pull() {
  pulling_ = true;
  const bool row = cdsFw.isOpen() && !cdsFw.isEmpty() && cdsFw.recNo() >= 0;
  auto text = [&](const QString& f) { return row ? cdsFw.asString(f) : QString(); };
  for (const Binding& b : bindings_) b.edit->setText(text(b.field));
  cmbBuilding_->setCurrentText(text(QStringLiteral("expand7")));
  // The house type by its id, else by its name (rows that came without the id).
  int type = row ? cmbHouseType_->findData(cdsFw.asInt(QStringLiteral("expand8"))) : 0;
  if (type <= 0 && row && !text(QStringLiteral("fwlx")).isEmpty()) type = cmbHouseType_->findText(text(QStringLiteral("fwlx")));
  cmbHouseType_->setCurrentIndex(type < 0 ? 0 : type);
  memDetails_->setPlainText(text(QStringLiteral("expand20")));
  for (const ComboBinding& b : combos_) b.box->setCurrentText(text(b.field));
  if (memBody_) memBody_->setPlainText(text(QStringLiteral("body")));
  for (int i = 0; i < 20; ++i) devices_[size_t(i)]->setChecked(row && cdsFw.asBool(QLatin1String(kDeviceFields[i])));
  edtDxze2_->setText(text(QStringLiteral("dxze")));
  memDetails2_->setPlainText(text(QStringLiteral("expand20")));
  pulling_ = false;
}

// Stops at the first numeric box that is refused, shows the reason with the box's label and puts
// the focus there. It has to pass before push, which converts the texts without asking. A box on a
// page that is not in front does not count as hidden, since isHidden tells of boxes hidden
// themselves.
bool TfrmFw::numbersRead() {
  for (const Binding& b : bindings_) {
    if (!b.numeric) continue;
    // A hidden box keeps what is stored: the operator cannot mend it there.
    const QString refusal =
        NumberRefusal(b.edit->text(), labels_.value(b.field)->text(), b.whole && !b.edit->isHidden());
    if (refusal.isEmpty()) continue;
    ui::info(refusal);
    b.edit->setFocus();
    return false;
  }
  return true;
}

// Writes the panel into the current row, which must be in edit or insert, after numbersRead has
// passed. The building has no binding; it is compared with the row, and buildingLeft writes it
// when the two differ.
void TfrmFw::push() {
  // A number goes in as the value read from its box ("1,000" is 1000), in its plain form.
  for (const Binding& b : bindings_)
    cdsFw.setValue(b.field, b.numeric ? NumberText(NumberOfText(b.edit->text())) : b.edit->text().trimmed());
  // A building chosen without leaving the box still brings its rental and house type.
  if (cmbBuilding_->currentText().trimmed() != cdsFw.asString(QStringLiteral("expand7"))) buildingLeft();
  cdsFw.setValue(QStringLiteral("expand8"), cmbHouseType_->currentData().toLongLong());
  cdsFw.setValue(QStringLiteral("expand20"), memDetails_->toPlainText());
  for (const ComboBinding& b : combos_) cdsFw.setValue(b.field, b.box->currentText().trimmed());
  if (memBody_) cdsFw.setValue(QStringLiteral("body"), memBody_->toPlainText());
  // Writes the flags alone. The counts in sbsl1 to sbsl20 are set by deviceTicked at the moment of
  // the tick.
  for (int i = 0; i < 20; ++i) cdsFw.setValue(QLatin1String(kDeviceFields[i]), devices_[size_t(i)]->isChecked());
}

// Runs when a box is left and works out what depends on it: an inner code, the rent, the deposit
// total. The results mostly go into other boxes, where the operator can still change them before
// push stores them. In lodgehome, building A and code 101 give the inner code A101, unless one is
// typed already.
void TfrmFw::fieldLeft(const Binding& b) {
  // lodgehome: a house without an inner code gets building number + the typed code.
  if (home_ && !pulling_ && editing() && b.field == QLatin1String("code")) {
    QLineEdit* inner = findChild<QLineEdit*>(QStringLiteral("edt_dxze"));
    if (inner->text().trimmed().isEmpty()) inner->setText(cmbBuilding_->currentText().trimmed() + b.edit->text().trimmed());
  }
  if (pulling_ || !editing() || !b.numeric) return;
  if (b.edit->text().trimmed().isEmpty()) b.edit->setText(QStringLiteral("0"));
  // A text that is not a number ends here, before a value is derived from it. numbersRead looks at
  // the box again on saving.
  if (!CheckNumeric(b.edit->text().trimmed())) return;
  if (b.field == QLatin1String("expand2") || b.field == QLatin1String("expand1")) {
    QLineEdit* area = findChild<QLineEdit*>(QStringLiteral("edt_expand1"));
    QLineEdit* price = findChild<QLineEdit*>(QStringLiteral("edt_expand2"));
    if (b.field == QLatin1String("expand2")) {
      // Leaving the price box sets the rent: an area of 35.5 at 20 gives 710.00. If one of the two
      // does not read as a number, the rent stays as it is.
      bool a = false, p = false;
      const double product = NumberOfText(area->text(), &a) * NumberOfText(price->text(), &p);
      if (a && p) findChild<QLineEdit*>(QStringLiteral("edt_expand5"))->setText(QString::number(product, 'f', 2));
    }
  }
  // The deposit total follows the four deposits, as in the batch creation.
  if (b.field.startsWith(QLatin1String("yj"))) {
    // Added up from the four boxes anew and not adjusted by a difference, so a corrected deposit
    // leaves nothing of its old amount behind. An amount typed into the total by hand is replaced.
    Money total;
    for (const Binding& d : bindings_)
      if (d.field.startsWith(QLatin1String("yj"))) total += AmountOfText(d.edit->text());
    findChild<QLineEdit*>(QStringLiteral("edt_expand4"))->setText(total.toPlainText());
  }
  // For a new house the rent is also noted in ckzj, directly in the row. Changing the rent of an
  // existing house does not touch that field here.
  if (b.field == QLatin1String("expand5") && cdsFw.state() == db::Query::State::Insert)
    cdsFw.setValue(QStringLiteral("ckzj"), NumberOfText(b.edit->text()));
  if (b.field == QLatin1String("expand5") && home_)
    findChild<QLineEdit*>(QStringLiteral("edt_zjfw"))->setText(RentBand(b.edit->text()));
}

// Writes the building and the two types that go with it straight into the row, without waiting for
// push. Outside an edit, or while pull fills the boxes, it must not write, hence the test.
void TfrmFw::buildingLeft() {
  if (pulling_ || !editing()) return;
  const QString building = cmbBuilding_->currentText().trimmed();
  QString rentalType, houseType;
  dm_.BuildingRentalType(building, rentalType);
  dm_.BuildingHouseType(building, houseType);
  cdsFw.setValue(QStringLiteral("expand7"), building);
  cdsFw.setValue(QStringLiteral("expand18"), rentalType);
  cdsFw.setValue(QStringLiteral("tp1"), houseType);
  // lodgedesk files a house under its building; lodgehome keeps the office typed in 管理处.
  if (!home_) cdsFw.setValue(QStringLiteral("expand30"), building);
}

// Writes a tick into the row at once, as flag and as count 1 or 0. The count is numbered by device
// while the flag name comes from the list: index 6, device 7, sets isby1 and sbsl7. Ticks set by
// pull, or made while the save button is disabled, are not taken.
void TfrmFw::deviceTicked(int index, bool ticked) {
  if (pulling_ || !editing() || !findChild<QPushButton*>(QStringLiteral("btnSave"))->isEnabled()) return;
  cdsFw.setValue(QLatin1String(kDeviceFields[index]), ticked);
  cdsFw.setValue(QStringLiteral("sbsl%1").arg(index + 1), ticked ? 1 : 0);
}

// BaseAdd comes first, because the defaults are written into the row it opens. The boxes are
// loaded after the defaults, so the operator sees them before saving.
void TfrmFw::AddHouse() {
  QString id;
  GetCtrBaseinfo().BaseAdd(dm_, cdsFw, edtHouseCode_, kHouseFlag, *form_, true, id);
  SetNewHouseDefaults(cdsFw, dm_.appSettings());
  if (home_) cdsFw.setValue(QStringLiteral("expand30"), kDefaultOffice);
  if (home_ && !employee_) SetListingDefaults(cdsFw, dm_.appState(), dm_.appSettings().DeviceNames, false);
  // Cleared so that SaveHouse does not get the codes and title of a house edited earlier.
  memory_ = {};
  model_->refresh();
  clientModel_->refresh();
  pull();
  // With one building there is nothing to choose.
  if (cmbBuilding_->count() == 1) {
    cmbBuilding_->setCurrentIndex(0);
    // Setting the index in code does not emit activated, so the values that depend on the building
    // are fetched by hand. It has to follow pull, which would put the row's own building text back
    // into the box.
    buildingLeft();
  }
  edtHouseCode_->setFocus();
}

// Begins an edit unless there is no house or CheckReviewLock refuses. The code, inner code and
// title are noted before the edit starts, so that SaveHouse gets them as they were stored.
void TfrmFw::EditHouse() {
  if (!cdsFw.isOpen() || cdsFw.isEmpty()) return ui::info(QStringLiteral("没有需要编辑的房屋信息!"));
  if (!dm_.CheckReviewLock(cdsFw)) return;
  memory_ = {cdsFw.asString(QStringLiteral("code")), cdsFw.asString(QStringLiteral("dxze")),
             cdsFw.asString(QStringLiteral("title"))};
  GetCtrBaseinfo().BaseEdit(dm_, cdsFw, edtHouseCode_, *form_, true);
  // The edit may not have begun, so the state is asked before the listing defaults are written
  // into the row. pull then brings them into the boxes.
  if (home_ && !employee_ && editing()) {
    SetListingDefaults(cdsFw, dm_.appState(), dm_.appSettings().DeviceNames, true);
    pull();
  }
}

// Finds the saved house again by id, as the position may have moved, and renews what a save can
// change: the codes offered in the search box and the stays. listChanged comes last, since it
// selects the row the search arrived at.
void TfrmFw::afterSave(qlonglong id) {
  cdsFw.locate(QStringLiteral("id"), id);
  houseCodes_ = listutil::HouseCodeList(*dm_.connection());
  OpenCurrentStays();
  listChanged();
}

// Checks the numbers, moves the boxes into the row and stores it. The id is read before the save,
// because the query may stand elsewhere afterwards. When SaveHouse returns false, afterSave is
// skipped and the boxes keep what was typed.
void TfrmFw::SaveHouse() {
  if (!editing() || !numbersRead()) return;
  push();
  const qlonglong id = cdsFw.asInt(QStringLiteral("id"));
  if (houses::SaveHouse(dm_, cdsFw, *form_, memory_, cmbHouseType_->currentText().trimmed(), true, !employee_))
    afterSave(id);
}

// Serves both tabs, as they edit the same query. The row number is noted before the cancel because
// a new row disappears with it: if the row at index 3 goes and three rows remain, 3 is past the
// end and the last house is selected instead.
void TfrmFw::CancelEdit() {
  const int row = cdsFw.recNo();
  GetCtrBaseinfo().BaseCancel(dm_, cdsFw, *form_, true);
  model_->refresh();
  clientModel_->refresh();
  if (row >= cdsFw.recordCount()) cdsFw.last();
  selectRow(cdsFw.recNo());
}

// The list, the codes and the totals are read anew whether or not a house went, since no result is
// asked for here.
void TfrmFw::DeleteHouse() {
  houses::DeleteHouse(dm_, cdsFw);
  houseCodes_ = listutil::HouseCodeList(*dm_.connection());
  listChanged();
}

// Same course as EditHouse, but the code and title in memory_ stay empty, because this tab has no
// boxes for them.
void TfrmFw::EditHouse2() {
  if (!cdsFw.isOpen() || cdsFw.isEmpty()) return ui::info(QStringLiteral("没有需要编辑的房屋信息!"));
  if (!dm_.CheckReviewLock(cdsFw)) return;
  memory_ = {QString(), cdsFw.asString(QStringLiteral("dxze")), QString()};
  GetCtrBaseinfo().BaseEdit(dm_, cdsFw, edtDxze2_, *form_, true);
}

// Writes its two fields by hand: push would store the boxes of the list tab, where the changes
// made here do not show. The name of the house type is taken from the row, as there is no box for
// it on this tab.
void TfrmFw::SaveHouse2() {
  if (!editing()) return;
  cdsFw.setValue(QStringLiteral("dxze"), edtDxze2_->text().trimmed());
  cdsFw.setValue(QStringLiteral("expand20"), memDetails2_->toPlainText());
  const qlonglong id = cdsFw.asInt(QStringLiteral("id"));
  if (houses::SaveHouse(dm_, cdsFw, *form_, memory_, cdsFw.asString(QStringLiteral("fwlx")), false)) afterSave(id);
}

void TfrmFw::CancelEdit2() { CancelEdit(); }

void TfrmFw::DeleteHouse2() { DeleteHouse(); }

// Not run during an edit, when the row holds values that are not stored yet. The list is redrawn
// afterwards for the review columns; CancelReviewHouse follows the same course.
void TfrmFw::ReviewHouse() {
  if (cdsFw.isOpen() && !cdsFw.isEmpty() && editing()) return;
  dm_.ReviewRecord(cdsFw);
  listChanged();
}

void TfrmFw::CancelReviewHouse() {
  if (cdsFw.isOpen() && !cdsFw.isEmpty() && editing()) return;
  dm_.CancelReview(cdsFw);
  listChanged();
}

void TfrmFw::ExportToExcel() { GetAllClass().Form.GridToExcel(tvFw_, dm_.appState().RightExport); }

// Form name and header are set before showing, because the chooser reads them in its first show
// event. The object name differs between the house window and the employee window, so their
// choices are kept apart. The columns are applied after closing however the dialog ended, since
// the ticks are in stored rows and not in a result.
void TfrmFw::ChooseColumns() {
  TfrmFields_1 chooser(dm_, this);
  chooser.FormName = objectName();
  chooser.TargetView = tvFw_->horizontalHeader();
  ui::showModal(&chooser);
  applyHiddenColumns();
}

void TfrmFw::ToggleLeaving() {
  if (editing()) return;
  // lodgehome marks only a let house as leaving.
  if (home_ && cdsFw.isOpen() && !cdsFw.isEmpty() && !cdsFw.asBool(QStringLiteral("expand10")))
    return ui::info(cdsFw.asString(QStringLiteral("code")) + QStringLiteral("房号还没出租，不能做退房标志，请核对！"));
  try {
    houses::ToggleLeavingMark(cdsFw);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  listChanged();
}

void TfrmFw::OpenPictures() {
  if (!cdsFw.isOpen() || cdsFw.isEmpty()) return ui::info(QStringLiteral("没有房号信息，请先增加房号！"));
  const QString folder = HousePicturesFolder(paths::installDir(), cdsFw.asString(QStringLiteral("code")));
  // No folder and a folder that will not open lead to the same message; in the first case nothing
  // follows the colon.
  if (folder.isEmpty() || !office::openInDesktop(folder))
    ui::info(QStringLiteral("无法打开房屋图片文件夹：") + folder);
}

// A second command under the same name replaces the first. Names without a command lead to the
// notice in RunCommand, except btnBatch, for which the window opens its own dialog.
void TfrmFw::SetCommand(const QString& buttonName, std::function<void()> command) {
  commands_.insert(buttonName, std::move(command));
}

// Takes the text from the model's column, not from a field of cdsFw, so the answer is what the
// list shows. The column must therefore stay in the lists made for model_; the three variants all
// have it, and the payment type below relies on the same.
QString TfrmFw::SelectedTenant() const {
  if (!cdsFw.isOpen() || cdsFw.isEmpty()) return QString();
  return model_->data(model_->index(cdsFw.recNo(), model_->columnOf(kTenantColumn))).toString();
}

QString TfrmFw::SelectedPaymentType() const {
  if (!cdsFw.isOpen() || cdsFw.isEmpty()) return QString();
  return model_->data(model_->index(cdsFw.recNo(), model_->columnOf(kPaymentTypeColumn))).toString();
}

// Registers a way to make the window, not a window: each opening creates a new one and returns it
// to the dispatcher. prepare may be empty; otherwise it runs before the window is returned, in
// time for commands and a filter. It is copied, whereas dm is held by reference and has to live as
// long as the registration is used.
void RegisterHouseWindow(Tclass_ctr_form& dispatcher, DataModule& dm, std::function<void(TfrmFw&)> prepare) {
  dispatcher.RegisterForm(kHouseWindowCode, [&dm, prepare]() -> QDialog* {
    auto* window = new TfrmFw(dm);
    if (prepare) prepare(*window);
    return window;
  });
}
