/*
 * Builds the dashboard page as a set of tabs, fills its lists on demand and turns button clicks
 * into commands, forms or registered openers. A tab's build method creates its widgets and column
 * list; when a list tab is selected, tabChanged runs a fill method that opens a dataset with SQL,
 * and showGrid then arranges the columns. The counters are worked out in the data module and only
 * displayed here. The door card handlers find a house by its card and pass it on through the
 * shared state in dm_. The grids read datasets they do not own, so they must be destroyed first.
 */
#include "lodgedesk/shell/umain_tp.h"

#include "platform/ui/click_label.h"

#include "common/shell/office_tab.h"

#include <QAbstractTableModel>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>

#include "cs_library/csAllClass.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/checkin_slip.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/doorcard.h"
#include "common/engine/form_codes.h"
#include "common/engine/startup.h"
#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/table_model.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/refill.h"
#include "platform/ui/grid_fit.h"
#include "platform/ui/wrapped_footer.h"

namespace {

using ui::ClickLabel;

// The arrears list with three columns looked up from the current tenancies by house id.
class LookupModel : public QAbstractTableModel {
 public:
  // Both pointers are borrowed: the source model and the lookup dataset must live at least as long
  // as this model.
  LookupModel(db::TableModel* source, db::Query* lookup, QObject* parent)
      : QAbstractTableModel(parent), source_(source), lookup_(lookup) {
    // Only a reset of the source refreshes the lookup. The lookup dataset therefore has to be open
    // before the source is refreshed, which is the order FillArrears keeps.
    connect(source_, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
  }
  // Names of the appended columns, in the same order as lookupFields in data(). The two lists must
  // stay parallel: "lxr" here is read from "zkhname" there.
  static inline const QStringList kFields{QStringLiteral("lxr"), QStringLiteral("lxdh"), QStringLiteral("jzlx")};

  // Source columns come first and the looked-up ones follow. A column past the end gives an empty
  // name, because value() tolerates an index out of range.
  QString fieldName(int column) const {
    const int own = source_->columnCount();
    if (column < own) return source_->query() ? source_->query()->fieldName(column) : QString();
    return kFields.value(column - own);
  }
  // No header change is signalled here, so showGrid sets the captions before it refreshes the
  // source.
  void setCaption(const QString& field, const QString& caption) { captions_[field] = caption; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : source_->rowCount();
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : source_->columnCount() + int(kFields.size());
  }
  // Rows map one to one onto the source; just the columns are extended, and their values are
  // looked up at the time of drawing.
  QVariant data(const QModelIndex& index, int role) const override {
    const int own = source_->columnCount();
    if (index.column() < own) return source_->data(source_->index(index.row(), index.column()), role);
    // The looked-up columns answer with text alone; alignment, colours and the like fall back to
    // the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // ArrearsSql returns the house id under the name kh_id, and that is matched as text with fw_id
    // of the tenancies.
    const int key = source_->query() ? source_->query()->fieldIndex(QStringLiteral("kh_id")) : -1;
    if (key < 0) return {};
    // A house without a tenancy in the lookup gets row -1, which leaves its three cells empty.
    const auto row = rows_.value(source_->query()->valueAt(index.row(), key).toString(), -1);
    if (row < 0) return {};
    static const char* const lookupFields[] = {"zkhname", "lxdh", "jzlx"};
    // With the six columns of ArrearsSql, column 7 gives index 7 - 6 = 1, so "lxdh" is read.
    const int column = lookup_->fieldIndex(QLatin1String(lookupFields[index.column() - own]));
    return column < 0 ? QVariant() : lookup_->valueAt(row, column);
  }
  // A field without a caption shows its raw field name.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString field = fieldName(section);
      return captions_.value(field, field);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
  }

 private:
  // Indexes the tenancies by house id so that data() need not search them for each cell. When a
  // house id occurs twice, the later row replaces the earlier one.
  void rebuild() {
    beginResetModel();
    rows_.clear();
    // A closed lookup dataset, or one without fw_id, leaves the index empty; the source rows still
    // show, with blank looked-up cells.
    const int key = lookup_->isOpen() ? lookup_->fieldIndex(QStringLiteral("fw_id")) : -1;
    if (key >= 0)
      for (int r = 0; r < lookup_->recordCount(); ++r) rows_.insert(lookup_->valueAt(r, key).toString(), r);
    endResetModel();
  }
  db::TableModel* source_;
  db::Query* lookup_;
  // House id to row number in lookup_. The numbers hold only as long as that dataset keeps its
  // rows and their order.
  QHash<QString, int> rows_;
  QHash<QString, QString> captions_;
};

// One column drawn in the page's highlight: aqua background, blue text.
class HighlightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The base call fills the option from the model first; run after the overrides, it could replace
  // them.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = QColor(0x00, 0xFF, 0xFF);
    option->palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0xFF));
    // Keeps the text blue in a selected row too, where the style draws with the highlighted text
    // colour.
    option->palette.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0xFF));
  }
};

QString quoted(const QString& text) { return db::quote(text); }

// Jet's yyyymm and yyyymmdd text of a date column, as the lists compare them.
QString month6(const QString& c) {
  // The zero in front of months below 10 keeps the text at six characters: 5 March 2024 gives
  // '2024' + '03' = '202403'. The column name goes into the SQL as it stands, so pass a fixed
  // identifier.
  return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))").arg(c);
}
QString day8(const QString& c) {
  // Adds the day in two digits, so 5 March 2024 becomes '20240305'. With a fixed width, comparing
  // the texts gives the same order as comparing the dates.
  return month6(c) + QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(c);
}

const QString kHouseList = QStringLiteral("select * from baseinfo where flag=4 order by bm_id");

}  // namespace

namespace {

// A page that scrolls when the window is smaller than the page needs, so that a small screen
// still reaches every control.
QWidget* scrollable(QWidget* page) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  // Lets the page grow with the tab; scroll bars appear once the page's minimum size no longer
  // fits.
  area->setWidgetResizable(true);
  // The area takes ownership of the page, and the tab widget later takes ownership of the area.
  area->setWidget(page);
  return area;
}

}  // namespace

