/*
 * Builds the administrator's home page and installs it in the shell's window factory. The
 * constructor lays out the tabs; grid() gives each list its own query, model and view, kept by
 * name in grids_. Opening a tab runs tabChanged(), which sends that tab's SQL through fill() into
 * those grids, while counter labels jump to a tab through SelectTab(). Buttons either dispatch an
 * action or look up an opener by caption, and rights are applied by the same caption. The
 * functions at the end create and load the web view, which comes from a module resolved at run
 * time, with a text note for when no page can be shown.
 */
#include "lodgehome/shell/umain_tp_ui.h"

#include "platform/ui/click_label.h"

#include "common/shell/office_tab.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QAction>
#include <QKeySequence>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <unistd.h>

#include "common/engine/settings.h"
#include "common/engine/sqlbuilder.h"
#include "common/shell/ctr_form.h"
#include "cs_library/csAllClass.h"
#include "common/shell/u_dx.h"
#include "common/billing/fees/ubfy_ui.h"
#include "common/houses/ufwsx_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/web/web_view.h"
#include "platform/core/modules.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/engine/home_alarms.h"
#include "lodgehome/engine/home_reminders.h"
#include "lodgehome/online/online_service.h"
#include "platform/core/clock.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_fit.h"

namespace home {
namespace {

using ui::ClickLabel;

// The grid styles of the page: one column in aqua with blue text, and the rows whose value of a
// field is at most a limit in the data module's light green.
class RowStyleDelegate : public QStyledItemDelegate {
 public:
  RowStyleDelegate(db::TableModel* model, QStringList fields, QString highlight, QString rowField, double rowLimit,
                   QObject* parent)
      : QStyledItemDelegate(parent), model_(model), fields_(std::move(fields)), highlight_(std::move(highlight)), rowField_(std::move(rowField)),
        rowLimit_(rowLimit) {}

 protected:
  // The highlighted column is decided first and returns, so its cells keep aqua even in a row that
  // is also coloured. In gridWcb, where both fields are ts and the limit is 5, a row with ts 3
  // turns green with dark red text except for its aqua ts cell; a row with ts 6 has only the aqua
  // cell. A null value never colours a row.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    db::Query* q = model_->query();
    if (!q || !q->isOpen()) return;
    if (!highlight_.isEmpty() && fields_.value(index.column()).compare(highlight_, Qt::CaseInsensitive) == 0) {
      option->backgroundBrush = QColor(0, 255, 255);
      option->palette.setColor(QPalette::Text, QColor(0, 0, 255));
      return;
    }
    // An empty row field gives -1, which switches row colouring off; gridQf uses this.
    const int row = rowField_.isEmpty() ? -1 : q->fieldIndex(rowField_);
    if (row >= 0) {
      const QVariant v = q->valueAt(index.row(), row);
      if (!v.isNull() && v.toDouble() <= rowLimit_) {
        option->backgroundBrush = QColor(192, 220, 192);
        option->palette.setColor(QPalette::Text, QColor(128, 0, 0));
      }
    }
  }

 private:
  db::TableModel* model_;
  QStringList fields_;
  QString highlight_, rowField_;
  double rowLimit_;
};

using Cols = std::vector<db::TableModel::Column>;
db::TableModel::Column col(const char* field, const char* caption) {
  return {QString::fromLatin1(field), QString::fromUtf8(caption)};
}

// A date literal ready to be put into SQL text, quotes included: 5 March 2024 gives '2024-03-05'.
QString todayQuoted() { return QLatin1Char('\'') + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''); }

QLabel* note(const QString& text) {
  auto* l = new QLabel(text);
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color:#c00000"));
  return l;
}

}  // namespace

