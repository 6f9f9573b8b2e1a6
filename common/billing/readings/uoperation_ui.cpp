/*
 * Enters and corrects single meter readings above a list of the open bills, with totals per tenant
 * on a second tab and usage charts at the side. Most methods share bills_: its current record is
 * the bill being worked on, and its browse, insert or edit state decides what a click, a typed
 * room or a changed month may do. A new reading goes from btnAddClick() through the house picker
 * to PrepareReadingRow(), which fills the row, and then to btnSaveClick(). showRow() copies the
 * row into the controls, and the typed values return to the row only on saving, so reloading the
 * controls in between discards them.
 */
#include "common/billing/readings/uoperation_ui.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/bills/uedit_zj_ui.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/houses/ufields_ui.h"
#include "common/houses/usel_fw_ui.h"
#include "common/shell/grid_columns.h"
#include "common/shell/uhelp.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_fit.h"

namespace {

// Ends inside the where clause, so callers can append either further conditions with "and" or the
// sort order.
const QString kOpenBills = QStringLiteral("select * from cb where isover=false and istrue=true");
const char* const kChartTitles[4] = {"表一", "表二", "表三", "表四"};

// The rent-period columns drawn in the highlight colour (light yellow).
class HighlightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class fills the option from the model first; a brush set before that call could be
  // overwritten by it.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = QColor(0xFF, 0xFF, 0x80);
  }
};

// Pads a month for joining to the year: 3 gives "03" and 11 stays "11". showRow() accepts a
// billing month only when it has six characters.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

using GridColumns = std::vector<db::TableModel::Column>;

// Lists the columns of the desk grid. The two utility dates are present only with monthly
// utilities, which makes 25 columns instead of 23, so code that needs a certain column should find
// it by field name rather than by position.
GridColumns DeskGridColumns(const std::array<QString, 4>& names, bool utilitiesMonthly) {
  GridColumns columns = {
      {QStringLiteral("thismonth"), QStringLiteral("抄表月份")},  {QStringLiteral("glc"), QStringLiteral("楼栋号")},
      {QStringLiteral("fw_code"), QStringLiteral("房号")},        {QStringLiteral("fwcode"), QStringLiteral("编码")},
      {QStringLiteral("lxr"), QStringLiteral("客户名称")},        {QStringLiteral("cb_update"), QStringLiteral("收租开始日期")},
      {QStringLiteral("zjyxq"), QStringLiteral("收租结束日期")},  {QStringLiteral("jzlx"), QStringLiteral("收费类型")}};
  if (utilitiesMonthly) {
    columns.push_back({QStringLiteral("up_cbdatetime"), QStringLiteral("水电开始日期")});
    columns.push_back({QStringLiteral("cbdatetime"), QStringLiteral("水电结束日期")});
  }
  columns.push_back({QStringLiteral("zfdate"), QStringLiteral("合同开始日期")});
  columns.push_back({QStringLiteral("fwzj"), QStringLiteral("房屋租金")});
  // The index m picks both the caption and the database columns of a meter, so the names must be
  // in the same order as MeterColumnsOf().
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    columns.push_back({QLatin1String(mc.previous), names[m] + QStringLiteral("前刻度")});
    columns.push_back({QLatin1String(mc.reading), names[m] + QStringLiteral("现刻度")});
    columns.push_back({QLatin1String(mc.cost), names[m] + QStringLiteral("费用")});
  }
  columns.push_back({QStringLiteral("cb_jsr"), QStringLiteral("加锁人")});
  return columns;
}

// lodgehome's bills go by id and office; the grid holds the readings without costs or lock.
GridColumns HomeGridColumns(const std::array<QString, 4>& names) {
  GridColumns columns = {
      {QStringLiteral("thismonth"), QStringLiteral("抄表月份")},   {QStringLiteral("glc"), QStringLiteral("管理处")},
      {QStringLiteral("id"), QStringLiteral("单号")},              {QStringLiteral("fw_code"), QStringLiteral("房号")},
      {QStringLiteral("fwcode"), QStringLiteral("内部编码")},      {QStringLiteral("zfdate"), QStringLiteral("合同开始日期")},
      {QStringLiteral("upthismonth"), QStringLiteral("上次抄表月份")}, {QStringLiteral("jzlx"), QStringLiteral("收费类型")},
      {QStringLiteral("jfdate1"), QStringLiteral("结算时间")},     {QStringLiteral("fwzj"), QStringLiteral("房屋租金")}};
  // Two columns for each of the four meters, after the ten fixed ones: 18 in all.
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    columns.push_back({QLatin1String(mc.previous), names[m] + QStringLiteral("前刻度")});
    columns.push_back({QLatin1String(mc.reading), names[m] + QStringLiteral("现刻度")});
  }
  return columns;
}

}  // namespace