// Keeps references to the data module and the form controller, so both must outlive the page.
TfrmMain_tp::TfrmMain_tp(TDM& dm, Tclass_ctr_form& ctr, QWidget* parent)
    : QWidget(parent), dm_(dm), ctr_(ctr) {
  setObjectName(QStringLiteral("frmMain_tp"));
  setWindowTitle(QStringLiteral("主页"));
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(pages_);

  // The order of these calls gives the tab indexes, which must agree with the Tab constants used
  // by SelectTab, tabChanged and setTabVisible. Insert a page here and those constants have to
  // move with it.
  pages_->addTab(scrollable(buildFlowTab()), QStringLiteral("业务流程"));
  pages_->addTab(scrollable(buildOfficeTab()), QStringLiteral("办公管理"));
  pages_->addTab(scrollable(buildVacantTab()), QStringLiteral("空房查看"));
  pages_->addTab(scrollable(buildInOutTab()), QStringLiteral("入住退房"));
  pages_->addTab(scrollable(buildArrearsTab()), QStringLiteral("欠费报警"));
  // Starts as an empty holder; its content arrives later through SetRentDueWidget.
  rentDue_ = new QWidget;
  rentDue_->setObjectName(QStringLiteral("tabRentDue"));
  pages_->addTab(scrollable(rentDue_), QStringLiteral("收租提醒"));
  pages_->addTab(scrollable(buildExpiryTab()), QStringLiteral("合同到期"));
  pages_->addTab(scrollable(buildCardTab()), QStringLiteral("刷卡管理"));
  // Hidden until showEvent has read the card mode. Hiding a tab, unlike removing it, leaves the
  // other indexes unchanged.
  pages_->setTabVisible(TabCard, false);
  // Connected after the pages are added, so the index change caused by the first addTab is not
  // handled.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });

  clockTimer_ = new QTimer(this);
  connect(clockTimer_, &QTimer::timeout, this, [this] { updateClock(); });
  clockTimer_->start(1000);
  // Fills the clock at once; the timer's first tick comes a second later.
  updateClock();
  ShowCounters();
  ApplyLoginCommands();
  // What a command did shows in the counters and the summary once the home page is back.
  ui::refillOnActivation(this, [this] { return ctr_.CommandsRun(); }, [this] { RefreshCounters(); });
}

// Members are destroyed before the QWidget base deletes its children. Without the explicit delete
// the views would still exist after datasets that are members of this page.
TfrmMain_tp::~TfrmMain_tp() {
  // The grids read the page's datasets to their end: they go first.
  delete pages_;
}

// Makes a named button and leaves the click to the caller. The object name is the key by which
// ApplyLoginCommands finds the button, so renaming one means changing that table as well.
QPushButton* TfrmMain_tp::button(const QString& caption, const char* name) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumHeight(30);
  return b;
}

QPushButton* TfrmMain_tp::actionButton(const QString& caption, const QString& action) {
  auto* b = new QPushButton(caption);
  // Dropping the four characters "act_" turns "act_sf_cb" into "btn_sf_cb", the name
  // ApplyLoginCommands looks for. Action names passed here need that prefix.
  b->setObjectName(QStringLiteral("btn_") + action.mid(4));
  b->setMinimumHeight(30);
  // The action name is captured by value because the parameter is gone by the time of the click.
  connect(b, &QPushButton::clicked, this, [this, action] { ctr_.Dispatch(action); });
  return b;
}

// Registering the same function name again replaces the former opener. The name must match,
// character for character, the text a button passes to notAvailable.
void TfrmMain_tp::SetOpener(const QString& function, std::function<void()> open) {
  openers_[function] = std::move(open);
}

// In spite of its name this is the normal way to a registered function: the opener runs if there
// is one, and the message appears only without it. An empty std::function counts as none.
void TfrmMain_tp::notAvailable(const QString& function) {
  if (auto it = openers_.find(function); it != openers_.end() && it->second) {
    it->second();
    return;
  }
  ShowNotAvailable(function);
}