// Needs an open database connection, since grid() creates queries on it. The order of the addTab
// calls fixes the tab indexes that the Tab constants stand for in tabChanged(), setTabVisible and
// the counters, so a tab inserted or moved here needs the same change in the constants.
TfrmMain_tp::TfrmMain_tp(THomeDM& dm, Tclass_ctr_form& ctr, QWidget* parent) : QWidget(parent), dm_(dm), ctr_(ctr) {
  setObjectName(QStringLiteral("frmMain_tp"));
  setWindowTitle(QStringLiteral("主页"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(pages_);

  // Wraps a single grid in a page of its own; the tabs holding several grids have build functions
  // instead.
  auto oneGrid = [this](const QString& name, Cols columns, const QString& exportCaption = {}) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(grid(name, std::move(columns), exportCaption));
    return page;
  };
  pages_->addTab(buildFlowTab(), QStringLiteral("业务流程"));
  pages_->addTab(buildOfficeTab(), QStringLiteral("办公管理"));
  pages_->addTab(oneGrid(QStringLiteral("gridKf"),
                         {col("expand30", "管理处"), col("expand7", "楼栋号"), col("code", "房号"), col("hxname", "房屋类型"),
                          col("expand1", "面积"), col("expand2", "租金单价"), col("expand5", "房屋租金"),
                          col("expand4", "押金"), col("expand13", "电视费"), col("expand14", "其他费"),
                          col("field1", "费用1"), col("field2", "费用2"), col("field3", "费用3"), col("field4", "费用4"),
                          col("field5", "费用5"), col("field6", "费用6"), col("expand20", "设备及其他详细说明")}),
                 QStringLiteral("空房查看"));
  pages_->addTab(buildAlarmsTab(), QStringLiteral("报警提醒"));
  pages_->addTab(oneGrid(QStringLiteral("gridRz"),
                         {col("glc", "管理处"), col("fw_code", "房号"), col("zkhname", "客户名称"), col("fwzj", "房屋租金"),
                          col("jzlx", "收费类型"), col("sbyj", "押金"), col("yjfy", "入住租金"), col("jfdate", "结算时间"),
                          col("zjyxq", "租金有效期"), col("startdate", "合同开始日期"), col("enddate", "合同结束日期"),
                          col("hj", "财务实收"), col("kdrq", "收费日期")}),
                 QStringLiteral("当月入住"));
  pages_->addTab(buildReadingsTab(), QStringLiteral("抄表提醒"));
  // An empty page that is hidden below; it holds its index so that the tabs after it keep theirs.
  pages_->addTab(new QWidget, QStringLiteral("租金变化"));
  pages_->addTab(buildIncreasesTab(), QStringLiteral("租金递增"));
  pages_->addTab(buildSiteTab(), QStringLiteral("官方推荐"));
  pages_->addTab(new QWidget, QStringLiteral("监控管理"));
  pages_->setTabVisible(TabRentChange, false);
  pages_->setTabVisible(TabMonitor, false);
  // Looks the grids up by name and uses their models, so it has to follow the building of all
  // tabs.
  applyCaptions();
  // Connected only after the tabs exist: QTabWidget also emits currentChanged when the first tab
  // is added, which would start a refresh in a half-built page.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });

  auto* clockTimer = new QTimer(this);
  connect(clockTimer, &QTimer::timeout, this, [this] {
    clock_->setText(Clock::now().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
  });
  clockTimer->start(1000);
  // Sets the text at once, as the timer's first tick comes a second later.
  clock_->setText(Clock::now().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
  calendar_->setSelectedDate(Clock::today());
  ApplyRights();
}

// Left to the QWidget base destructor, the views and models would outlive grids_, whose entries
// own the queries, and hold pointers to destroyed ones.
TfrmMain_tp::~TfrmMain_tp() {
  // The grids read the page's datasets: they go first.
  delete pages_;
}

// The object name drops the four characters of "act_", so act_sf_cb becomes btn_sf_cb. The button
// is also filed under its caption, which is the key ApplyRights() uses.
QPushButton* TfrmMain_tp::actionButton(const QString& caption, const QString& action) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QStringLiteral("btn_") + action.mid(4));
  b->setMinimumHeight(30);
  connect(b, &QPushButton::clicked, this, [this, action] { ctr_.Dispatch(action); });
  buttons_[caption] = b;
  return b;
}

QPushButton* TfrmMain_tp::openerButton(const QString& caption, const char* name) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumHeight(30);
  connect(b, &QPushButton::clicked, this, [this, caption] {
    // The opener is looked up at the click, not when the button is made, so SetOpener() may be
    // called after the page is built. A caption with no opener, or with an empty one, shows the
    // "not available" message.
    if (auto it = openers_.find(caption); it != openers_.end() && it->second)
      it->second();
    else
      ShowNotAvailable(caption);
  });
  buttons_[caption] = b;
  return b;
}

// The caption must equal the button's text exactly; a second call for the same caption replaces
// the first.
void TfrmMain_tp::SetOpener(const QString& caption, std::function<void()> open) { openers_[caption] = std::move(open); }

// Rights are matched by caption. A button whose caption has no entry in homePageEnabled keeps its
// present state, so a missing entry does not disable it.
void TfrmMain_tp::ApplyRights() {
  for (auto& [caption, button] : buttons_)
    if (auto it = dm_.homePageEnabled.find(caption); it != dm_.homePageEnabled.end()) button->setEnabled(*it);
}