// The dispatcher may be null; both buttons that use it test it first. The controls are built
// before the first list is loaded, because loading already writes to the grid, the count label and
// the entry boxes.
TfrmOperation::TfrmOperation(DataModule& dm, Tclass_ctr_form* dispatcher, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      dispatcher_(dispatcher),
      bills_(std::make_unique<db::Query>(dm.connection())),
      perClient_(std::make_unique<db::Query>(dm.connection())),
      notice_(std::make_unique<db::Query>(dm.connection())) {
  setObjectName(QStringLiteral("frmOperation"));
  setWindowTitle(QStringLiteral("每月抄表"));
  const Settings& settings = dm.appSettings();
  const auto& names = settings.MeterNames;
  home_ = dm.appState().Product == ProductKind::Home;

  // ---- Toolbar ----
  QPushButton* add = bill::NamedButton(this, home_ ? QStringLiteral("单个抄表") : QStringLiteral("新增抄表"), "btnAdd");
  QPushButton* edit = bill::NamedButton(this, QStringLiteral("编辑"), "btnEdit");
  QPushButton* del = bill::NamedButton(this, QStringLiteral("删除"), "btnDel");
  QPushButton* save = bill::NamedButton(this, QStringLiteral("保存"), "btnSave");
  QPushButton* cancel = bill::NamedButton(this, QStringLiteral("取消"), "btnCancel");
  QPushButton* lock = bill::NamedButton(this, QStringLiteral("抄表数据加锁"), "BitBtn3");
  QPushButton* notice = bill::NamedButton(this, QStringLiteral("单个通知单"), "BitBtn1");
  QPushButton* notices = bill::NamedButton(this, QStringLiteral("打印通知单"), "BitBtn21");
  QPushButton* periods = bill::NamedButton(this, QStringLiteral("修改收租时间段"), "BitBtn5");
  QPushButton* batch = bill::NamedButton(this, QStringLiteral("批量抄表"), "btnBatch");
  QPushButton* excel = bill::NamedButton(this, QStringLiteral("导出抄表单"), "btnExcel");
  QPushButton* help = bill::NamedButton(this, QStringLiteral("帮助"), "Image1");
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(4); });
  connect(add, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(edit, &QPushButton::clicked, this, [this] { btnEditClick(); });
  connect(del, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(lock, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(notice, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(notices, &QPushButton::clicked, this, [this] { BitBtn21Click(); });
  connect(periods, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  // The list is read again after the dispatch returns, since a batch can add bills. This happens
  // without a dispatcher too.
  connect(batch, &QPushButton::clicked, this, [this] {
    if (dispatcher_) dispatcher_->Dispatch(QStringLiteral("act_plcb"));
    btnRefreshClick();
  });
  connect(excel, &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); });
  auto* toolbar = new QHBoxLayout;
  for (QPushButton* b : {add, edit, del, save, cancel, lock, notice, notices, periods, batch, excel, help})
    toolbar->addWidget(b);
  toolbar->addStretch();
  // setEditing() enables one of these groups while it disables the other. The help button is in
  // neither and stays usable throughout.
  browseControls_ = {add, edit, del, lock, notice, notices, periods, batch, excel};
  editControls_ = {save, cancel};
  // lodgehome locks no readings, keeps the rent periods as read and reaches the batch from its
  // home page.
  if (home_)
    for (QPushButton* b : {lock, periods, batch}) b->hide();

  // ---- The reading being entered ----
  input_ = new QGroupBox(QStringLiteral("抄表信息"), this);
  input_->setObjectName(QStringLiteral("GroupBox1"));
  auto* in = new QGridLayout(input_);
  houseCode_ = new QLineEdit(input_);
  houseCode_->setObjectName(QStringLiteral("edt_fw_code"));
  houseCode_->setPlaceholderText(QStringLiteral("输入房号回车"));
  // A room typed and left (Enter moves on) is picked as "选" picks it.
  connect(houseCode_, &QLineEdit::editingFinished, this, [this] { houseTyped(); });
  cycle_ = new QLineEdit(input_);
  cycle_->setReadOnly(true);
  contractStart_ = new QLineEdit(input_);
  contractStart_->setReadOnly(true);
  QPushButton* pick = bill::NamedButton(input_, QStringLiteral("选"), "SpeedButton5");
  QPushButton* again = bill::NamedButton(input_, QStringLiteral("重取前刻度"), "SpeedButton1");
  connect(pick, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(again, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  year_ = new QSpinBox(input_);
  year_->setObjectName(QStringLiteral("RzSpinEdit1"));
  year_->setRange(2000, 2099);
  month_ = new QSpinBox(input_);
  month_->setObjectName(QStringLiteral("RzSpinEdit2"));
  month_->setRange(1, 12);
  // Either spin prepares the row anew when its value changes. Code that sets the spins itself has
  // to block their signals first, as showRow() and SpeedButton5Click() do.
  for (QSpinBox* s : {year_, month_})
    connect(s, &QSpinBox::valueChanged, this, [this] { PrepareReadingRow(); });
  in->addWidget(new QLabel(QStringLiteral("房号："), input_), 0, 0);
  in->addWidget(houseCode_, 0, 1);
  in->addWidget(pick, 0, 2);
  in->addWidget(new QLabel(QStringLiteral("收费类型："), input_), 0, 3);
  in->addWidget(cycle_, 0, 4);
  in->addWidget(new QLabel(QStringLiteral("合同开始："), input_), 0, 5);
  in->addWidget(contractStart_, 0, 6);
  in->addWidget(new QLabel(QStringLiteral("抄表年月："), input_), 0, 7);
  auto* ym = new QHBoxLayout;
  ym->addWidget(year_);
  ym->addWidget(month_);
  in->addLayout(ym, 0, 8);
  in->addWidget(again, 0, 9);
  // A binding ties a control to a column of the bill. showRow() loads through these bindings and
  // btnSaveClick() checks and stores through them, so an entry box left unbound would neither show
  // nor save its value.
  fields_.bind(houseCode_, QStringLiteral("fw_code"), bill::RowFields::Kind::Text);
  fields_.bind(cycle_, QStringLiteral("jzlx"), bill::RowFields::Kind::Text);
  fields_.bind(contractStart_, QStringLiteral("zfdate"), bill::RowFields::Kind::Date);
  // Same meter order as MeterNames and MeterColumnsOf(); the loop uses one index for all of them.
  const char* boxNames[4] = {"isrs_box", "isls_box", "isdb_box", "ismq_box"};
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    auto* previous = new QLineEdit(input_);
    previous->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.previous));
    auto* current = new QLineEdit(input_);
    current->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.reading));
    usage_[m] = new QLineEdit(input_);
    usage_[m]->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.usage));
    replaced_[m] = new QCheckBox(QStringLiteral("换表"), input_);
    replaced_[m]->setObjectName(QLatin1String(boxNames[m]));
    usageLabel_[m] = new QLabel(names[m] + QStringLiteral("用量："), input_);
    // Grid row 0 holds the house, cycle and month, so meter 0 stands in row 1 and meter 3 in row
    // 4.
    const int row = 1 + m;
    in->addWidget(new QLabel(names[m] + QStringLiteral("前刻度："), input_), row, 0);
    in->addWidget(previous, row, 1);
    in->addWidget(new QLabel(names[m] + QStringLiteral("现刻度："), input_), row, 3);
    in->addWidget(current, row, 4);
    in->addWidget(replaced_[m], row, 5);
    in->addWidget(usageLabel_[m], row, 6);
    in->addWidget(usage_[m], row, 7);
    using Kind = bill::RowFields::Kind;
    fields_.bind(previous, QLatin1String(mc.previous), Kind::Number, names[m] + QStringLiteral("前刻度"));
    fields_.bind(current, QLatin1String(mc.reading), Kind::Number, names[m] + QStringLiteral("现刻度"));
    fields_.bind(usage_[m], QLatin1String(mc.usage), Kind::Number, names[m] + QStringLiteral("用量"));
    fields_.bind(replaced_[m], QLatin1String(mc.replaced));
    for (QLineEdit* e : {previous, current})
      connect(e, &QLineEdit::editingFinished, this, [e] { bill::CheckNumberEdit(e); });
    // QCheckBox emits toggled for changes made by code as well as by the user, so the usage box
    // also appears when a loaded bill ticks the mark.
    connect(replaced_[m], &QCheckBox::toggled, this, [this, m](bool on) {
      usage_[m]->setVisible(on);
      usageLabel_[m]->setVisible(on);
    });
    // A new check box starts unticked and emits nothing, so the usage controls are hidden here by
    // hand.
    usage_[m]->hide();
    usageLabel_[m]->hide();
  }
  new bill::EnterMovesFocus(this);

  // ---- Tab 1: by house ----
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  auto* byHouse = new QWidget(tabs_);
  auto* find = new QHBoxLayout;
  findCode_ = new QLineEdit(byHouse);
  findCode_->setObjectName(QStringLiteral("edtFindCode"));
  findInner_ = new QLineEdit(byHouse);
  findInner_->setObjectName(QStringLiteral("edtFindInner"));
  QPushButton* query = bill::NamedButton(byHouse, QStringLiteral("查询显示"), "BitBtn2");
  QPushButton* all = bill::NamedButton(byHouse, QStringLiteral("全部数据"), "btnRefresh");
  connect(query, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(all, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  find->addWidget(new QLabel(QStringLiteral("快速定位  房号："), byHouse));
  find->addWidget(findCode_);
  find->addWidget(new QLabel(QStringLiteral("内部编码："), byHouse));
  find->addWidget(findInner_);
  QPushButton* chooseColumns = bill::NamedButton(byHouse, QStringLiteral("自定义显示字段"), "N2");
  connect(chooseColumns, &QPushButton::clicked, this, [this] {
    TfrmFields chooser(dm_, this);
    // The chooser and HideGridColumns() are both given this window's object name, here and at the
    // end of the constructor. The name has to stay the same in all these places for a choice of
    // columns to be found again.
    chooser.FormName = objectName();
    chooser.TargetView = grid_;
    ui::showModal(&chooser);
    gridcolumns::HideGridColumns(objectName(), grid_, *dm_.connection(), dm_.appState().OperatorName);
  });
  find->addWidget(query);
  find->addWidget(all);
  find->addStretch();
  find->addWidget(chooseColumns);

  const std::vector<db::TableModel::Column> columns =
      home_ ? HomeGridColumns(names) : DeskGridColumns(names, settings.UtilitiesMonthly == QStringLiteral("1"));
  // The model holds a plain pointer to the query that bills_ owns, so the query must not be
  // replaced while the grid is in use.
  billModel_ = new db::TableModel(bills_.get(), columns, this);
  grid_ = new QTableView(byHouse);
  grid_->setObjectName(QStringLiteral("cxGrid1"));
  grid_->setModel(billModel_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The rent-period columns are found by field name. HomeGridColumns() has neither of them, so in
  // that grid nothing is highlighted.
  auto* highlight = new HighlightDelegate(grid_);
  for (int col = 0; col < int(columns.size()); ++col)
    if (columns[col].field == QLatin1String("cb_update") || columns[col].field == QLatin1String("zjyxq"))
      grid_->setItemDelegateForColumn(col, highlight);
  // A click moves the query only while it is browsing; a row being inserted or edited stays the
  // current one.
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (bills_->state() == db::Query::State::Browse) bills_->moveTo(i.row());
    CellClick();
  });
  countLabel_ = new QLabel(byHouse);
  countLabel_->setObjectName(QStringLiteral("lblCount"));
  auto* houseLayout = new QVBoxLayout(byHouse);
  houseLayout->addLayout(find);
  houseLayout->addWidget(grid_, 1);
  houseLayout->addWidget(countLabel_);
  tabs_->addTab(byHouse, QStringLiteral("按房号查看"));

  // ---- Tab 2: by client ----
  auto* byClient = new QWidget(tabs_);
  // The field names must match the aliases in the select of loadPerClient().
  clientModel_ = new db::TableModel(perClient_.get(),
                                    {{QStringLiteral("thismonth"), QStringLiteral("抄表月份")},
                                     {QStringLiteral("lxr"), QStringLiteral("客户名称")},
                                     {QStringLiteral("fwzj"), QStringLiteral("租金合计")},
                                     {QStringLiteral("rsyl"), names[0] + QStringLiteral("用量")},
                                     {QStringLiteral("lsyl"), names[1] + QStringLiteral("用量")},
                                     {QStringLiteral("ydl"), names[2] + QStringLiteral("用量")},
                                     {QStringLiteral("mqyl"), names[3] + QStringLiteral("用量")}},
                                    this);
  clientGrid_ = new QTableView(byClient);
  clientGrid_->setObjectName(QStringLiteral("cxGrid2"));
  clientGrid_->setModel(clientModel_);
  clientGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(clientGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    perClient_->moveTo(i.row());
    CellClick();
  });
  QPushButton* clientNotice = bill::NamedButton(byClient, QStringLiteral("客户通知单"), "BitBtn7");
  QPushButton* clientExport = bill::NamedButton(byClient, QStringLiteral("导出数据"), "BitBtn4");
  connect(clientNotice, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
  connect(clientExport, &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(clientGrid_, dm_.appState().RightExport); });
  auto* clientButtons = new QHBoxLayout;
  clientButtons->addWidget(clientNotice);
  clientButtons->addWidget(clientExport);
  clientButtons->addStretch();
  auto* clientLayout = new QVBoxLayout(byClient);
  clientLayout->addLayout(clientButtons);
  clientLayout->addWidget(clientGrid_, 1);
  tabs_->addTab(byClient, QStringLiteral("按客户查看"));
  // lodgehome prints no notice per tenant.
  tabs_->setTabVisible(1, !home_);
  // Connected after both tabs exist, because adding the first tab to an empty QTabWidget already
  // emits currentChanged. Returning to the house tab searches again with the texts in the two find
  // boxes, and the tenant totals are read anew at each visit to their tab.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 0) BitBtn2Click();
    else loadPerClient();
  });

  // ---- Usage charts ----
  auto* chartColumn = new QWidget(this);
  auto* chartLayout = new QVBoxLayout(chartColumn);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  for (int m = 0; m < 4; ++m) {
    // Created without a parent because the QChartView below takes ownership. charts_ only borrows
    // the pointers, which are good as long as the views exist.
    charts_[m] = new QChart;
    charts_[m]->setTitle(QString::fromUtf8(kChartTitles[m]) + QStringLiteral(" ") + names[m] + QStringLiteral("用量"));
    charts_[m]->legend()->hide();
    charts_[m]->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(charts_[m], chartColumn);
    view->setObjectName(QStringLiteral("DBChart%1").arg(m + 1));
    view->setRenderHint(QPainter::Antialiasing);
    // Four views at their least height of 150 take 600 pixels plus the spacing between them.
    view->setMinimumSize(300, 150);
    chartLayout->addWidget(view);
  }

  // The charts run the whole height beside the reading and the lists, so that the window fits a
  // screen of 768 pixels with every chart at its least height.
  auto* work = new QWidget(this);
  auto* workLayout = new QVBoxLayout(work);
  workLayout->setContentsMargins(0, 0, 0, 0);
  workLayout->addWidget(input_);
  workLayout->addWidget(tabs_, 1);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(work);
  splitter->addWidget(chartColumn);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addWidget(splitter, 1);
  resize(1280, 720);

  // The window starts in browsing state, with the entry box disabled. The refresh then lists the
  // open bills and, if there are any, shows the current one in the controls.
  setEditing(false);
  btnRefreshClick();
  gridcolumns::HideGridColumns(objectName(), grid_, *dm_.connection(), dm_.appState().OperatorName);
}

