/*
 * Shows one row per house with twelve coloured month cells for the chosen year, followed by
 * balances, deposits and fees. A search collects the year, month and building, lets
 * BuildHouseOverview rebuild the data while a BusyWindow is up, then opens cdsBill, refreshes the
 * model over it and totals the footer. Painting goes back to the same cdsBill: the delegate asks
 * CellColour, which compares the row's dates with the queryDate_ kept from the search. The context
 * menu takes the house from the current row and opens its ledger, other windows or the settlement.
 * Searches and the menu are ignored while a rebuild is running.
 */
#include "common/reports/ustat_mx3_1_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/engine/dm_api.h"
#include "common/houses/ufields_ui.h"
#include "common/reports/band_strip_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/reports/year_dashboard.h"
#include "common/shell/ctr_form.h"
#include "common/shell/grid_columns.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"
#include "platform/ui/busy_window.h"

namespace {

const QColor kOverviewBlue(0, 0, 255), kOverviewYellow(255, 255, 0), kOverviewSilver(192, 192, 192), kOverviewRed(255, 0, 0), kOverviewFuchsia(255, 0, 255),
    kOverviewGreen(0, 128, 0);
// Index of month1, equal to the number of base columns in front of it. The blank month cells, the
// narrow widths and the header bands all count from here, so a column added before the months must
// raise it.
constexpr int kFirstMonthColumn = 4;

// The order here is fixed by position elsewhere: the header bands and the hidden fourth column go
// by index. The list has 49 entries: 4 base, 12 months at 4 to 15, 14 general from 16, then
// deposits from 30, meters from 34, two named fees, six custom fees and three last charges.
// Captions of deposits, meters and fees come from the settings, so they can differ between
// installations.
std::vector<db::TableModel::Column> overviewColumns(const Settings& st) {
  std::vector<db::TableModel::Column> cols = {
      {"glc", "楼栋号"}, {"fw_code", "房号"}, {"khname", "客户名称"}, {"jzlx", "收费类型"}};
  const char* months[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
  for (int k = 0; k < 12; ++k) cols.push_back({QStringLiteral("month%1").arg(k + 1), QString::fromUtf8(months[k])});
  // The explicit std::pair on the first entry fixes the element type; the bare braces after it
  // could not be deduced without it.
  for (const auto& [f, c] : {std::pair{"nbbm", "状态"}, {"sflx", "收费类型"}, {"bysf", "已收金额"}, {"byws", "未收金额"},
                             {"dqqf", "欠费租金"}, {"dj", "定金"}, {"dqys", "预收租金"}, {"zj", "每月租金"},
                             {"zjyxq", "租金有效期"}, {"zjyxq_ys", "应收日期"}, {"expand10", "已入住"},
                             {"yskye", "目前结余"}, {"mj1", "联系电话"}, {"fwzj", "应收租金"}})
    cols.push_back({QString::fromUtf8(f), QString::fromUtf8(c)});
  for (int i = 0; i < 4; ++i) cols.push_back({QStringLiteral("yj%1").arg(i + 1), st.DepositNames[i]});
  const char* meters[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (int i = 0; i < 4; ++i) cols.push_back({QString::fromLatin1(meters[i]), st.MeterNames[i]});
  cols.push_back({QStringLiteral("dsf"), st.FeeNameTv});
  cols.push_back({QStringLiteral("swf"), st.FeeNameOther});
  for (int i = 0; i < 6; ++i) cols.push_back({QStringLiteral("field%1").arg(i + 1), st.CustomFeeNames[i]});
  cols.push_back({QStringLiteral("ft_sf"), QStringLiteral("分摊水费")});
  cols.push_back({QStringLiteral("ft_df"), QStringLiteral("分摊电费")});
  cols.push_back({QStringLiteral("znj"), QStringLiteral("滞纳金")});
  return cols;
}

// Month cells show their colour only.
class OverviewCellModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  // Only the display text is withheld, for columns 4 to 15. The month codes stay in the query,
  // where CellColour reads them directly, and other roles pass through unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() >= kFirstMonthColumn && index.column() < kFirstMonthColumn + 12)
      return QVariant();
    return db::TableModel::data(index, role);
  }
};

// Year-first text of fixed width sorts in the same order as the dates, so days can be compared as
// strings. An invalid date gives an empty string, which sorts before every real day.
QString overviewDay(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }

}  // namespace