// Lays the steps out on a grid: description in column 0, arrow in 1, button in 2, second
// description in 3, second button in 4 and the upright receipt label in 5.
QWidget* TfrmMain_tp::buildFlowTab() {
  auto* tab = new QWidget;
  auto* outer = new QHBoxLayout(tab);

  // The business flow: text, arrow, button, from the first booking to the check-out.
  auto* flowBox = new QGroupBox(QStringLiteral("业务流程"));
  auto* flow = new QGridLayout(flowBox);
  flow->setHorizontalSpacing(8);
  auto text = [](const QString& t) {
    auto* l = new QLabel(t);
    l->setStyleSheet(QStringLiteral("color:#1f4e9a"));
    return l;
  };
  auto arrow = [] { return new QLabel(QStringLiteral("→")); };
  // Counts the grid rows as the steps are added. The receipt label is placed relative to it, so a
  // step added near there changes what the label spans.
  int row = 0;
  flow->addWidget(text(QStringLiteral("有人租房，在这里")), row, 0);
  flow->addWidget(arrow(), row, 1);
  flow->addWidget(actionButton(QStringLiteral("订房登记"), QStringLiteral("act_df")), row, 2);
  flow->addWidget(actionButton(QStringLiteral("信息综合查询"), QStringLiteral("act_client_fh")), row, 4);
  ++row;
  flow->addWidget(text(QStringLiteral("客户创建到")), row, 0);
  flow->addWidget(arrow(), row, 1);
  flow->addWidget(actionButton(QStringLiteral("客户资料"), QStringLiteral("act_client_lr")), row, 2);
  flow->addWidget(text(QStringLiteral("楼栋创建到")), row, 3);
  flow->addWidget(actionButton(QStringLiteral("房屋楼栋"), QStringLiteral("act_base_add")), row, 4);
  ++row;
  flow->addWidget(text(QStringLiteral("入住登记并打印单据")), row, 0);
  flow->addWidget(arrow(), row, 1);
  flow->addWidget(actionButton(QStringLiteral("房屋信息"), QStringLiteral("act_client_fw")), row, 2);
  auto* checkinCharge = button(QStringLiteral("入住财务收费"), "btnCheckinCharge");
  // Opens its form directly instead of dispatching an action, hence button() with a name of its
  // own and not actionButton().
  connect(checkinCharge, &QPushButton::clicked, this,
          [this] { ctr_.OpenForm(formcode::kCheckinCharges, QStringLiteral("入住财务收费")); });
  flow->addWidget(checkinCharge, row, 4);
  ++row;
  flow->addWidget(text(QStringLiteral("入住后，到下个月要\n计算租金及水电费了")), row, 0);
  flow->addWidget(arrow(), row, 1);
  flow->addWidget(actionButton(QStringLiteral("每月抄表"), QStringLiteral("act_sf_cb")), row, 2);
  flow->addWidget(text(QStringLiteral("打印通知单")), row, 3);
  ++row;
  auto* sharedText = text(QStringLiteral("存在分摊水电，则抄表后进行分摊费用合并"));
  // Named so that ApplyLoginCommands can show or hide the text together with the two shared-meter
  // buttons.
  sharedText->setObjectName(QStringLiteral("lblShared"));
  flow->addWidget(sharedText, row, 0, 1, 2);
  auto* water = button(QStringLiteral("分摊水表"), "btnShareWater");
  auto* power = button(QStringLiteral("分摊电表"), "btnSharePower");
  connect(water, &QPushButton::clicked, this,
          [this] { ctr_.OpenForm(formcode::kSharedWaterMeters, QStringLiteral("分摊水表对应房号设置")); });
  connect(power, &QPushButton::clicked, this,
          [this] { ctr_.OpenForm(formcode::kSharedPowerMeters, QStringLiteral("分摊电表对应房号设置")); });
  flow->addWidget(water, row, 2);
  flow->addWidget(power, row, 4);
  ++row;
  flow->addWidget(text(QStringLiteral("收到住户的房费了\n到租户交钱点收费")), row, 0);
  flow->addWidget(arrow(), row, 1);
  flow->addWidget(actionButton(QStringLiteral("租户交钱"), QStringLiteral("act_sf")), row, 2);
  // Splitting on an empty separator yields the single characters plus an empty string at each end,
  // which SkipEmptyParts drops. Joined with line breaks, the five characters stand one below the
  // other as upright text.
  auto* receipt = text(QString(QStringLiteral("打印收费单")).split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
  receipt->setObjectName(QStringLiteral("lblPrintReceipt"));
  // At this point row is 5, so the label starts in row 3, beside the meter reading, and spans four
  // rows down to row 6.
  flow->addWidget(receipt, row - 2, 5, 4, 1);
  ++row;
  flow->addWidget(text(QStringLiteral("如不退房，则继续每月抄表")), row, 0, 1, 3);
  ++row;
  flow->addWidget(text(QStringLiteral("如果退房，进入房屋信息功能点退房处理")), row, 0, 1, 3);
  ++row;
  flow->addWidget(text(QStringLiteral("非每月抄表、租户交钱、入住、退房外的其他中途发生的收费情况")), row, 0, 1, 3);
  auto* extra = button(QStringLiteral("中途补交费用"), "btnExtraFees");
  connect(extra, &QPushButton::clicked, this, [] {
    GetCtrForm()->OpenForm(formcode::kExtraFeeRecords, QStringLiteral("中途补交费用"));
  });
  flow->addWidget(extra, row, 4);
  ++row;

  // Further commands under the flow.
  auto* others = new QGridLayout;
  // These buttons sit in a grid of their own, so their widths do not disturb the columns of the
  // flow above.
  others->addWidget(actionButton(QStringLiteral("其他收入"), QStringLiteral("act_other_sbpc")), 0, 0);
  others->addWidget(actionButton(QStringLiteral("其他支出"), QStringLiteral("act_other_wh")), 0, 1);
  others->addWidget(actionButton(QStringLiteral("客户事件"), QStringLiteral("act_other_khsj")), 0, 2);
  auto* force = button(QStringLiteral("房屋信息强行变更"), "btnForceChange");
  // The texts given to notAvailable here are lookup keys for SetOpener as well as wording for the
  // message, so changing one disconnects its opener.
  connect(force, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("房屋信息强行变更")); });
  auto* sms = button(QStringLiteral("短信平台"), "btnSms");
  connect(sms, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("短信平台")); });
  auto* clear = button(QStringLiteral("数据清零"), "btnClearData");
  connect(clear, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("数据清零")); });
  others->addWidget(force, 1, 0);
  others->addWidget(sms, 1, 1);
  others->addWidget(clear, 1, 2);
  auto* quickImport = button(QStringLiteral("快速创建资料"), "btnQuickImport");
  connect(quickImport, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("快速创建资料")); });
  others->addWidget(quickImport, 2, 0);
  flow->addLayout(others, row, 0, 1, 6);
  // The empty row below and the empty column to the right take up the spare space, which keeps the
  // steps packed together at the top left.
  flow->setRowStretch(row + 1, 1);
  flow->setColumnStretch(6, 1);
  outer->addWidget(flowBox, 3);

  // Alarms, summary, clock and calendar.
  auto* side = new QVBoxLayout;
  auto* alarms = new QGroupBox(QStringLiteral("提醒"));
  auto* alarmLayout = new QGridLayout(alarms);
  // Makes a clickable counter. The click goes through SelectTab and so reloads the list even if
  // its tab is already in front.
  auto counter = [this](const QString& text, int tab, const char* name) {
    auto* l = new ClickLabel(text, [this, tab] { SelectTab(tab); });
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold"));
    return l;
  };
  // The texts are starting captions; ShowCounters replaces them whole once the figures exist.
  overdue_ = counter(QStringLiteral("欠费报警："), TabArrears, "Label9");
  expiring_ = counter(QStringLiteral("合同到期："), TabExpiry, "Label10");
  vacant_ = counter(QStringLiteral("空房数："), TabVacant, "Label12");
  reminders_ = counter(QStringLiteral("收租提醒："), TabRentDue, "Label8");
  alarmLayout->addWidget(overdue_, 0, 0);
  alarmLayout->addWidget(expiring_, 0, 1);
  alarmLayout->addWidget(vacant_, 1, 0);
  alarmLayout->addWidget(reminders_, 1, 1);
  side->addWidget(alarms);

  auto* summary = new QGroupBox(QStringLiteral("每天小结"));
  auto* summaryLayout = new QVBoxLayout(summary);
  memo_ = new QPlainTextEdit;
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setMinimumHeight(120);
  summaryLayout->addWidget(memo_);
  side->addWidget(summary);

  clock_ = new QLabel;
  clock_->setObjectName(QStringLiteral("lblClock"));
  clock_->setAlignment(Qt::AlignCenter);
  clock_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold"));
  side->addWidget(clock_);
  calendar_ = new QCalendarWidget;
  calendar_->setObjectName(QStringLiteral("ChnCalendar"));
  calendar_->setGridVisible(true);
  side->addWidget(calendar_);

  auto* bottom = new QHBoxLayout;
  auto* errors = new ClickLabel(QStringLiteral("★系统错误智能识别【建议经常点击查看】★"),
                                [this] { notAvailable(QStringLiteral("系统错误智能识别")); });
  errors->setObjectName(QStringLiteral("lblErrors"));
  errors->setStyleSheet(QStringLiteral("color:#c00000"));
  auto* help = new ClickLabel(QStringLiteral("？帮助"), [] { ShowHelp(0); });
  help->setObjectName(QStringLiteral("imgHelp"));
  help->setToolTip(QStringLiteral("点击这里,查看帮助"));
  help->setStyleSheet(QStringLiteral("color:#1f4e9a;font-weight:bold;border:1px solid #1f4e9a;padding:2px"));
  bottom->addWidget(errors);
  bottom->addStretch();
  bottom->addWidget(help);
  side->addLayout(bottom);
  side->addStretch();
  outer->addLayout(side, 2);
  return tab;
}

QWidget* TfrmMain_tp::buildOfficeTab() {
  // Hands over actionButton as a factory, so the office buttons get the same naming and
  // dispatching as those of the flow tab.
  return BuildOfficeTab([this](const QString& caption, const QString& action) { return actionButton(caption, action); });
}