QWidget* TfrmMain_tp::buildFlowTab() {
  auto* tab = new QWidget;
  auto* outer = new QHBoxLayout(tab);
  auto* box = new QGroupBox(QStringLiteral("日常业务"));
  auto* buttons = new QGridLayout(box);
  const std::pair<const char*, const char*> actions[] = {
      {"房屋信息", "act_client_fw"},     {"批量抄表", "act_plcb"},       {"租户交钱", "act_sf"},
      {"订房登记", "act_df"},           {"信息综合查询", "act_client_fh"}, {"其他收入", "act_other_sbpc"},
      {"其他支出", "act_other_wh"},     {"客户事件", "act_other_khsj"}, {"客户资料", "act_client_lr"},
      {"供 应 商", "act_help_about"},   {"经营分析图解", "act_ylfx"},    {"设备资料管理", "act_sbxx"},
      {"每月抄表", "act_sf_cb"},        {"短信群发收费通知", "act_dx"}};
  int i = 0;
  // Fills the grid row by row, three buttons wide: the fifth button has i = 4 and lands in row 1,
  // column 1.
  auto place = [&](QPushButton* b) {
    b->setMinimumWidth(150);
    buttons->addWidget(b, i / 3, i % 3);
    ++i;
  };
  for (const auto& [caption, action] : actions) place(actionButton(QString::fromUtf8(caption), QLatin1String(action)));
  auto* dir = new QPushButton(QStringLiteral("软件安装目录定位"));
  dir->setObjectName(QStringLiteral("btnAppDir"));
  dir->setMinimumHeight(30);
  connect(dir, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AppDir())); });
  place(dir);
  place(openerButton(QStringLiteral("房屋信息强行变更"), "btnForceChange"));
  place(openerButton(QStringLiteral("房屋信息顺序调整"), "btnHouseOrder"));
  place(openerButton(QStringLiteral("短信祝福"), "btnGreeting"));
  place(openerButton(QStringLiteral("租户生日群发祝福"), "btnBirthday"));
  place(openerButton(QStringLiteral("中途补交费用"), "btnExtraFees"));
  // Gives the spare height to a row below the buttons so that they stay together at the top. With
  // 20 buttons the last is in row 6, and 20 / 3 + 1 makes row 7 the stretching one.
  buttons->setRowStretch(i / 3 + 1, 1);
  outer->addWidget(box, 3);

  auto* side = new QVBoxLayout;
  auto* alarms = new QGroupBox(QStringLiteral("报警提醒"));
  auto* alarmLayout = new QVBoxLayout(alarms);
  // The order must match the texts array in ShowCounters(), which writes to counters_ by position.
  // The third value is the tab that a click on the label opens.
  const std::tuple<const char*, const char*, int> counters[] = {
      {"Label9", "欠费报警：", TabAlarms},          {"Label10", "合同到期报警：", TabAlarms},
      {"Label1", "五天内抄表提醒：", TabReadings},  {"Label12", "空房数：", TabVacant},
      {"Label4", "一月内租金递增：", TabIncreases}};
  i = 0;
  for (const auto& [name, caption, tab] : counters) {
    // A plain copy for the lambda, since a structured binding cannot be captured by name before
    // C++20.
    const int target = tab;
    auto* l = new ClickLabel(QString::fromUtf8(caption), [this, target] { SelectTab(target); });
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold;font-size:14px"));
    alarmLayout->addWidget(l);
    counters_[i++] = l;
  }
  side->addWidget(alarms);
  clock_ = new QLabel;
  clock_->setObjectName(QStringLiteral("lblClock"));
  clock_->setAlignment(Qt::AlignCenter);
  clock_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold"));
  side->addWidget(clock_);
  calendar_ = new QCalendarWidget;
  calendar_->setObjectName(QStringLiteral("ChnCalendar"));
  calendar_->setGridVisible(true);
  side->addWidget(calendar_);
  side->addStretch();
  outer->addLayout(side, 2);
  return tab;
}

// The office tab's layout is built elsewhere; handing in actionButton() makes its buttons dispatch
// through ctr_ and register for ApplyRights() like those of the flow tab.
QWidget* TfrmMain_tp::buildOfficeTab() {
  return BuildOfficeTab([this](const QString& caption, const QString& action) { return actionButton(caption, action); });
}