// Members are destroyed before the QDialog base deletes the child widgets, so the queries are gone
// while the grids and models that point at them still exist. Whatever makes a grid read its model
// has to happen in this body.
TfrmOperation::~TfrmOperation() {
  // Hidden while the grids' queries still live: hiding lays the grids out once more.
  hide();
  // A row still being entered is given up with the window and not left pending in the query.
  bill::CancelPendingEdit(*bills_);
  for (QChart* c : charts_) c->removeAllSeries();
}

// Switches the controls and leaves the query's state alone: callers put bills_ into insert or edit
// before passing true, and end that state before passing false. Disabling the tabs during entry
// matters because a tab change or a search would reopen bills_ under the unsaved row.
void TfrmOperation::setEditing(bool editing) {
  for (QWidget* w : browseControls_) w->setEnabled(!editing);
  for (QWidget* w : editControls_) w->setEnabled(editing);
  input_->setEnabled(editing);
  tabs_->setEnabled(!editing);
}

void TfrmOperation::showRow() {
  fields_.load(*bills_);
  // Setting a spin would otherwise emit valueChanged and run PrepareReadingRow(), which itself
  // calls showRow().
  const QSignalBlocker by(year_), bm(month_);
  const QString month = bills_->asString(QStringLiteral("thismonth"));
  // A row being entered shows the month chosen for it; a stored row its billing month.
  const bool entering = bills_->state() == db::Query::State::Insert || bills_->state() == db::Query::State::Edit;
  // A stored bill with thismonth "202403" shows 2024 and 3. While a row is being entered, a filled
  // cb_year wins: with cb_year "2024" and cb_month "4" the spins show April even if thismonth
  // still says "202403". If neither source has a value, the spins keep what they show.
  if (month.size() == 6 && !(entering && !bills_->asString(QStringLiteral("cb_year")).isEmpty())) {
    year_->setValue(month.left(4).toInt());
    month_->setValue(month.mid(4, 2).toInt());
  } else if (!bills_->asString(QStringLiteral("cb_year")).isEmpty()) {
    year_->setValue(bills_->asString(QStringLiteral("cb_year")).toInt());
    month_->setValue(bills_->asString(QStringLiteral("cb_month")).toInt());
  }
}