// Creates view, model and footer and stores them in the grid. The caller then sets the column
// list, which is not used before the first showGrid.
QWidget* TfrmMain_tp::gridPanel(Grid& grid, db::Query& query, const QString& name) {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  grid.view = new QTableView;
  grid.view->setObjectName(name);
  grid.view->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.view->setSelectionMode(QAbstractItemView::SingleSelection);
  grid.view->setAlternatingRowColors(true);
  grid.view->verticalHeader()->setDefaultSectionSize(24);
  // The model belongs to the view and is deleted with it, while the query is borrowed and must
  // outlive both.
  grid.model = new db::TableModel(&query, grid.view);
  grid.view->setModel(grid.model);
  grid.footer = new QLabel;
  // The footer takes its name from the grid, for example "gridKf" gives "gridKfFooter".
  grid.footer->setObjectName(name + QStringLiteral("Footer"));
  layout->addWidget(grid.view);
  layout->addWidget(grid.footer);
  return panel;
}

QWidget* TfrmMain_tp::buildVacantTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(gridPanel(kf_, cdsKf, QStringLiteral("gridKf")));
  // The order here is the order on screen. Captions of the fee and deposit fields are defaults
  // that applyFeeCaptions replaces with names from the settings.
  kf_.columns = {{"expand7", "楼栋号"}, {"code", "房号"}, {"expand8", "房屋类型"}, {"expand1", "面积"},
                 {"expand2", "租金单价"}, {"expand5", "每月租金"}, {"yj1", "押金1"}, {"yj2", "押金2"},
                 {"yj3", "押金3"}, {"yj4", "押金4"}, {"expand13", "电视费"}, {"expand14", "其他费"},
                 {"field1", "费用1"}, {"field2", "费用2"}, {"field3", "费用3"}, {"field4", "费用4"},
                 {"field5", "费用5"}, {"field6", "费用6"}, {"expand20", "设备及其他详细说明"}};
  return tab;
}

QWidget* TfrmMain_tp::buildInOutTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  // Builds one date range with its query button. The two editors are passed as references to the
  // member pointers, so the lambda itself sets rzFrom_, rzTo_, tfFrom_ and tfTo_.
  auto range = [this](const QString& title, QDateEdit*& from, QDateEdit*& to, const QString& caption,
                      const char* name, void (TfrmMain_tp::*query)()) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    from = new QDateEdit;
    to = new QDateEdit;
    for (QDateEdit* e : {from, to}) {
      e->setCalendarPopup(true);
      e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The editors are named after the button: "btnRz" gives "btnRzFrom" and "btnRzTo".
    from->setObjectName(QString::fromLatin1(name) + QStringLiteral("From"));
    to->setObjectName(QString::fromLatin1(name) + QStringLiteral("To"));
    auto* b = button(caption, name);
    // Captures the pointer to the query method by value; from and to are left out, since the query
    // methods read the dates from the members.
    connect(b, &QPushButton::clicked, this, [this, query] { (this->*query)(); });
    row->addWidget(new QLabel(QStringLiteral("从")));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("到")));
    row->addWidget(to);
    row->addWidget(b);
    row->addStretch();
    return box;
  };
  layout->addWidget(range(QStringLiteral("入住查询条件"), rzFrom_, rzTo_, QStringLiteral("入住查询显示"), "btnRz",
                          &TfrmMain_tp::QueryCheckins));
  layout->addWidget(gridPanel(rz_, cdsRz, QStringLiteral("gridRz")), 1);
  layout->addWidget(range(QStringLiteral("退房查询条件"), tfFrom_, tfTo_, QStringLiteral("退房查询显示"), "btnTf",
                          &TfrmMain_tp::QueryCheckouts));
  layout->addWidget(gridPanel(tf_, cdsTf, QStringLiteral("gridTf")), 1);
  // These fields come from a select * on client_into. A name the result does not contain is
  // skipped by showGrid, without a gap.
  rz_.columns = {{"fw_code", "房号"},      {"fwcode", "内部编码"},     {"zkhname", "主要客户"},
                 {"lxdh", "联系电话"},     {"fwzj", "每月租金"},       {"yskye", "结余"},
                 {"jzlx", "收费类型"},     {"jfdate", "结算时间"},     {"startdate", "合同开始日期"},
                 {"zjyxq_zx", "租金有效期"}, {"enddate", "合同结束日期"}, {"kdrq", "财务收费日期"},
                 {"ysje", "应收金额"},     {"hj", "财务实收金额"},     {"sbyj", "收取押金"},
                 {"yjfy", "收取租金"},     {"ls", "冷水"},             {"df", "电"},
                 {"rzds", "电视费"},       {"rzqt", "其他费"},         {"field1", "费用1"},
                 {"field2", "费用2"},      {"memo", "详细说明"}};
  // Here "yj" is a single field with a fixed caption; it does not match the names yj1 to yj4 that
  // applyFeeCaptions renames.
  tf_.columns = {{"fw_code", "房号"}, {"lxr", "联系人"},       {"jzlx", "收费类型"}, {"fwzj", "每月租金"},
                 {"yskye", "上次结余"}, {"tfje", "财务退还金额"}, {"tfdate", "退房日期"}, {"yj", "应退押金"},
                 {"thfz", "应收租金"}, {"lsfy", "冷水费"},     {"ydfy", "电费"},     {"dsf", "电视费"},
                 {"swf", "其他费"},    {"field1", "费用1"},    {"field2", "费用2"}};
  return tab;
}

QWidget* TfrmMain_tp::buildArrearsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* buttons = new QHBoxLayout;
  auto* events = actionButton(QStringLiteral("客户事件"), QStringLiteral("act_other_khsj"));
  // actionButton gave it the same name as the button on the flow tab, and findChild returns a
  // single match. With its own name the operator's rights reach both buttons.
  events->setObjectName(QStringLiteral("btnArrearsEvents"));
  auto* pay = button(QStringLiteral("切换到租户交钱功能"), "btnToPayment");
  connect(pay, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("租户交钱")); });
  auto* exportButton = button(QStringLiteral("导出"), "btnArrearsExport");
  // The export right is read at the moment of the click, so the button needs no rebuilding when
  // the right changes.
  connect(exportButton, &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(qzbj_.view, dm_.state.RightExport); });
  auto* detail = button(QStringLiteral("查看详细情况"), "btnArrearsDetail");
  connect(detail, &QPushButton::clicked, this, [this] { notAvailable(QStringLiteral("查看详细情况")); });
  auto* validity = button(QStringLiteral("修改租金有效期"), "btnArrearsValidity");
  connect(validity, &QPushButton::clicked, this, [this] {
    // The right is checked in the handler, since this button has no entry in the table of
    // ApplyLoginCommands.
    if (!dm_.state.RightForceHouseChange) {
      ui::info(QStringLiteral("你没有房屋信息强行变更权力，不能进行操作！"));
      return;
    }
    notAvailable(QStringLiteral("修改租金有效期"));
  });
  for (QPushButton* b : {pay, exportButton, detail, validity}) buttons->addWidget(b);
  buttons->addStretch();
  auto* eventRow = new QHBoxLayout;
  // The events dataset belongs to the data module, so its contents are shared with whatever else
  // uses dm_.
  eventRow->addWidget(gridPanel(khsj_, dm_.cdsKhsj, QStringLiteral("gridKhsj")), 1);
  eventRow->addWidget(events, 0, Qt::AlignTop);
  khsj_.columns = {{"code", "事件标题"}, {"expand9", "登记日期"}, {"expand20", "详细说明"}};
  layout->addLayout(eventRow, 1);
  layout->addLayout(buttons);
  layout->addWidget(gridPanel(qzbj_, cdsQzbj, QStringLiteral("gridQzbj")), 2);
  // Needs the model made by gridPanel just above, as it wraps that model.
  auto* lookup = new LookupModel(qzbj_.model, &cdsStat1, qzbj_.view);
  // The view now shows the wrapper while qzbj_.model still points to the wrapped model. showGrid
  // relies on this: it refreshes the inner model and reads the columns from the outer one.
  qzbj_.view->setModel(lookup);
  // The highlighted field must also be in the column list and spelled the same, because showGrid
  // compares the two with case.
  qzbj_.highlight = QStringLiteral("jzlx");
  qzbj_.columns = {{"glc", "楼栋号"}, {"fw_code", "房号"},     {"zjyxq", "租金有效期"}, {"lxr", "联系人"},
                   {"lxdh", "联系电话"}, {"jzlx", "收费类型"}, {"ts", "欠费天数"}};
  return tab;
}