// Creates the named grid and returns the panel holding it and its footer; the rows come later from
// fill(). The query belongs to grids_, the model to the view. exportCaption is a selector rather
// than a text: empty gives no menu, "alarms" gives the two alarm exports, and any other value
// gives the reading export.
QWidget* TfrmMain_tp::grid(const QString& name, Cols columns, const QString& exportCaption) {
  GridPart& g = grids_[name];
  g.query = std::make_unique<db::Query>(dm_.connection());
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  g.view = new QTableView;
  g.view->setObjectName(name);
  g.view->setSelectionBehavior(QAbstractItemView::SelectRows);
  g.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g.view->verticalHeader()->setDefaultSectionSize(22);
  // The field names are copied before the columns are moved into the model on the next line; the
  // row delegate needs them to know which field a column shows.
  for (const auto& c : columns) g.fields << c.field;
  g.model = new db::TableModel(g.query.get(), std::move(columns), g.view);
  g.view->setModel(g.model);
  g.footer = new QLabel(QStringLiteral("记录数：0"));
  g.footer->setObjectName(name + QStringLiteral("Footer"));
  if (!exportCaption.isEmpty()) {
    // The alarm lists export either alarm list; the event and reading lists the reading list.
    std::vector<std::pair<QString, QString>> items;
    if (exportCaption == QLatin1String("alarms"))
      items = {{QStringLiteral("欠费报警导出"), QStringLiteral("gridQf")},
               {QStringLiteral("合同到期报警导出"), QStringLiteral("gridDq")}};
    else
      items = {{QStringLiteral("导出抄表提醒数据"), QStringLiteral("gridWcb")}};
    g.view->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto& [caption, target] : items) {
      auto* action = new QAction(caption, g.view);
      // Named after the grid that is exported, which need not be the grid the menu belongs to.
      action->setObjectName(QStringLiteral("act_") + target);
      if (target == QLatin1String("gridQf")) action->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
      if (target == QLatin1String("gridDq")) action->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
      // Both alarm grids carry the same two shortcuts. Limiting each to the focused grid keeps
      // them from being ambiguous, which in Qt would stop them from triggering.
      action->setShortcutContext(Qt::WidgetShortcut);
      connect(action, &QAction::triggered, this, [this, target] { exportGrid(target); });
      g.view->addAction(action);
    }
  }
  layout->addWidget(g.view);
  layout->addWidget(g.footer);
  return panel;
}

// Uses find, because operator[] would add an empty entry for an unknown name; such a name gives
// null.
QTableView* TfrmMain_tp::Grid(const QString& name) const {
  auto it = grids_.find(name);
  return it == grids_.end() ? nullptr : it->second.view;
}

// The target is found by name and may be on another tab: the menu of the event list exports
// gridWcb from the readings tab. The user's export right is passed on to GridToExcel.
void TfrmMain_tp::exportGrid(const QString& name) {
  if (QTableView* v = Grid(name)) GetAllClass().Form.GridToExcel(v, dm_.state.RightExport);
}

QWidget* TfrmMain_tp::buildAlarmsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* split = new QSplitter(Qt::Vertical);
  auto* upper = new QSplitter(Qt::Horizontal);
  auto* arrears = new QGroupBox(QStringLiteral("欠费报警"));
  (new QVBoxLayout(arrears))
      ->addWidget(grid(QStringLiteral("gridQf"),
                       {col("glc", "管理处"), col("fw_code", "房号"), col("zjyxq", "租金有效期"), col("lxr", "联系人"),
                        col("lxdh", "联系电话"), col("jzlx", "收费类型"), col("ts", "欠费天数")},
                       QStringLiteral("alarms")));
  auto* expiry = new QGroupBox(QStringLiteral("合同到期报警"));
  (new QVBoxLayout(expiry))
      ->addWidget(grid(QStringLiteral("gridDq"),
                       {col("glc", "管理处"), col("fw_code", "房号"), col("zkhname", "客户名称"), col("lxdh", "联系电话"),
                        col("zpq", "租赁期(月)"), col("sbyj", "押金"), col("fwzj", "房屋租金"), col("jfdate", "结算时间"),
                        col("enddate", "结束居住日期"), col("cy", "到期月差"), col("startdate", "开始居住日期")},
                       QStringLiteral("alarms")));
  upper->addWidget(arrears);
  upper->addWidget(expiry);
  auto* events = new QGroupBox(QStringLiteral("客户事件"));
  auto* eventsLayout = new QVBoxLayout(events);
  // "readings" selects the reading-reminder export for this list's menu, so the menu does not
  // export the events themselves.
  eventsLayout->addWidget(grid(QStringLiteral("gridKhsj"),
                               {col("name", "事件标题"), col("expand9", "登记日期"), col("expand20", "详细说明")},
                               QStringLiteral("readings")));
  auto* eventButton = new QPushButton(QStringLiteral("客户事件"));
  eventButton->setObjectName(QStringLiteral("btnKhsj"));
  connect(eventButton, &QPushButton::clicked, this, [this] { ctr_.Dispatch(QStringLiteral("act_other_khsj")); });
  eventsLayout->addWidget(eventButton, 0, Qt::AlignLeft);
  split->addWidget(upper);
  split->addWidget(events);
  layout->addWidget(split);
  return tab;
}