// Starts a new bill on today's month. The row gets its year and month before showRow(), which
// reads them back into the spins. Clearing prepared_ keeps the readings prepared for an earlier
// bill from being handed to the save of this one.
void TfrmOperation::btnAddClick() {
  // 0 stands for a new reading and 1 for a changed one; btnSaveClick() passes the difference on to
  // the save.
  flag_ = 0;
  prepared_.reset();
  if (!bills_->isOpen()) btnRefreshClick();
  bills_->insert();
  const QDate today = Clock::today();
  bills_->setValue(QStringLiteral("cb_year"), today.toString(QStringLiteral("yyyy")));
  bills_->setValue(QStringLiteral("cb_month"), QString::number(today.month()));
  bills_->setValue(QStringLiteral("cbdatetime"), today);
  showRow();
  setEditing(true);
  // The reading starts with its house: typed or picked with 选.
  houseCode_->setFocus();
}

// QLineEdit emits editingFinished on Enter and again when the focus leaves. After a successful
// pick the text equals the row's fw_code, so the second signal ends at the comparison and the
// house is not picked twice. Text left in the box while no row is being entered is ignored.
void TfrmOperation::houseTyped() {
  const db::Query::State s = bills_->state();
  if (s != db::Query::State::Insert && s != db::Query::State::Edit) return;
  const QString typed = houseCode_->text().trimmed();
  if (typed.isEmpty() || typed == bills_->asString(QStringLiteral("fw_code"))) return;
  SpeedButton5Click(typed);
  // Nothing picked: the box shows the row's house again.
  houseCode_->setText(bills_->asString(QStringLiteral("fw_code")));
}