QWidget* TfrmMain_tp::buildExpiryTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* buttons = new QHBoxLayout;
  auto* change = button(QStringLiteral("修改合同结算日期"), "btnExpiryChange");
  connect(change, &QPushButton::clicked, this, [this] {
    if (!dm_.state.RightEditContract) {
      ui::info(QStringLiteral("你没有错误纠正权力，不能进行操作！"));
      return;
    }
    // Takes the house of the dataset's current row; with a closed or empty list the search text
    // stays empty.
    const QString house = cdsDq.isOpen() && !cdsDq.isEmpty() ? cdsDq.asString(QStringLiteral("fw_code")) : QString();
    // The function code is set before the form opens and put back to 68, the home form's code,
    // after the call returns.
    dm_.state.CurrentFunctionCode = 26;
    // The callback holds house by reference, so it has to run before OpenForm returns. A form
    // without an "edtCheck" field simply opens without a search text.
    ctr_.OpenForm(26, QString(), [&house](QDialog* form) {
      if (auto* search = form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))) search->setText(house);
    });
    dm_.state.CurrentFunctionCode = 68;
  });
  auto* exportButton = button(QStringLiteral("导出"), "btnExpiryExport");
  connect(exportButton, &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(dq_.view, dm_.state.RightExport); });
  buttons->addWidget(change);
  buttons->addWidget(exportButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(gridPanel(dq_, cdsDq, QStringLiteral("gridDq")), 1);
  dq_.highlight = QStringLiteral("startdate");
  dq_.columns = {{"glc", "楼栋号"},       {"fw_code", "房号"},   {"zkhname", "客户名称"}, {"lxdh", "联系电话"},
                 {"zpq", "租赁期(月)"},   {"sbyj", "押金"},      {"fwzj", "房屋租金"},    {"jfdate", "结算时间"},
                 {"enddate", "结束居住日期"}, {"cy", "到期天差"}, {"startdate", "开始居住日期"}};
  return tab;
}

QWidget* TfrmMain_tp::buildCardTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  // Each entry joins caption, object name and handler; a further card command needs just one more
  // entry.
  const std::tuple<const char*, const char*, void (TfrmMain_tp::*)()> commands[] = {
      {"入住登记", "btnCardCheckin", &TfrmMain_tp::CardCheckin},
      {"租户交钱", "btnCardPay", &TfrmMain_tp::CardPay},
      {"中途补交", "btnCardExtra", &TfrmMain_tp::CardExtraFees},
      {"退房处理", "btnCardCheckout", &TfrmMain_tp::CardCheckout}};
  for (const auto& [caption, name, handler] : commands) {
    // The captions are narrow literals with Chinese text and need the UTF-8 conversion; the object
    // names are plain ASCII.
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(140, 60);
    // Copies the handler into the lambda under a new name, because a structured binding cannot be
    // captured directly before C++20.
    connect(b, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
    layout->addWidget(b, 0, Qt::AlignTop);
  }
  layout->addStretch();
  return tab;
}

// Places the widget in the empty rent-due page, which takes ownership of it. Null is ignored.
void TfrmMain_tp::SetRentDueWidget(QWidget* content) {
  if (!content) return;
  // The layout is made on the first call and reused afterwards, so a second widget is added below
  // the first and does not replace it.
  auto* layout = rentDue_->layout() ? rentDue_->layout() : new QVBoxLayout(rentDue_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

void TfrmMain_tp::ShowCounters() {
  const HomeCounters& c = dm_.homeCounters;
  // Until the data module has computed the figures, the labels keep the text they have.
  if (!c.computed) return;
  overdue_->setText(c.overdue);
  expiring_->setText(c.contractsEnding);
  reminders_->setText(c.rentReminders);
  vacant_->setText(c.vacantHouses);
  memo_->setPlainText(c.memo.join(QLatin1Char('\n')));
}

void TfrmMain_tp::RefreshCounters() {
  try {
    // The labels are touched only after a successful recount, so a failed or needless one leaves
    // the displayed figures as they were.
    if (!dm_.RefreshHomeCounters()) return;  // nothing they count was written
  } catch (const db::Error&) {
    return;  // another operator holds the file: the figures follow next time
  }
  ShowCounters();
}

// Carries the login's decisions over to the buttons by object name. It can be run again at any
// time, since it sets states and adds nothing.
void TfrmMain_tp::ApplyLoginCommands() {
  const LoginCommands& l = dm_.loginCommands;
  // By object: the flow tab and the arrears tab each have a button "客户事件".
  const std::pair<const char*, const CommandState*> commands[] = {
      {"btnCheckinCharge", &l.checkinCharge}, {"btn_client_lr", &l.clientData},
      {"btn_client_fw", &l.houseInfo},        {"btn_base_add", &l.buildings},
      {"btn_sf_cb", &l.meterReading},         {"btnExtraFees", &l.extraFees},
      {"btn_sf", &l.tenantPays},              {"btn_df", &l.booking},
      {"btn_client_fh", &l.infoQuery},        {"btnForceChange", &l.forceHouseChange},
      {"btnSms", &l.smsPlatform},             {"btn_other_sbpc", &l.otherIncome},
      {"btn_other_wh", &l.otherExpense},      {"btn_other_khsj", &l.clientEvents},
      {"btnArrearsEvents", &l.clientEvents},
  };
  for (const auto& [name, state] : commands) {
    // The search goes down through the scroll areas, so it does not matter which tab holds the
    // button.
    auto* b = findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b) continue;
    // Visibility and enabling are separate optional values; one that is unset leaves that side of
    // the button unchanged.
    if (state->visible) b->setVisible(*state->visible);
    if (state->enabled) b->setEnabled(*state->enabled);
  }
  // Text and buttons for shared meters appear or vanish together. They are searched as QWidget
  // because one is a label and the others are buttons.
  if (l.sharedMetersVisible) {
    for (const char* name : {"btnShareWater", "btnSharePower", "lblShared"})
      if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(*l.sharedMetersVisible);
  }
}

// Settings and rights may have changed while the page was hidden, so each show event applies them
// again before the operator sees the buttons.
void TfrmMain_tp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The setting is text, and any value other than "1" hides the card tab.
  pages_->setTabVisible(TabCard, dm_.settings.CardMode == QLatin1String("1"));
  applyFeeCaptions();
  ShowCounters();
  ApplyLoginCommands();
  // Returning to the flow tab passes through tabChanged, which runs no query for that index.
  if (pages_->currentIndex() != TabFlow) pages_->setCurrentIndex(TabFlow);
  calendar_->setSelectedDate(Clock::today());
  calendar_->showSelectedDate();
}