QWidget* TfrmMain_tp::buildReadingsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* top = new QHBoxLayout;
  busy_ = new QLabel(QStringLiteral("正在生成抄表提醒，请稍候……"));
  busy_->setObjectName(QStringLiteral("lblBusy"));
  busy_->setStyleSheet(QStringLiteral("color:#1f4e9a;font-weight:bold"));
  // The busy label and the progress bar stay hidden except while FillReadings() rebuilds the
  // reminders.
  busy_->hide();
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->hide();
  top->addWidget(busy_);
  top->addWidget(progress_, 1);
  layout->addLayout(top);
  auto* split = new QSplitter(Qt::Vertical);
  auto* due = new QGroupBox(QStringLiteral("本月应抄表房屋"));
  (new QVBoxLayout(due))
      ->addWidget(grid(QStringLiteral("gridWcb"),
                       {col("glc", "管理处"), col("fw_code", "房号"), col("zkhname", "客户名称"), col("lxdh", "联系电话"),
                        col("fwzj", "房屋租金"), col("jfdate", "结算时间"), col("startdate", "合同开始日期"),
                        col("jzlx", "收费类型"), col("kdrq", "入住收费日期"), col("enddate", "合同结束日期"),
                        col("ts", "天数差"), col("rs", "上月热水刻度"), col("rsyl", "热水用量"), col("ls", "上月冷水刻度"),
                        col("lsyl", "冷水用量"), col("df", "上月电刻度"), col("ydl", "电用量"), col("mq", "上月煤气刻度"),
                        col("mqyl", "煤气用量")},
                       QStringLiteral("readings")));
  auto* lower = new QSplitter(Qt::Horizontal);
  auto* others = new QGroupBox(QStringLiteral("其他未出帐单的在租房屋"));
  (new QVBoxLayout(others))
      ->addWidget(grid(QStringLiteral("gridWcb1"),
                       {col("glc", "管理处"), col("fw_code", "房号"), col("zkhname", "客户名称"), col("fwzj", "房屋租金"),
                        col("jfdate", "结算时间"), col("startdate", "合同开始日期"), col("jzlx", "收费类型"),
                        col("kdrq", "入住收费日期"), col("enddate", "合同结束日期")}));
  auto* bills = new QGroupBox(QStringLiteral("本月已出帐单"));
  (new QVBoxLayout(bills))
      ->addWidget(grid(QStringLiteral("gridCb"), {col("glc", "管理处"), col("fw_code", "房号"), col("lxr", "客户名称")}));
  lower->addWidget(others);
  lower->addWidget(bills);
  lower->setStretchFactor(0, 3);
  lower->setStretchFactor(1, 1);
  split->addWidget(due);
  split->addWidget(lower);
  layout->addWidget(split);
  return tab;
}

QWidget* TfrmMain_tp::buildIncreasesTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(grid(QStringLiteral("gridZjdz"),
                         {col("glc", "管理处"), col("fw_code", "房号"), col("zkhname", "主要客户"), col("fwzj", "每月租金"),
                          col("zjdzrq", "租金递增日期"), col("startdate", "合同开始日期"), col("jfdate", "结算时间"),
                          col("zjyxq", "租金有效期"), col("enddate", "合同结束日期"), col("jzlx", "收费类型"),
                          col("kdrq", "收费日期")}));
  layout->addWidget(note(QStringLiteral("租金递增的操作方法：1、到房屋信息里修改每月租金。2、到错误纠正的入住纠正里更改租金递增日期。")));
  layout->addWidget(note(QStringLiteral(
      "租金递增报警会提前一个多月提醒，为避免虽要租金递增但根据现实情况未必递增，系统软件如果强行自动递增，"
      "可能导致数据乱了的问题，顾系统不自动改变租金，")));
  return tab;
}

QWidget* TfrmMain_tp::buildSiteTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  // Created once with the page; the address is loaded later, by tabChanged() or by the factory in
  // InstallAdministratorHome().
  browser_ = CreateBrowser(tab);
  browser_->setObjectName(QStringLiteral("WebBrowser1"));
  layout->addWidget(browser_);
  return tab;
}