// Picks a house for the row being entered, from the typed room if there is one and otherwise from
// the picker window. The result comes back through the Cur... fields of AppState, not through a
// return value.
void TfrmOperation::SpeedButton5Click(const QString& typed) {
  AppState& state = dm_.appState();
  state.PickRentedOnly = true;
  // Cleared before the picker runs, so that an empty id afterwards means that nothing was picked.
  // Without this, cancelling would take over the house of an earlier pick.
  state.CurHouseId.clear();
  TfrmSel_fw picker(dm_, this);
  // If PickTyped() settles on a house, the window is not shown; if not, the user chooses in it.
  if (typed.isEmpty() || !picker.PickTyped(typed)) ui::showModal(&picker);
  if (state.CurHouseId.isEmpty()) return;
  bills_->setValue(QStringLiteral("fw_id"), state.CurHouseId.toLongLong());
  bills_->setValue(QStringLiteral("fwcode"), state.CurHouseInnerCode);
  bills_->setValue(QStringLiteral("fw_code"), state.CurHouseCode);
  bills_->setValue(QStringLiteral("glc"), state.CurHouseBranch);
  bills_->setValue(QStringLiteral("zsb"), state.CurHouseWaterMeter);
  bills_->setValue(QStringLiteral("zdb"), state.CurHouseElecMeter);
  {
    // Without monthly utilities the month the house is paid up to; else the month shown. Either
    // moves on to the first month the stay can be read in.
    QString proposed = QString::number(year_->value()) + twoDigits(month_->value());
    // With the spins at 2024 and 3 the proposal is "202403". If utilities are not monthly and the
    // rent is paid up to 2024-05-31, it becomes "202405".
    if (dm_.appSettings().UtilitiesMonthly != QStringLiteral("1") && state.CurHouseRentValidUntil.isValid())
      proposed = state.CurHouseRentValidUntil.date().toString(QStringLiteral("yyyyMM"));
    const QString month = bill::ReadableMonthOf(*dm_.connection(), state.CurHouseId, proposed);
    // Both spins must change before the row is prepared. Going from December 2023 to January 2024
    // with live signals would first prepare December 2024, as the year is set before the month.
    // The call after this block then prepares once, also when the month did not change.
    const QSignalBlocker by(year_), bm(month_);
    year_->setValue(month.left(4).toInt());
    month_->setValue(month.mid(4, 2).toInt());
  }
  PrepareReadingRow();
  if (home_)
    fillHouseCharts();
  else
    fillCharts();
}