// Changes the captions in the column lists alone. They reach the headers when showGrid copies them
// into the model, so call this first.
void TfrmMain_tp::applyFeeCaptions() {
  const Settings& s = dm_.settings;
  // The fee and deposit columns carry the names the settings give them.
  auto named = [&s](const QString& field) -> QString {
    // The same fee has a different field name in each grid: expand13 for vacant houses, rzds for
    // check-ins and dsf for check-outs.
    if (field == QLatin1String("expand13") || field == QLatin1String("rzds") || field == QLatin1String("dsf"))
      return s.FeeNameTv;
    if (field == QLatin1String("expand14") || field == QLatin1String("rzqt") || field == QLatin1String("swf"))
      return s.FeeNameOther;
    // Field numbers start at 1 and the array at 0, so "field1" takes CustomFeeNames[0] and
    // "field6" takes CustomFeeNames[5].
    for (int i = 0; i < 6; ++i)
      if (field == QStringLiteral("field%1").arg(i + 1)) return s.CustomFeeNames[i];
    // Deposits follow the same shift: "yj4" takes DepositNames[3].
    for (int i = 0; i < 4; ++i)
      if (field == QStringLiteral("yj%1").arg(i + 1)) return s.DepositNames[i];
    // An empty result means "not a renamed field". A name left empty in the settings has the same
    // effect, and the column keeps its caption.
    return QString();
  };
  for (Grid* g : {&kf_, &rz_, &tf_})
    for (Column& c : g->columns)
      if (const QString name = named(c.field); !name.isEmpty()) c.caption = name;
}

// Adds up the listed check-ins for the footer. It moves the dataset's cursor row by row, because
// asMoney reads the current record.
void TfrmMain_tp::checkinFooters() {
  Money deposit, rent, due, received;
  for (int r = 0; r < cdsRz.recordCount(); ++r) {
    cdsRz.moveTo(r);
    deposit += cdsRz.asMoney(QStringLiteral("sbyj"));
    rent += cdsRz.asMoney(QStringLiteral("yjfy"));
    due += cdsRz.asMoney(QStringLiteral("ysje"));
    received += cdsRz.asMoney(QStringLiteral("hj"));
  }
  // Puts the cursor back on the first record after the walk; an empty dataset has none to go to,
  // and its totals stay zero.
  if (cdsRz.recordCount() > 0) cdsRz.first();
  // The count fills %1 first, then the four amounts are put in by one call, which replaces %2 to
  // %5 together.
  ui::SetWrappedFooter(rz_.footer, QStringLiteral("记录数：%1    收取押金：%2    收取租金：%3    应收金额：%4    财务实收金额：%5")
                                       .arg(cdsRz.recordCount())
                                       .arg(deposit.toText(), rent.toText(), due.toText(), received.toText()));
}