// Replaces built-in column captions with the names from the settings. An empty setting keeps the
// caption given when the grid was built.
void TfrmMain_tp::applyCaptions() {
  const Settings& s = dm_.settings;
  db::TableModel* kf = grids_[QStringLiteral("gridKf")].model;
  if (!s.FeeNameTv.isEmpty()) kf->setCaption(QStringLiteral("expand13"), s.FeeNameTv);
  if (!s.FeeNameOther.isEmpty()) kf->setCaption(QStringLiteral("expand14"), s.FeeNameOther);
  // Setting index 0 belongs to column field1 and index 5 to field6, hence the + 1.
  for (int i = 0; i < 6; ++i)
    if (!s.CustomFeeNames[i].isEmpty()) kf->setCaption(QStringLiteral("field%1").arg(i + 1), s.CustomFeeNames[i]);
  db::TableModel* wcb = grids_[QStringLiteral("gridWcb")].model;
  // Both arrays run parallel to MeterNames: hot water, cold water, electricity, gas. A name X at
  // index 2 gives df the caption 上月X刻度 and ydl the caption X用量.
  const char* readings[] = {"rs", "ls", "df", "mq"};
  const char* usages[] = {"rsyl", "lsyl", "ydl", "mqyl"};
  for (int i = 0; i < 4; ++i) {
    if (s.MeterNames[i].isEmpty()) continue;
    wcb->setCaption(QLatin1String(readings[i]), QStringLiteral("上月") + s.MeterNames[i] + QStringLiteral("刻度"));
    wcb->setCaption(QLatin1String(usages[i]), s.MeterNames[i] + QStringLiteral("用量"));
  }
  // The delegate gets the field list gathered by grid(), so styling works only on grids already
  // built. The view owns the delegate, as setItemDelegate does not take ownership.
  auto style = [this](const char* name, const char* highlight, const char* rowField, double limit) {
    GridPart& g = grids_[QLatin1String(name)];
    g.view->setItemDelegate(
        new RowStyleDelegate(g.model, g.fields, QLatin1String(highlight), QLatin1String(rowField), limit, g.view));
  };
  style("gridQf", "jzlx", "", 0);
  // Colours readings due within five days, while gridDq below colours contracts whose month
  // difference is zero or negative. gridQf has no row rule, since every house in it is overdue
  // anyway.
  style("gridWcb", "ts", "ts", 5);
  style("gridDq", "cy", "cy", 0);
}