// Fills the row for its house and the month in the spins. It runs on each change of month, after a
// house is picked and for the button that fetches the previous readings again. Outside insert and
// edit it does nothing, and without a house it only notes the month.
void TfrmOperation::PrepareReadingRow() {
  const db::Query::State s = bills_->state();
  if (s != db::Query::State::Insert && s != db::Query::State::Edit) return;
  // The row follows the month the spins show, so that showing the row keeps it.
  bills_->setValue(QStringLiteral("cb_year"), QString::number(year_->value()));
  bills_->setValue(QStringLiteral("cb_month"), QString::number(month_->value()));
  const QString houseId = bills_->asString(QStringLiteral("fw_id"));
  if (houseId.isEmpty()) return;
  const QString month = QString::number(year_->value()) + twoDigits(month_->value());
  QString cycle;
  // Looks the payment cycle up among the records of this house marked istrue; the result arrives
  // in the reference argument.
  dm_.PaymentCycleOf(QStringLiteral(" where istrue=true and fw_id=") + houseId, cycle);
  // Without a payment cycle the house is taken off the row, so later changes of month end at the
  // check for an empty house above.
  if (cycle.isEmpty()) {
    bills_->setValue(QStringLiteral("fw_id"), QVariant());
    return showRow();
  }
  QString message;
  // Emptied before the attempt, so a start that fails leaves no readings of an earlier house or
  // month behind. After a successful start the copy is taken at once, while the row still holds
  // the prepared values and nothing the user typed.
  prepared_.reset();
  if (bill::StartMeterReading(*dm_.connection(), bill::BillSettings::of(dm_), *bills_, houseId, month, cycle, &message))
    prepared_ = bill::PreparedReadingsOf(*bills_);
  else
    ui::info(message);
  showRow();
}

// Prepares the same house and month again. The controls are then reloaded from the row, so
// readings typed but not yet saved are replaced.
void TfrmOperation::SpeedButton1Click() { PrepareReadingRow(); }

void TfrmOperation::btnSaveClick() {
  // The check comes before the store, so an entry that fails it does not reach the row.
  if (!fields_.checkEdits()) return;
  fields_.store(*bills_);
  // Receives the row, whether it is new, the month in the spins and the readings as prepared, or
  // null if there are none. The month goes over as plain numbers, "3" and not "03".
  const reading::SaveOutcome o =
      reading::SaveReading(dm_, *bills_, flag_ == 0, QString::number(year_->value()), QString::number(month_->value()),
                           prepared_ ? &*prepared_ : nullptr);
  // The message and the posting are independent: a saved reading can carry a message too. If
  // nothing was posted, the window stays in editing mode with the row still open.
  if (!o.message.isEmpty()) ui::info(o.message);
  if (o.posted) {
    setEditing(false);
    // The refresh reopens the query and loses the position, so the row number is kept and
    // restored. It is a position and not an id, and the list may have become shorter, hence the
    // range check.
    const int row = bills_->recNo();
    btnRefreshClick();
    if (row >= 0 && row < bills_->recordCount()) bills_->moveTo(row);
  }
  for (int m = 0; m < 4; ++m) {
    usage_[m]->hide();
    usageLabel_[m]->hide();
  }
}

void TfrmOperation::btnCancelClick() {
  // The pending row is dropped first, so that the refresh and showRow() below work on stored
  // bills.
  bill::CancelPendingEdit(*bills_);
  setEditing(false);
  for (int m = 0; m < 4; ++m) {
    usage_[m]->hide();
    usageLabel_[m]->hide();
  }
  billModel_->refresh();
  // If bills are listed, the current one overwrites the cancelled values. Otherwise the boxes are
  // cleared by hand. A QSpinBox contains a QLineEdit of its own, which findChildren() also
  // returns; it is skipped so that the year and month do not go blank.
  if (!bills_->isEmpty()) return showRow();
  // Nothing listed to show: the cancelled values go.
  for (QLineEdit* e : input_->findChildren<QLineEdit*>())
    if (!qobject_cast<QSpinBox*>(e->parentWidget())) e->clear();
  for (QCheckBox* b : input_->findChildren<QCheckBox*>()) b->setChecked(false);
}