// Builds the controls only; cdsBill stays closed until the first search, so the grid starts
// without rows and CellColour returns no colour.
TfrmStat_mx3_1::TfrmStat_mx3_1(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent)
    : QDialog(parent), dm_(dm), dispatcher_(dispatcher), cdsBill(dm.connection()) {
  // This name is also the key under which the column choices are applied and edited, in showEvent
  // and N10Click. Changing it would separate the window from choices made under the old name.
  setObjectName(QStringLiteral("frmStat_mx3_1"));
  setWindowTitle(QStringLiteral("房屋综合情况"));
  auto* root = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
  auto* g = new QGridLayout(box);
  const QDate today = Clock::today();
  g->addWidget(new QLabel(QStringLiteral("年份："), box), 0, 0);
  RzSpinEdit1 = new QSpinBox(box);
  RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
  RzSpinEdit1->setRange(1990, 2100);
  RzSpinEdit1->setValue(today.year());
  g->addWidget(RzSpinEdit1, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("月份："), box), 0, 2);
  RzSpinEdit2 = new QSpinBox(box);
  RzSpinEdit2->setObjectName(QStringLiteral("RzSpinEdit2"));
  RzSpinEdit2->setRange(1, 12);
  RzSpinEdit2->setValue(today.month());
  g->addWidget(RzSpinEdit2, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("楼栋号："), box), 0, 4);
  edtCheck = new QComboBox(box);
  edtCheck->setObjectName(QStringLiteral("edtCheck"));
  edtCheck->setEditable(true);
  edtCheck->setMinimumWidth(100);
  // Without a connection the list stays empty, but the box is editable, so a building can still be
  // typed.
  if (db::Connection* c = dm.connection()) {
    db::Query q(c);
    q.open(QStringLiteral("select * from baseinfo where flag=16"));
    for (q.first(); !q.eof(); q.next()) edtCheck->addItem(q.asString(QStringLiteral("expand4")));
  }
  // Adding the first item to an empty combo box selects it; clearing the text keeps that building
  // from becoming an unasked filter.
  edtCheck->setCurrentText(QString());
  g->addWidget(edtCheck, 0, 5);
  auto button = [&](const char* name, const char* caption, int col, std::function<void()> slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), box);
    b->setObjectName(QString::fromLatin1(name));
    // The slot is captured by value because it runs long after this constructor has returned. A
    // click during a rebuild is dropped, not queued, so a second search cannot start inside the
    // first.
    connect(b, &QPushButton::clicked, this, [this, slot] {
      if (!ui::BusyWindow::isBusy(this)) slot();
    });
    g->addWidget(b, 0, col);
  };
  button("BitBtn1", "应收日期查询", 6, [this] { BitBtn1Click(); });
  button("BitBtn2", "收取租金查询", 7, [this] { BitBtn2Click(); });
  auto* hint = new QLabel(QStringLiteral("(【收租租金查询】只适合所有统一月底结算的月收费类型清空)"), box);
  hint->setStyleSheet(QStringLiteral("color: blue"));
  g->addWidget(hint, 1, 0, 1, 6);
  progress_ = new QProgressBar(box);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  g->addWidget(progress_, 1, 6, 1, 2);
  root->addWidget(box);

  band_ = new QLabel(this);
  band_->setObjectName(QStringLiteral("YearBand"));
  root->addWidget(band_);
  setBandCaption();

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const auto columns = overviewColumns(dm.appSettings());
  model_ = new OverviewCellModel(&cdsBill, columns, this);
  grid_->setModel(model_);
  for (int k = kFirstMonthColumn; k < kFirstMonthColumn + 12; ++k) grid_->setColumnWidth(k, 36);
  grid_->setColumnHidden(3, true);  // 收费类型 of the tenancy
  // 预收租金 and 已入住 are kept off until the operator shows them.
  for (int c = 0; c < int(columns.size()); ++c) {
    // Matched by field name, so these defaults and the footer sums survive a change in the column
    // order, unlike the bands below.
    const QString f = columns[size_t(c)].field;
    if (f == QLatin1String("dqys") || f == QLatin1String("expand10")) grid_->setColumnHidden(c, true);
    // Every money column is summed in the footer.
    static const QStringList money = {"bysf", "byws", "dqqf", "dj",     "dqys",   "zj",     "yskye",
                                      "fwzj", "yj1",  "yj2",  "yj3",    "yj4",    "rsfy",   "lsfy",
                                      "ydfy", "mqfy", "dsf",  "swf",    "field1", "field2", "field3",
                                      "field4", "field5", "field6", "ft_sf", "ft_df", "znj"};
    // Collected in column order; query hands this list to FooterSums after each load.
    if (money.contains(f)) footerSums_.push_back(columns[size_t(c)]);
  }
  // The lambda keeps its own copy of the columns, since the local list ends with the constructor.
  // The grid is named as parent because setItemDelegate does not take ownership.
  painter_ = new CellColourDelegate(
      [this, columns](const QModelIndex& index) {
        if (index.column() >= static_cast<int>(columns.size())) return QColor();
        return CellColour(index.row(), columns[static_cast<size_t>(index.column())].field);
      },
      grid_);
  grid_->setItemDelegate(painter_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    if (ui::BusyWindow::isBusy(this)) return;  // no payment inside the rebuild's transaction
    QMenu menu(this);
    menu.addAction(QStringLiteral("查看详细情况"), this, [this] { N1Click(); });
    menu.addAction(QStringLiteral("查看抄表情况"), this, [this] { N3Click(); });
    menu.addAction(QStringLiteral("查看房屋信息"), this, [this] { N5Click(); });
    menu.addAction(QStringLiteral("结算租金水电"), this, [this] { N7Click(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("导出Excel数据"), this, [this] { Excel1Click(); });
    menu.addAction(QStringLiteral("自定义显示字段"), this, [this] { N10Click(); });
    menu.exec(grid_->viewport()->mapToGlobal(p));
  });
  // The bands are index ranges over overviewColumns: 0 to 3, 4 to 15, 16 to 22, 23 to 28 and 29 to
  // 48. Inserting a column shifts every later boundary, and only the final end follows the list by
  // itself.
  const int last = int(columns.size()) - 1;
  bands_ = new BandStrip(grid_,
                         {{QStringLiteral("基础资料"), 0, 3},
                          {QStringLiteral("年度收租情况"), kFirstMonthColumn, kFirstMonthColumn + 11},
                          {QStringLiteral("其他情况"), kFirstMonthColumn + 12, kFirstMonthColumn + 18},
                          {QStringLiteral("详细信息"), kFirstMonthColumn + 19, kFirstMonthColumn + 24},
                          {QStringLiteral("费用详细情况"), kFirstMonthColumn + 25, last}},
                         this);
  root->addWidget(bands_);
  root->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  root->addWidget(footer_);
  resize(1200, 700);
}