// Runs the SQL first on a throwaway query and only then on the grid's own, so each refresh
// executes the statement twice. On an error it shows the message and returns before the model and
// the footer are touched, and the old rows and count stay together.
void TfrmMain_tp::fill(const QString& name, const QString& sql) {
  GridPart& g = grids_[name];
  try {
    db::Query fresh(dm_.connection());
    fresh.open(sql);  // a list that fails leaves the grid's rows as they were
    // The same query object is reopened rather than replaced, because the model keeps a pointer to
    // it.
    g.query->open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  // The model has to learn of the new result before the columns are fitted to it.
  g.model->refresh();
  ui::FitColumns(g.view);
  g.footer->setText(QStringLiteral("记录数：") + QString::number(g.query->recordCount()));
}

void TfrmMain_tp::ShowCounters(const HomeAlarms& a) {
  // Same order as the counters table in buildFlowTab(); swapping two entries would put a figure
  // under the wrong label and its tab.
  const QString texts[] = {a.overdue, a.contractsEnding, a.readingsDue, a.vacant, a.rentIncreases};
  for (int i = 0; i < 5; ++i) counters_[i]->setText(texts[i]);
}

// If the counting fails, the labels keep their last texts and the page stays usable.
void TfrmMain_tp::RefreshCounters() {
  try {
    ShowCounters(HomeAlarmCounts(*dm_.connection()));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
}

// Rebuilds the reminder data first and then loads the three lists from it. Returns false only when
// the rebuild fails, in which case the lists are not reloaded; an error in one of the lists is
// reported by fill() and still gives true.
bool TfrmMain_tp::FillReadings() {
  {
    // The inner block ends the busy state before the lists are loaded.
    ui::BusyWindow busy(this, progress_);
    busy_->show();
    progress_->show();
    progress_->setValue(0);
    try {
      RebuildReadingReminders(*dm_.connection(), dm_.settings.ReadMetersMonthly, busy.stepper());
    } catch (const db::Error& e) {
      busy_->hide();
      progress_->hide();
      ui::info(QStringLiteral("抄表提醒生成失败，已恢复原数据：") + e.message());
      return false;
    }
    busy_->hide();
    progress_->hide();
  }
  // The bills are stored by month as text, so March 2024 is looked up as 202403.
  const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
  // Rows with a negative ts are left out and the smallest come first, so those coloured by the
  // limit of 5 stand at the top: ts 0 to 5 coloured, 6 and above plain.
  fill(QStringLiteral("gridWcb"),
       QStringLiteral("select a.*,(select max(lxdh) from client_into where istrue=true and fw_id=a.fw_id) as lxdh "
                      "from wcb a where a.ts>=0 order by a.ts"));
  fill(QStringLiteral("gridWcb1"), QStringLiteral("select * from wcb1"));
  fill(QStringLiteral("gridCb"), QStringLiteral("select * from cb where thismonth=") + db::quote(month));
  return true;
}

// setCurrentIndex emits nothing when the index is unchanged, so a tab already showing is refreshed
// by a direct call; otherwise the signal does it. Either way the tab is loaded once.
void TfrmMain_tp::SelectTab(int index) {
  if (pages_->currentIndex() == index)
    tabChanged(index);
  else
    pages_->setCurrentIndex(index);
}

// Loads the data of the tab being opened, so its lists are as fresh as the last visit and an
// unopened tab costs no queries. Tabs without a case, such as the office tab, have nothing to
// load.
void TfrmMain_tp::tabChanged(int index) {
  const QString today = todayQuoted();
  switch (index) {
    case TabFlow:
      // The counters are computed anew each time the user comes back to the flow tab.
      RefreshCounters();
      break;
    case TabVacant:
      // The house type shows by its name.
      fill(QStringLiteral("gridKf"),
           QStringLiteral("select q.*,(select max(code) from baseinfo where flag=13 and id=q.expand8) as hxname from (") +
               BuildSqlTextFor(ProductKind::Home, 69, QString(), QString(), {}) + QStringLiteral(") as q order by q.bm_id"));
      break;
    case TabAlarms:
      fill(QStringLiteral("gridKhsj"), QStringLiteral("select * from baseinfo where flag=10 order by expand9 desc"));
      // ts is the number of days from the end of the paid rent to today. With zjyxq on 1 March and
      // today 5 March it is 4; a house whose date is today gives 0 and is not listed. The max()
      // subqueries reduce the active tenancies of a house to one value each, so a house with
      // several tenants still gives one row.
      fill(QStringLiteral("gridQf"),
           QStringLiteral("select b.expand30 as glc,b.code as fw_code,b.expand5 as fwzj,b.id as kh_id,b.zjyxq,"
                          "DATEDIFF(\"d\", b.zjyxq, ") + today +
               QStringLiteral(") as ts,(select max(zkhname) from client_into where istrue=true and fw_id=b.id) as lxr,"
                              "(select max(lxdh) from client_into where istrue=true and fw_id=b.id) as lxdh,"
                              "(select max(jzlx) from client_into where istrue=true and fw_id=b.id) as jzlx "
                              "from baseinfo b where b.flag=4 and b.expand10=true and DATEDIFF(\"d\", b.zjyxq, ") +
               today + QStringLiteral(")>0 order by b.zjyxq"));
      // The contract list with the tenant, phone and house code of each active tenancy.
      fill(QStringLiteral("gridDq"),
           QStringLiteral("select q.*,(select max(fw_code) from client_into where istrue=true and fw_id=q.fw_id) as fw_code,"
                          "(select max(zkhname) from client_into where istrue=true and fw_id=q.fw_id) as zkhname,"
                          "(select max(lxdh) from client_into where istrue=true and fw_id=q.fw_id) as lxdh from (") +
               BuildSqlTextFor(ProductKind::Home, 41, today, QString(), {}) + QStringLiteral(") as q order by q.cy"));
      break;
    case TabCheckins:
      // The check-ins are selected by month, so the date is passed as yyyyMM; the rent increases
      // below take the full day as yyyyMMdd.
      fill(QStringLiteral("gridRz"),
           BuildSqlTextFor(ProductKind::Home, 2, Clock::today().toString(QStringLiteral("yyyyMM")), QString(), {}));
      break;
    case TabReadings:
      FillReadings();
      break;
    case TabIncreases:
      fill(QStringLiteral("gridZjdz"),
           BuildSqlTextFor(ProductKind::Home, 8, Clock::today().toString(QStringLiteral("yyyyMMdd")), QString(), {}));
      break;
    case TabSite:
      // The address is asked for at each visit, since the service may name it only after the page
      // was built. Without a source or an address the browser is left as it is.
      if (const QString site = site_ ? site_() : QString(); !site.isEmpty()) BrowserLoad(browser_, site);
      break;
    default:
      break;
  }
}

// Wraps the factory already installed: it is taken out first, the new one answers for the
// administrator, and other roles are passed on. It must therefore run after the factory for those
// roles is set, because a later SetHomeWindowFactory would replace this one. The shell and the
// data module are held by reference and must outlive the factory.
void InstallAdministratorHome(HomeShell& shell, THomeDM& dm, const std::function<QString()>& site) {
  auto others = shell.HomeWindowFactory();
  shell.SetHomeWindowFactory([&shell, &dm, site, others](int role) -> QWidget* {
    if (role != int(LoginRole::Administrator)) return others ? others(role) : nullptr;
    // Created without a parent; the shell adds it to its MDI area, which then takes it over.
    auto* page = new TfrmMain_tp(dm, shell.dispatcher());
    page->SetSiteSource(site);
    // Turns a function that makes a form into an opener. Each click makes a new form with the page
    // as its parent, shows it modally and deletes it afterwards, so nothing typed is kept between
    // two openings.
    auto modal = [&dm, page](auto make) {
      return [&dm, page, make] {
        auto* form = make(dm, page);
        ui::showModal(form);
        delete form;
      };
    };
    // The captions here must be identical to those given to openerButton() in buildFlowTab(); with
    // any difference the button only reports that the function is not available.
    page->SetOpener(QStringLiteral("房屋信息强行变更"), modal([](DataModule& d, QWidget* p) { return new TfrmYskbg(d, p); }));
    page->SetOpener(QStringLiteral("房屋信息顺序调整"), modal([](DataModule& d, QWidget* p) { return new TfrmFwsx(d, p); }));
    page->SetOpener(QStringLiteral("短信祝福"), modal([](DataModule& d, QWidget* p) { return new TfrmDx1(d, p); }));
    page->SetOpener(QStringLiteral("租户生日群发祝福"), modal([](DataModule& d, QWidget* p) { return new TfrmDx2(d, p); }));
    page->SetOpener(QStringLiteral("中途补交费用"), modal([](DataModule& d, QWidget* p) { return new TfrmBfy(d, p); }));
    // The shell computes its alarm counts just before it calls the factory, so the labels start
    // with figures without a second count.
    page->ShowCounters(shell.alarms());
    // The login opens the listing site in its tab when the service already named it.
    if (const QString url = site ? site() : QString(); !url.isEmpty()) BrowserLoad(page->Browser(), url);
    return page;
  });
}

// Tests the effective user id, so a program started through sudo counts as root too.
bool WebViewAllowed() { return geteuid() != 0; }

namespace {
const QString kNoPagesAsRoot =
    QStringLiteral("以 root 身份运行时不显示网页（网页浏览需要的安全沙箱不能以 root 运行），请以普通用户身份运行本程序。");
}

// Returns a container with a note label and, when the module resolves, the web view. BrowserLoad()
// and BrowserNote() find both children by object name, so the names must stay the same in all
// three.
QWidget* CreateBrowser(QWidget* parent) {
  auto* browser = new QWidget(parent);
  auto* layout = new QVBoxLayout(browser);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* note = new QLabel(browser);
  note->setObjectName(QStringLiteral("lblBrowserNote"));
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setStyleSheet(QStringLiteral("color:#a00000; padding:6px;"));
  layout->addWidget(note);
  QString why;
  // Resolved at run time, so the program works without the web component. As root the module is
  // not even looked up and why stays empty, which is why the note below tells the two cases apart.
  const auto create = WebViewAllowed() ? modules::resolveAs<web::CreateView>(web::kModule, web::kCreateView, &why) : nullptr;
  if (create) {
    QWidget* view = create(browser);
    view->setObjectName(QStringLiteral("WebView"));
    layout->addWidget(view, 1);
    note->hide();
  } else {
    note->setText(WebViewAllowed() ? QStringLiteral("网页组件无法加载：") + why : kNoPagesAsRoot);
    layout->addStretch(1);
  }
  return browser;
}

// Expects a widget made by CreateBrowser(), as the note label is used without a null check. The
// address is checked before the view, so a refused address is reported even where no page could be
// shown.
void BrowserLoad(QWidget* browser, const QString& url) {
  auto* note = browser->findChild<QLabel*>(QStringLiteral("lblBrowserNote"));
  auto* view = browser->findChild<QWidget*>(QStringLiteral("WebView"));
  // The view exists only when its module loaded.
  const auto load = view ? modules::resolveAs<web::LoadView>(web::kModule, web::kLoadView) : nullptr;
  const QUrl address = ListingSiteUrl(url);
  if (!address.isValid()) {
    // Only web pages are shown: the address comes from the online service.
    if (load) load(view, QUrl());
    note->setText(QStringLiteral("推荐网址不是网页地址（http 或 https），没有打开：") + url.trimmed().left(200));
    note->show();
    return;
  }
  if (!load) {
    note->setText(WebViewAllowed() ? QStringLiteral("网页组件无法加载，不能显示网页。") : kNoPagesAsRoot);
    note->show();
    return;
  }
  // Cleared as well as hidden, because BrowserNote() returns the text whether or not the label is
  // visible; an empty result then means there is nothing to report.
  note->clear();
  note->hide();
  load(view, address);
}

QString BrowserNote(QWidget* browser) {
  const auto* note = browser->findChild<QLabel*>(QStringLiteral("lblBrowserNote"));
  return note ? note->text() : QString();
}

// Qt reads this attribute when the application object is created, so the call has to come before
// that; Qt WebEngine needs the shared contexts.
void SetUpWebEngine() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

}  // namespace home