void TfrmOperation::btnEditClick() {
  flag_ = 1;
  if (!bills_->isOpen() || bills_->isEmpty()) return;
  // An empty text means that the bill may be changed. The lock is tested before edit(), so a
  // locked bill does not enter the edit state.
  const QString locked = home_ ? QString() : bill::ReadingLockMessage(*bills_, dm_.appState().OperatorName);
  if (!locked.isEmpty()) return ui::info(locked);
  bills_->edit();
  showRow();
  setEditing(true);
}

void TfrmOperation::btnDelClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
  if (!bills_->isOpen() || bills_->isEmpty()) return;
  const QString locked = home_ ? QString() : bill::ReadingLockMessage(*bills_, dm_.appState().OperatorName);
  if (!locked.isEmpty()) return ui::info(locked);
  // Asked only after the right, the current row and the lock have been tested, so the user does
  // not confirm a deletion that one of these would stop.
  if (!ui::askDestructive(QStringLiteral("是否要删除该抄表信息"))) return;
  // Only a reading still open and as listed: one paid or corrected meanwhile stays.
  const QString refused = bill::DeleteOpenBill(dm_, *bills_);
  if (!refused.isEmpty()) ui::info(refused);
  // The list is read again after a refusal as well, since a refusal can mean that the bill has
  // changed since it was listed.
  btnRefreshClick();
}

void TfrmOperation::BitBtn3Click() {
  if (!ui::ask(QStringLiteral("确定要进行全部抄表数据的加锁吗?"))) return;
  QString message;
  // On a database error its text takes the place of the result, and the list is reopened so that
  // the grid shows what is stored, however far the locking got. Either way the model is refreshed
  // before the message opens.
  try {
    message = reading::LockAll(dm_, *bills_);
  } catch (const db::Error& e) {
    message = e.message();
    bills_->reopen();
  }
  billModel_->refresh();
  if (!message.isEmpty()) ui::info(message);
}

// Finds open bills whose room and inner code both contain the typed text. The iif turns a null
// code into an empty string: with an empty find box the pattern is '%%', which matches an empty
// string but not null, so bills without a code would otherwise drop out of the list.
void TfrmOperation::BitBtn2Click() {
  bills_->open(kOpenBills + QStringLiteral(" and iif(isnull(fw_code),'',fw_code) like ") +
               db::quote(QLatin1Char('%') + findCode_->text() + QLatin1Char('%')) +
               QStringLiteral(" and iif(isnull(fwcode),'',fwcode) like ") +
               db::quote(QLatin1Char('%') + findInner_->text() + QLatin1Char('%')) + QStringLiteral(" order by bm_id"));
  billModel_->refresh();
  ui::FitColumns(grid_);
  countLabel_->setText(QStringLiteral("记录数：") + QString::number(bills_->recordCount()));
}

// Lists all open bills, whatever the find boxes contain, and does not clear them. An empty list
// leaves the entry controls as they are.
void TfrmOperation::btnRefreshClick() {
  bills_->open(kOpenBills + QStringLiteral(" order by bm_id"));
  billModel_->refresh();
  ui::FitColumns(grid_);
  countLabel_->setText(QStringLiteral("记录数：") + QString::number(bills_->recordCount()));
  if (!bills_->isEmpty()) showRow();
}

// Adds up the open bills of a tenant in a month: two houses with rents of 800 and 1200 in the same
// month give one row with 2000. BitBtn7Click() selects by the same month and name, so a notice
// covers the bills summed in its row.
void TfrmOperation::loadPerClient() {
  perClient_->open(QStringLiteral(
      "select thismonth,lxr,sum(fwzj) as fwzj,sum(rsyl) as rsyl,sum(lsyl) as lsyl,sum(ydl) as ydl,"
      "sum(mqyl) as mqyl from cb where isover=false and istrue=true group by thismonth,lxr order by thismonth,lxr"));
  clientModel_->refresh();
}

// The controls are reloaded only in browse state, because showRow() would replace what is being
// typed. The charts are redrawn in any case.
void TfrmOperation::CellClick() {
  if (bills_->isOpen() && !bills_->isEmpty() && bills_->state() == db::Query::State::Browse) showRow();
  fillCharts();
}

// Rebuilds the chart of one meter from pairs of month and usage; a null list leaves it empty. The
// values are copied into the bar set, so the list is needed only during the call.
void TfrmOperation::drawChart(int meter, const QList<QPair<QString, double>>* usage) {
  QChart* chart = charts_[meter];
  chart->removeAllSeries();
  // removeAllSeries() deletes the series, but removeAxis() hands the axis back to the caller, so
  // it has to be deleted here. Without this loop each redraw would add another pair of axes.
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  if (!usage) return;
  auto* set = new QBarSet(dm_.appSettings().MeterNames[meter]);
  set->setLabelColor(Qt::black);
  QStringList months;
  double top = 0;
  for (const auto& [month, value] : *usage) {
    months << month;
    *set << value;
    top = std::max(top, value);
  }
  auto* series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  series->setLabelsFormat(QStringLiteral("@value"));
  // The chart takes ownership of the series here and of the axes in addAxis(). An axis can be
  // attached only when both it and the series belong to the chart, which fixes the order of these
  // calls.
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(months);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  // The lower limit of 5 keeps a scale for small or zero usage: a highest bar of 3 would give 3.9,
  // so the axis ends at 5, while 40 gives 52. applyNiceNumbers() may then round these ends, and it
  // also picks a tick count, so the fixed count of 3 is set after it.
  auto* y = new QValueAxis;
  // Room above the highest bar for its value label; whole-number ticks.
  y->setRange(0, std::max(5.0, top * 1.3));
  y->applyNiceNumbers();
  y->setTickCount(3);
  y->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);
}