TfrmStat_mx3_1::~TfrmStat_mx3_1() = default;

// Runs after the constructor has set its default hidden columns, so the operator's own choices are
// applied on top. Without a connection the defaults stand.
void TfrmStat_mx3_1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (db::Connection* c = dm_.connection())
    gridcolumns::HideGridColumns(objectName(), grid_, *c, dm_.appState().OperatorName);
}

// Needs band_ and both spin boxes to exist already. It runs at construction and at the start of a
// search, so editing the spin boxes alone does not change the caption.
void TfrmStat_mx3_1::setBandCaption() {
  band_->setText(QStringLiteral("年度收租情况    当前查询时间：%1年%2月%3日")
                     .arg(RzSpinEdit1->value())
                     .arg(RzSpinEdit2->value())
                     .arg(Clock::today().day()));
}

void TfrmStat_mx3_1::BitBtn1Click() { query(false); }
void TfrmStat_mx3_1::BitBtn2Click() { query(true); }

// Both buttons end here and differ only in byRentCollected. The rebuild must finish before the
// list is opened, and the model is refreshed only after that, because it reads its rows from
// cdsBill.
void TfrmStat_mx3_1::query(bool byRentCollected) {
  db::Connection* c = dm_.connection();
  if (!c) return;
  setBandCaption();
  grid_->setFocus();
  overview::Options o;
  o.year = RzSpinEdit1->value();
  o.month = RzSpinEdit2->value();
  o.building = edtCheck->currentText();
  o.byRentCollected = byRentCollected;
  o.utilitiesMonthly = isOn(dm_.appSettings().UtilitiesMonthly);
  // Kept in a member because cells are painted long after this call returns and CellColour still
  // needs the day.
  queryDate_ = overview::QueryDate(o.year, o.month, Clock::today());
  progress_->setValue(0);
  // The inner scope closes the busy window before the error message appears or the list is opened.
  // On an error the return skips the reload and the footer.
  try {
    ui::BusyWindow busy(this, progress_);
    overview::BuildHouseOverview(*c, o, [&busy](int done, int total) {
      // Steps on every 25th house and on the last: with 60 houses the bar moves at 25, 50 and 60,
      // so it still reaches the end when the total is no multiple of 25.
      if (done % 25 == 0 || done == total) busy.step(done, total);
    });
  } catch (const db::Error& e) {
    return ui::info(QStringLiteral("查询没有完成：") + e.message());
  }
  cdsBill.open(overview::OverviewListSql());
  model_->refresh();
  // The footer: the number of houses (not the extra rows) and the sums of the money columns.
  int houses = 0;
  const int code = cdsBill.fieldIndex(QStringLiteral("fw_code"));
  // Extra rows are told apart by a closing bracket at the end of the room number: 101 is counted,
  // 101(2) is not.
  for (int r = 0; r < cdsBill.recordCount(); ++r)
    if (!db::displayText(cdsBill.valueAt(r, code)).endsWith(QLatin1Char(')'))) ++houses;
  ui::SetWrappedFooter(footer_, QStringLiteral("房间数：%1").arg(houses) + bill::FooterSums(cdsBill, footerSums_));
}