void TfrmMain_tp::updateClock() {
  clock_->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Brings a tab to the front and reloads its list. Qt sends no currentChanged when the index stays
// the same, so in that case tabChanged is called by hand.
void TfrmMain_tp::SelectTab(int index) {
  if (pages_->currentIndex() == index)
    tabChanged(index);
  else
    pages_->setCurrentIndex(index);
}

// List tabs run their query again on each selection, so returning to a tab shows current records.
void TfrmMain_tp::tabChanged(int index) {
  switch (index) {
    case TabVacant: FillVacant(); break;
    case TabInOut: FillInOut(); break;
    case TabArrears: FillArrears(); break;
    case TabExpiry: FillExpiry(); break;
    default: break;  // flow, office and card tabs hold buttons; the rent-due tab fills itself
  }
}

// Runs a query for the page. A database error is shown to the operator and reported as false, on
// which the callers skip showing the grid.
bool TfrmMain_tp::open(const QString& sql, db::Query& query) {
  // The page's datasets get their connection on first use; one that already has a connection keeps
  // it.
  if (!query.connection()) query.setConnection(dm_.connection());
  try {
    GetAllClass().DataType.OpenSQL(sql, query);
    return true;
  } catch (const db::Error& e) {
    ui::plain(e.message());
    return false;
  }
}

// Arranges a grid after its query has been opened: captions, refresh, column order, highlight and
// widths. The result may have more columns than the list, or lack some.
void TfrmMain_tp::showGrid(Grid& grid) {
  // Non-null only for a grid whose view sits on a LookupModel; for the others the view's model and
  // grid.model are the same.
  auto* lookup = dynamic_cast<LookupModel*>(grid.view->model());
  for (const Column& c : grid.columns) {
    grid.model->setCaption(c.field, c.caption);
    if (lookup) lookup->setCaption(c.field, c.caption);
  }
  // The field names and column count are read after this refresh, so that they belong to the new
  // result.
  grid.model->refresh();
  QAbstractItemModel* model = grid.view->model();
  QHeaderView* header = grid.view->horizontalHeader();
  QStringList fields;
  // Collects the field names in model order, so a position in this list is the logical column.
  // Both sides are lower-cased, which makes the match independent of how the database spells them.
  for (int i = 0; i < model->columnCount(); ++i)
    fields << (lookup ? lookup->fieldName(i) : grid.model->query()->fieldName(i)).toLower();
  // Show the listed columns in their order, hide the rest.
  int visual = 0;
  // Hiding them all first also covers columns that were shown for an earlier result.
  for (int i = 0; i < fields.size(); ++i) grid.view->setColumnHidden(i, true);
  for (const Column& c : grid.columns) {
    const int logical = int(fields.indexOf(c.field.toLower()));
    // A listed field that the result lacks is passed over without using up a screen position.
    if (logical < 0) continue;
    grid.view->setColumnHidden(logical, false);
    // Placed columns fill positions from the left, so a later move cannot disturb them. For the
    // arrears, glc and fw_code take 0 and 1, then zjyxq moves from 4 to 2 and pushes fwzj and
    // kh_id one place to the right.
    header->moveSection(header->visualIndex(logical), visual++);
    // Clears a highlight left from an earlier result in which this logical column held another
    // field.
    grid.view->setItemDelegateForColumn(logical, nullptr);
    if (!grid.highlight.isEmpty() && c.field == grid.highlight) {
      // One delegate is made on first need and shared by the grids. The views do not own it; the
      // page does.
      if (!highlight_) highlight_ = new HighlightDelegate(this);
      grid.view->setItemDelegateForColumn(logical, highlight_);
    }
  }
  // Comes last, when visible columns and captions are settled.
  ui::FitColumns(grid.view);
}

// If the query fails, the method leaves before touching grid or footer.
void TfrmMain_tp::FillVacant() {
  QString sql;
  dm_.BuildSql(69, QString(), QString(), true, sql);
  if (!open(sql, cdsKf)) return;
  // Has to precede showGrid, which copies the captions into the model.
  applyFeeCaptions();
  showGrid(kf_);
  kf_.footer->setText(QStringLiteral("空房数：%1").arg(cdsKf.recordCount()));
}

void TfrmMain_tp::FillInOut() {
  const QDate today = Clock::today();
  // The "01" in the format is no date pattern and is copied as it stands: 17 March 2024 becomes
  // "2024-03-01", the first day of the month.
  const QDate first = QDate::fromString(today.toString(QStringLiteral("yyyy-MM-01")), QStringLiteral("yyyy-MM-dd"));
  // Entering the tab resets both ranges to the current month, including dates the operator had
  // chosen before.
  rzFrom_->setDate(first);
  tfFrom_->setDate(first);
  rzTo_->setDate(today);
  tfTo_->setDate(today);
  applyFeeCaptions();
  // The two lists are independent: if one query fails, the other is still shown.
  if (open(CheckinsOfMonthSql(today), cdsRz)) showGrid(rz_);
  if (open(CheckoutsOfMonthSql(today), cdsTf)) showGrid(tf_);
  if (cdsRz.isOpen()) checkinFooters();
  if (cdsTf.isOpen()) tf_.footer->setText(QStringLiteral("记录数：%1").arg(cdsTf.recordCount()));
}

// Runs on the dates as they stand in the editors. A start date after the end date matches nothing
// and gives an empty list. The fee captions are already set, since FillInOut ran when the tab was
// entered.
void TfrmMain_tp::QueryCheckins() {
  if (!open(CheckinsBetweenSql(rzFrom_->date(), rzTo_->date()), cdsRz)) return;
  showGrid(rz_);
  checkinFooters();
}

// Works like QueryCheckins, but the footer has just the record count and no sums.
void TfrmMain_tp::QueryCheckouts() {
  if (!open(CheckoutsBetweenSql(tfFrom_->date(), tfTo_->date()), cdsTf)) return;
  showGrid(tf_);
  tf_.footer->setText(QStringLiteral("记录数：%1").arg(cdsTf.recordCount()));
}

void TfrmMain_tp::FillArrears() {
  try {
    // A failure here affects the events list alone; after the message the arrears are still
    // loaded.
    dm_.ReopenDataset(dm_.cdsKhsj);
    showGrid(khsj_);
  } catch (const db::Error& e) {
    ui::plain(e.message());
  }
  // The house list belongs to the data module and is opened only if nobody has done so yet.
  if (!dm_.cdsFw.isOpen() && !open(kHouseList, dm_.cdsFw)) return;
  // Must be open before showGrid refreshes the arrears, because that refresh makes LookupModel
  // index these tenancies. An already open dataset is used as it is.
  if (!cdsStat1.isOpen() &&
      !open(QStringLiteral("select fw_id,zkhname,jzlx,lxdh from client_into where istrue=true"), cdsStat1))
    return;
  if (!open(ArrearsSql(Clock::today()), cdsQzbj)) return;
  showGrid(qzbj_);
  qzbj_.footer->setText(QStringLiteral("欠费数：%1").arg(cdsQzbj.recordCount()));
}

// The grid and its footer are updated only when the query succeeds, so the count belongs to the
// list on screen.
void TfrmMain_tp::FillExpiry() {
  QString sql;
  dm_.BuildSql(41, QString(), QString(), true, sql);
  if (!open(sql, cdsDq)) return;
  showGrid(dq_);
  dq_.footer->setText(QStringLiteral("记录数：%1").arg(cdsDq.recordCount()));
}

// Lists let houses whose rent validity has passed, the longest overdue first. Validity to 10 March
// seen on 15 March gives ts = 5; validity ending today gives 0 and is left out. The id goes out as
// kh_id because LookupModel looks for that name.
QString TfrmMain_tp::ArrearsSql(const QDate& today) {
  const QString t = quoted(today.toString(QStringLiteral("yyyy-MM-dd")));
  return QStringLiteral("select expand30 as glc,code as fw_code,expand5 as fwzj,id as kh_id,zjyxq, DATEDIFF(\"d\", zjyxq, ") +
         t + QStringLiteral(") as ts from baseinfo where flag=4 and expand10=true  and DATEDIFF(\"d\", zjyxq, ") + t +
         QStringLiteral(")>0 order by zjyxq");
}

// Compares year and month alone, so dates later in the current month than today belong to the list
// as well.
QString TfrmMain_tp::CheckinsOfMonthSql(const QDate& today) {
  return QStringLiteral("select * from client_into where istrue = true and ") + month6(QStringLiteral("startdate")) +
         QStringLiteral("=") + today.toString(QStringLiteral("yyyyMM")) + QStringLiteral(" order by startdate");
}

QString TfrmMain_tp::CheckoutsOfMonthSql(const QDate& today) {
  return QStringLiteral("select * from tf where ") + month6(QStringLiteral("tfdate")) + QStringLiteral("=") +
         today.toString(QStringLiteral("yyyyMM")) + QStringLiteral(" order by tfdate");
}

// Both ends are included. As the comparison uses the eight-digit day text, a time of day in
// startdate plays no part: 31 March at 14:00 is still inside a range that ends on 31 March.
QString TfrmMain_tp::CheckinsBetweenSql(const QDate& from, const QDate& to) {
  const QString d = day8(QStringLiteral("startdate"));
  return QStringLiteral("select * from client_into where istrue = true and ") + d + QStringLiteral(" >=") +
         quoted(from.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" and ") + d + QStringLiteral(" <=") +
         quoted(to.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" order by startdate");
}

// The same day comparison on the table tf, here without the istrue condition.
QString TfrmMain_tp::CheckoutsBetweenSql(const QDate& from, const QDate& to) {
  const QString d = day8(QStringLiteral("tfdate"));
  return QStringLiteral("select * from tf where ") + d + QStringLiteral(" >=") +
         quoted(from.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" and ") + d + QStringLiteral(" <=") +
         quoted(to.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" order by tfdate");
}

// Reads a door card and finds its house by dxze. The record stays in dm_.cdsPublic for the caller,
// so columns must name each field the caller reads; it goes into the SQL unquoted and has to be a
// fixed list. Database errors are left to the caller.
bool TfrmMain_tp::cardHouse(const QString& columns, QString& card) {
  card = ReadDoorCard();
  // An empty card number ends the command without a further message, while an unknown card is
  // reported below.
  if (card.isEmpty()) return false;
  GetAllClass().DataType.OpenSQL(QStringLiteral("select ") + columns +
                                     QStringLiteral(" from baseinfo where flag=4 and dxze=") + quoted(card),
                                 dm_.cdsPublic);
  if (dm_.cdsPublic.isEmpty()) {
    ui::info(QStringLiteral("没有该卡对应的房号！"));
    return false;
  }
  return true;
}

// Checks a house in by card: the house must be free, its data go into the shared state, and the
// slips follow if the form saved a tenancy.
void TfrmMain_tp::CardCheckin() {
  try {
    QString card;
    if (!cardHouse(QStringLiteral("id,code,dxze,expand30,expand10,flag"), card)) return;
    db::Query& h = dm_.cdsPublic;
    if (h.asBool(QStringLiteral("expand10"))) {
      ui::info(h.asString(QStringLiteral("code")) + QStringLiteral("房号已出租,不能再入住!"));
      return;
    }
    // Copied out before the form opens, because h refers to the shared public dataset, which
    // another query may refill.
    dm_.state.CurHouseId = h.asString(QStringLiteral("id"));
    dm_.state.CurHouseInnerCode = h.asString(QStringLiteral("dxze"));
    dm_.state.CurHouseCode = h.asString(QStringLiteral("code"));
    dm_.state.CurHouseBranch = h.asString(QStringLiteral("expand30"));
    // A local copy, so the count and the slips after the form still refer to this house if the
    // shared state has changed meanwhile.
    const QString houseId = dm_.state.CurHouseId;
    const QString current = QStringLiteral("select count(*) from client_into where istrue=true and fw_id=") + houseId;
    // Counted before and after the form: 0 and then 1 means that a tenancy was saved just now,
    // while 1 before and 1 after prints nothing.
    const bool wasLet = dm_.connection()->scalar(current).toLongLong() > 0;
    ctr_.OpenForm(formcode::kCheckin, QStringLiteral("入住登记"));
    // The slips go with a check-in that was saved, not with a window closed unsaved.
    if (!wasLet && dm_.connection()->scalar(current).toLongLong() > 0) {
      // The first call prints with the template yajin.frf, the second with receipt.frf.
      PrintCheckinSlip(houseId, false);
      PrintCheckinSlip(houseId, true);
    }
  } catch (const std::exception&) {
    // The handler runs from a button click, and an exception must not leave it into Qt's event
    // loop.
    ui::info(QStringLiteral("异常错误！"));
  }
}

// Prints one of the two check-in slips. If the slip cannot be loaded, nothing is printed and no
// message is shown.
void TfrmMain_tp::PrintCheckinSlip(const QString& houseId, bool receipt) {
  CheckinSlip slip;
  if (!LoadCheckinSlip(*dm_.connection(), houseId.toLongLong(), receipt, slip)) return;
  report::PrintJob job;
  job.templateName = receipt ? QStringLiteral("receipt.frf") : QStringLiteral("yajin.frf");
  job.memos.insert(QStringLiteral("dxze1"), bill::Capitals(slip.inWords));
  if (receipt) {
    const Settings& s = dm_.settings;
    // The order decides the memo numbers: Memo_f1 is the television fee, Memo_f2 the other fee,
    // and the first custom name lands in Memo_f3. The template's memos must be numbered alike.
    QStringList captions = {s.FeeNameTv, s.FeeNameOther};
    for (const QString& name : s.CustomFeeNames) captions << name;
    for (int i = 0; i < captions.size(); ++i)
      job.memos.insert(QStringLiteral("Memo_f%1").arg(i + 1), captions[i] + QStringLiteral("："));
  }
  report::printDocument(job, slip.rows);
}

// Unlike the other card commands it does not look up the house: the card number is matched
// directly with fwcode of the open charges in cb.
void TfrmMain_tp::CardPay() {
  try {
    const QString card = ReadDoorCard();
    if (card.isEmpty()) return;
    GetAllClass().DataType.OpenSQL(
        QStringLiteral("select * from cb where isover=false and istrue=true and fwcode=") + quoted(card), dm_.cdsCb);
    if (dm_.cdsCb.isEmpty()) {
      ui::info(QStringLiteral("没有要收费的记录!"));
      return;
    }
    // The matching records are in dm_.cdsCb when the opener registered under this name runs.
    notAvailable(QStringLiteral("刷卡收费"));
  } catch (const std::exception&) {
    ui::info(QStringLiteral("异常错误！"));
  }
}

void TfrmMain_tp::CardExtraFees() {
  try {
    // Checked before the card is read, so an operator without the right is turned away without
    // presenting one.
    if (!dm_.state.RightExtraFees) {
      ui::info(QStringLiteral("你没有中途补交费用权力，不能进行操作！"));
      return;
    }
    QString card;
    // Asks for yskye as well, which is needed for the balance passed on below.
    if (!cardHouse(QStringLiteral("id,code,dxze,expand30,expand10,yskye,flag"), card)) return;
    db::Query& h = dm_.cdsPublic;
    // The reverse of the check-in condition: extra fees need a house that is let.
    if (!h.asBool(QStringLiteral("expand10"))) {
      ui::info(h.asString(QStringLiteral("code")) + QStringLiteral("房号还没出租,不能进行中途补交费用处理!"));
      return;
    }
    // The state has to be complete before OpenForm, since the call passes nothing but the form
    // code and the title.
    dm_.state.CurHouseId = h.asString(QStringLiteral("id"));
    dm_.state.CurHouseCode = h.asString(QStringLiteral("code"));
    dm_.state.CurHouseBranch = h.asString(QStringLiteral("expand30"));
    dm_.state.CurHouseBalance = h.asString(QStringLiteral("yskye"));
    GetCtrForm()->OpenForm(formcode::kExtraFeeEntry, QStringLiteral("中途补交费用"));
  } catch (const std::exception&) {
    ui::info(QStringLiteral("异常错误！"));
  }
}

// Takes the same steps as the extra fees, without the balance and without a check of rights here.
void TfrmMain_tp::CardCheckout() {
  try {
    QString card;
    if (!cardHouse(QStringLiteral("id,code,dxze,expand30,expand10,flag"), card)) return;
    db::Query& h = dm_.cdsPublic;
    if (!h.asBool(QStringLiteral("expand10"))) {
      ui::info(h.asString(QStringLiteral("code")) + QStringLiteral("房号还没出租,不能进行退房处理!"));
      return;
    }
    dm_.state.CurHouseId = h.asString(QStringLiteral("id"));
    dm_.state.CurHouseCode = h.asString(QStringLiteral("code"));
    dm_.state.CurHouseBranch = h.asString(QStringLiteral("expand30"));
    // The check-out itself is done by the opener registered under this name, after the house has
    // been put into the shared state.
    notAvailable(QStringLiteral("退房处理"));
  } catch (const std::exception&) {
    ui::info(QStringLiteral("异常错误！"));
  }
}