void TfrmOperation::fillCharts() {
  // In meter order, as the index also chooses the chart and its name.
  static const char* const usageColumns[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
  const bool hasRow = bills_->isOpen() && !bills_->isEmpty();
  for (int m = 0; m < 4; ++m) {
    // Without a current bill all four charts are emptied, so no usage of an earlier row stays on
    // view.
    if (!hasRow) {
      drawChart(m, nullptr);
      continue;
    }
    const auto usage = reading::UsagePerMonth(dm_, *bills_, usageColumns[m]);
    drawChart(m, &usage);
  }
}

void TfrmOperation::fillHouseCharts() {
  // The picked house's cold water and electricity over this year, whoever lived there.
  const QString year = QString::number(Clock::today().year());
  const QString code = bills_->asString(QStringLiteral("fw_code"));
  for (int m = 0; m < 4; ++m) {
    // Only the meters with index 1 and 2 are drawn, from lsyl and ydl. The other two charts are
    // emptied, or they would go on showing the bill selected before.
    if (m != 1 && m != 2) {
      drawChart(m, nullptr);
      continue;
    }
    const auto usage = reading::HouseUsagePerMonth(dm_, year, code, nullptr, 12, m == 1 ? "lsyl" : "ydl");
    drawChart(m, &usage);
  }
}

void TfrmOperation::BitBtn1Click() {
  // A bill without a house counts as having no data to print.
  if (!bills_->isOpen() || bills_->isEmpty() || bills_->asString(QStringLiteral("fw_id")).isEmpty())
    return ui::info(report::kNoDataMessage);
  QString sql;
  // The select is returned in the last argument. It is opened in notice_, a query of its own, so
  // printing does not move the current row of the bill list.
  dm_.BuildSql(24, bills_->asString(QStringLiteral("id")), QString(), true, sql);
  notice_->open(sql);
  if (notice_->isEmpty()) return;
  report::PrintJob job;
  job.templateName = QStringLiteral("bill2.frf");
  // lodgehome's notice carries no fee or meter captions, and its product line at the foot.
  job.captionMemos = !home_;
  bill::AddProductFooter(job, dm_.appState().Product);
  // The rows made for printing are held only until this statement ends.
  report::printDocument(job, *bill::BillPrintRows(*notice_, dm_.appState().Product));
}

// Prints one notice for the selected tenant and month, made of all the open bills that match both.
void TfrmOperation::BitBtn7Click() {
  if (!perClient_->isOpen() || perClient_->isEmpty() || perClient_->asString(QStringLiteral("lxr")).isEmpty())
    return ui::info(report::kNoDataMessage);
  // The operator and the time of printing are added as constant columns, so every printed row
  // carries them. The period texts depend on the rent: a bill with fwzj of -100 gets two empty
  // texts, one with 500 gets "start至end" for rent and for utilities.
  notice_->open(
      QStringLiteral("select cb_year as nf,cb_month as yf,*,iif(fwzj<0,'',Cstr(cb_update)+'至'+Cstr(zjyxq)) as myrq,"
                     "iif(fwzj<0,'',Cstr(up_cbdatetime)+'至'+Cstr(cbdatetime)) as cbrq,") +
      db::quote(dm_.appState().OperatorName) + QStringLiteral(" as kdr,") +
      db::quote(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
      QStringLiteral(" as kdrq from cb where isover=false and istrue=true and thismonth=") +
      db::quote(perClient_->asString(QStringLiteral("thismonth"))) + QStringLiteral(" and lxr=") +
      db::quote(perClient_->asString(QStringLiteral("lxr"))));
  if (notice_->isEmpty()) return;
  report::PrintJob job;
  job.templateName = QStringLiteral("bill2_kh.frf");
  job.noticeDialog = false;
  job.captionMemos = false;
  job.noticeMemo = false;
  report::printDocument(job, *notice_);
}

void TfrmOperation::BitBtn21Click() {
  // The batch notice window registers under its code; until it does, the dispatcher says so.
  if (dispatcher_) dispatcher_->OpenForm(formcode::kBatchNotices, QStringLiteral("批量选择要打印收费单"));
}

void TfrmOperation::BitBtn5Click() {
  if (!bills_->isOpen() || bills_->isEmpty()) return;
  // The dialog gets bills_ itself and so works on the row selected in the grid. The model is
  // refreshed however the dialog was closed.
  TfrmEdit_zj periods(dm_, *bills_, this);
  ui::showModal(&periods);
  billModel_->refresh();
}

void RegisterOperationForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The factory holds references to both dm and the dispatcher, so both must outlive the
  // registration. The window receives the dispatcher to open the batch windows from its toolbar.
  dispatcher.RegisterForm(27, [&dm, &dispatcher] { return new TfrmOperation(dm, &dispatcher); });
}