// The menu actions read the house through this, so they act on the grid's current row.
QString TfrmStat_mx3_1::field(const char* name) const {
  return CurrentFieldText(grid_, cdsBill, name);
}

// An invalid QColor means no special colour. Fields are read by name from the query row, so hidden
// columns such as expand10 can still decide the colour of visible ones.
QColor TfrmStat_mx3_1::CellColour(int row, const QString& name) const {
  if (!cdsBill.isOpen() || row < 0 || row >= cdsBill.recordCount()) return {};
  auto value = [&](const char* f) { return cdsBill.valueAt(row, cdsBill.fieldIndex(QString::fromLatin1(f))); };
  const bool let = value("expand10").toBool();
  const QDate paidUntil = value("zjyxq").toDate();
  if (name.startsWith(QLatin1String("month"))) {
    // The digits after "month" give the month number, so "month12" yields 12, while the whole name
    // also serves as the field to read.
    const int k = name.mid(5).toInt();
    const int code = value(name.toLatin1().constData()).toInt();
    if (code == dash::kBillPaid) return kOverviewBlue;
    if (code == dash::kPaidAtCheckin) return kOverviewYellow;
    if (code == dash::kCovered) return kOverviewSilver;
    // Reached only when none of the three codes matched, so a settled month never turns red. For a
    // let house paid until 31 March 2024 and queried for 10 May 2024 with 2024 chosen, the
    // unmatched months up to May are red and June onwards stays plain.
    if (let && paidUntil.isValid() && overviewDay(paidUntil) < overviewDay(queryDate_) && queryDate_.year() >= RzSpinEdit1->value() &&
        k <= queryDate_.month())
      return kOverviewRed;
    return {};
  }
  if (name == QLatin1String("nbbm")) {
    const QString state = value("nbbm").toString();
    if (state == QStringLiteral("未收")) return kOverviewYellow;
    if (state == QStringLiteral("空房")) return kOverviewFuchsia;
    if (state == QStringLiteral("欠费")) return kOverviewRed;
    return {};
  }
  // Red means the whole month's rent is unpaid: rent 800 with 800 open is red, with 300 open it is
  // not. The test for a positive rent keeps rows with zero in both fields plain.
  if (name == QLatin1String("byws"))
    return value("zj").toDouble() > 0 && qFuzzyCompare(value("byws").toDouble(), value("zj").toDouble()) ? kOverviewRed : QColor();
  if (name == QLatin1String("zjyxq_ys")) {
    const QDate reminder = value("zjyxq_ys").toDate();
    // Green marks the span from the reminder day to the last paid day, both included. With a
    // reminder on 25 March and rent paid until 31 March, a query for 28 March is green and one for
    // 1 April is not. A missing paid-until date fails the last comparison.
    return let && reminder.isValid() && overviewDay(queryDate_) >= overviewDay(reminder) && overviewDay(paidUntil) >= overviewDay(queryDate_) ? kOverviewGreen
                                                                                                           : QColor();
  }
  // Draws attention to a deposit still recorded on a house that is not let.
  if (name == QLatin1String("dj")) return !let && value("dj").toDouble() > 0 ? kOverviewRed : QColor();
  return {};
}

// The ledger's filters are filled before it is shown. Its period ends today by the clock, whatever
// year and month were searched here.
void TfrmStat_mx3_1::N1Click() {
  const QDate today = Clock::today();
  TfrmStat_mx ledger(dm_, dm_.appSettings(), dispatcher_);
  ledger.dtStart->setDate(overview::OneYearBack(today));
  ledger.dtEnd->setDate(today);
  ledger.edtCheck->setText(field("fw_code"));
  ledger.Edit1->setText(field("khname"));
  ui::showModal(&ledger);
}

void TfrmStat_mx3_1::N3Click() {
  if (ui::BusyWindow::isBusy(this)) return;  // never inside the rebuild's transaction
  dm_.appState().CurrentFunctionCode = 28;
  const QString house = field("fw_code");
  // The callback holds house by reference, so it is valid only while this method is running. If
  // the form has no Edit1 it opens without the house filled in.
  dispatcher_.OpenForm(28, QStringLiteral("租户交钱"), [&](QDialog* form) {
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit1"))) e->setText(house);
  });
}

void TfrmStat_mx3_1::N5Click() {
  dm_.appState().CurrentFunctionCode = 14;
  const QString house = field("fw_code");
  dispatcher_.OpenForm(14, QStringLiteral("房屋信息"), [&](QDialog* form) {
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit1"))) e->setText(house);
  });
}

// Checks run in order: no rebuild in progress, the operator's right, then that the house is let.
// Settlement goes by fw_id, while fw_code serves only the message. Nothing here reloads the
// overview; that takes a new search.
void TfrmStat_mx3_1::N7Click() {
  if (ui::BusyWindow::isBusy(this)) return;  // never inside the rebuild's transaction
  AppState& s = dm_.appState();
  if (!s.RightSettleCharges) return ui::info(QStringLiteral("你没有每月抄表权力，不能进行操作！"));
  const QString house = field("fw_code");
  // The field arrives as text here, so the flag is compared with the word "True" and any other
  // text counts as not let.
  if (field("expand10") != QLatin1String("True"))
    return ui::info(house + QStringLiteral("房号还没出租，不能结算租金水电费用，请核对！"));
  // The one bill road of the house window: new bill, readings, computation, payment.
  SettleHouseCharges(dm_, field("fw_id"));
  // Set only once settlement has returned; a refused attempt leaves the current function code as
  // it was.
  s.CurrentFunctionCode = 28;
}

// The export right is passed along with the grid and not tested here.
void TfrmStat_mx3_1::Excel1Click() { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); }

// The chooser gets the same form name that HideGridColumns is called with. The columns are applied
// again after it closes, however it was closed, so a change shows without reopening the window.
void TfrmStat_mx3_1::N10Click() {
  TfrmFields chooser(dm_);
  chooser.FormName = objectName();
  chooser.TargetView = grid_;
  ui::showModal(&chooser);
  if (db::Connection* c = dm_.connection())
    gridcolumns::HideGridColumns(objectName(), grid_, *c, dm_.appState().OperatorName);
}
