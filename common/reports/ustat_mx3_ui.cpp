/*
 * Builds a page with one grid line per house and runs the rental operations on the selected line.
 * BitBtn1Click rebuilds the year's table and opens it in cdsBill; ShowList swaps in a filtered
 * select. Both leave their select in listSql_, so that reopen can run it again, and the grid, the
 * footer and CellColour read from cdsBill. An operation such as check-in passes the house on
 * through AppState or the form's boxes, opens a form through the dispatcher and ends in
 * RefreshHouseRow, which recomputes that house and selects it again.
 */
#include "common/reports/ustat_mx3_ui.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/checkin_slip.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/u_data_updown.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {

const QColor kBlue(0, 0, 255), kYellow(255, 255, 0), kSilver(192, 192, 192), kRed(255, 0, 0),
    kFuchsia(255, 0, 255), kGreen(0, 128, 0);

// The order is a contract with the rest of the page: four leading columns put month1 to month12 at
// indexes 4 to 15, the range that MonthCellModel blanks and the constructor narrows. A column
// inserted before the months means changing both ranges.
std::vector<db::TableModel::Column> dashboardColumns() {
  std::vector<db::TableModel::Column> cols = {{"glc", "楼栋号"}, {"fw_code", "房号"}, {"khname", "客户名称"},
                                              {"jzlx", "收费类型"}};
  const char* months[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
  for (int k = 0; k < 12; ++k) cols.push_back({QStringLiteral("month%1").arg(k + 1), QString::fromUtf8(months[k])});
  for (const auto& [f, c] :
       {std::pair{"dj", "定金"}, {"bysf", "本月已收"}, {"byws", "本月未收"}, {"dqqf", "欠费租金"}, {"dqys", "预收租金"},
        {"zjyxq_ys", "应收日期"}, {"zjyxq", "租金有效期"}, {"zj", "每月租金"}, {"yskye", "结余"}, {"mj", "面积"},
        {"startdate", "合同开始日期"}, {"enddate", "合同结束日期"}, {"zlq", "租赁期"}, {"yj", "押金"},
        {"hj", "累计收租金"}, {"htze", "合同租金"}, {"ht_wcl", "合同完成率"}, {"tfdate", "上次退房日期"},
        {"cjts", "迟缴天数"}, {"tp", "特殊标志"}})
    cols.push_back({QString::fromUtf8(f), QString::fromUtf8(c)});
  return cols;
}

// Month cells show their colour only: the code is no text for the reader.
class MonthCellModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  // Just the display text is withheld. The delegate takes its colour from cdsBill through
  // CellColour, so blanking the text does not lose the code.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() >= 4 && index.column() < 16) return QVariant();
    return db::TableModel::data(index, role);
  }
};

// Fixed-width text sorts in date order, so two results can be compared as strings. An invalid date
// gives an empty string, which sorts before any real day.
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

// The references to the data module, settings, dispatcher and bill dataset are kept, so all four
// must outlive the page. No list is opened here: the grid stays empty until 分析数据 or a list button
// is pressed.
TfrmStat_mx3::TfrmStat_mx3(DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher,
                           db::Query& billDataset, QWidget* parent)
    : QWidget(parent), dm_(dm), settings_(settings), dispatcher_(dispatcher), cdsCb_(billDataset),
      cdsBill(dm.connection()) {
  setObjectName(QStringLiteral("frmStat_mx3"));
  setWindowTitle(QStringLiteral("租赁业务分析汇总表"));
  auto* root = new QVBoxLayout(this);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  auto tool = [&](const char* name, const char* caption, std::function<void()> slot) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    connect(b, &QToolButton::clicked, this, [this, slot] {
      if (!Busy()) slot();  // commands wait while the table is being rebuilt
    });
    bar->addWidget(b);
  };
  tool("ToolButton19", "基础数据", [this] {
    Tfrm_data_updown download(dm_);
    ui::showModal(&download);
  });
  tool("ToolButton3", "订房登记", [this] { Booking(); });
  tool("ToolButton4", "订金对冲", [this] { DepositOffset(); });
  tool("ToolButton5", "入住登记", [this] { Checkin(); });
  tool("ToolButton6", "租户交钱", [this] { TenantPays(); });
  tool("ToolButton7", "中途补交", [this] { ExtraFee(); });
  tool("ToolButton8", "退房处理", [this] { Checkout(); });
  tool("ToolButton1", "其他收入", [this] { OtherIncome(false); });
  tool("ToolButton2", "其他支出", [this] { OtherIncome(true); });
  tool("ToolButton9", "打印押金单", [this] { PrintDeposit(false); });
  tool("ToolButton10", "入住收据单", [this] { PrintDeposit(true); });
  tool("ToolButton16", "对帐审核", [this] {
    TfrmStat_mx ledger(dm_, settings_, dispatcher_);
    ui::showModal(&ledger);
  });
  root->addWidget(bar);

  // The conditions, the lists and the analyses on rows of their own, so that the window
  // still shows every button when it is narrow.
  auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
  auto* rows = new QVBoxLayout(box);
  auto* conditions = new QHBoxLayout;
  auto* lists = new QHBoxLayout;
  auto* analysesRow = new QHBoxLayout;
  conditions->addWidget(new QLabel(QStringLiteral("统计年份："), box));
  RzSpinEdit1 = new QSpinBox(box);
  RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
  RzSpinEdit1->setRange(1990, 2100);
  RzSpinEdit1->setValue(Clock::today().year());
  RzSpinEdit1->setSuffix(QStringLiteral(" 年"));
  conditions->addWidget(RzSpinEdit1);
  conditions->addWidget(new QLabel(QStringLiteral("房号："), box));
  edtCheck = new QLineEdit(box);
  edtCheck->setObjectName(QStringLiteral("edtCheck"));
  edtCheck->setMinimumWidth(110);  // room for a house code such as "12#1203"
  conditions->addWidget(edtCheck);
  auto button = [&](const char* name, const char* caption, QHBoxLayout* row, std::function<void()> slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), box);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, slot] {
      if (!Busy()) slot();
    });
    row->addWidget(b);
    return b;
  };
  button("BitBtn1", "分析数据", conditions, [this] { BitBtn1Click(); })->setDefault(true);
  progress_ = new QProgressBar(box);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  conditions->addWidget(progress_, 1);
  button("BitBtn22", "全部数据", lists, [this] { ShowList(dash::ListFilter::All); });
  btn_kf_ = button("btn_kf", "空房", lists, [this] { ShowList(dash::ListFilter::Vacant); });
  btn_df_ = button("btn_df", "定房", lists, [this] { ShowList(dash::ListFilter::Booked); });
  btn_qf_ = button("btn_qf", "欠费", lists, [this] { ShowList(dash::ListFilter::Overdue); });
  btn_ys_ = button("btn_ys", "应收", lists, [this] { ShowList(dash::ListFilter::DueNow); });
  btn_ht_ = button("btn_ht", "合同到期", lists, [this] { ShowList(dash::ListFilter::ContractEnding); });
  lists->addStretch();
  const std::pair<int, const char*> analyses[] = {
      {formcode::kCollectionRate, "收费完成率"}, {formcode::kVacantArea, "每月面积闲置"},
      {formcode::kPrepaidYear, "本年预收情况"},  {formcode::kClientQuality, "客户优劣分析"},
      {formcode::kIncomeExpense, "收支分析图"},  {formcode::kGrossProfit, "毛利分析图"}};
  for (const auto& [code, caption] : analyses) {
    const QString title = QString::fromUtf8(caption);
    const QByteArray name = code == formcode::kGrossProfit ? "BitBtn7" : "Analysis" + QByteArray::number(code);
    button(name.constData(), caption, analysesRow, [this, code, title] { dispatcher_.OpenForm(code, title); });
  }
  analysesRow->addStretch();
  rows->addLayout(conditions);
  rows->addLayout(lists);
  rows->addLayout(analysesRow);
  root->addWidget(box);

  auto* yearBand = new QLabel(QStringLiteral("年度收租情况(当前windows时间：") +
                                  Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(')'),
                              this);
  yearBand->setObjectName(QStringLiteral("YearBand"));
  root->addWidget(yearBand);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new MonthCellModel(&cdsBill, dashboardColumns(), this);
  grid_->setModel(model_);
  for (int k = 4; k < 16; ++k) grid_->setColumnWidth(k, 40);
  // The delegate knows cell positions while the colour rules work on field names; the column list
  // translates one into the other. A column beyond the list gets an invalid colour.
  painter_ = new CellColourDelegate(
      [this](const QModelIndex& index) {
        const auto cols = dashboardColumns();
        if (index.column() >= static_cast<int>(cols.size())) return QColor();
        return CellColour(index.row(), cols[static_cast<size_t>(index.column())].field);
      },
      grid_);
  grid_->setItemDelegate(painter_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    if (ui::BusyWindow::isBusy(this)) return;  // no payment inside the rebuild's transaction
    QMenu menu(this);
    menu.addAction(QStringLiteral("查看详细情况"), this, [this] { LedgerOfHouse(); });
    menu.addAction(QStringLiteral("迟缴天数明细"), this, [this] {
      // Both texts are read before the form opens and captured by reference, so the callback must
      // run before OpenForm returns. A form without these boxes opens unfilled.
      const QString house = field("fw_code"), tenant = field("khname");
      dispatcher_.OpenForm(formcode::kLateDays, QStringLiteral("迟缴天数明细"), [&](QDialog* form) {
        if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))) e->setText(house);
        if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit1"))) e->setText(tenant);
      });
    });
    menu.exec(grid_->viewport()->mapToGlobal(p));
  });
  root->addWidget(grid_, 1);
  auto* legend = new QLabel(
      QStringLiteral("黄色表示入住的收费、红色表示欠费的、蓝色表示有收租记录的收费、灰色表示没收租记录但现实中已经收费的"
                     "(可能没补以前数据)、白色表示没收费的，粉色表示空房。"),
      this);
  legend->setObjectName(QStringLiteral("Legend"));
  legend->setStyleSheet(QStringLiteral("color: blue"));
  legend->setWordWrap(true);
  // The footer: the number of houses and the sums of the money columns and the area.
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  footer_->setWordWrap(true);
  root->addWidget(footer_);
  root->addWidget(legend);
}

TfrmStat_mx3::~TfrmStat_mx3() = default;

bool TfrmStat_mx3::Busy() const { return ui::BusyWindow::isBusy(this); }

dash::Options TfrmStat_mx3::options() const {
  dash::Options o;
  o.year = QString::number(RzSpinEdit1->value());
  o.houseFilter = edtCheck->text();
  o.utilitiesMonthly = isOn(settings_.UtilitiesMonthly);
  // toInt gives 0 for an empty or non-numeric setting, and zero or less falls back to 60: "30"
  // gives 30 days, "" and "-5" give 60.
  o.contractExpiryDays = settings_.ContractExpiryDays.toInt() > 0 ? settings_.ContractExpiryDays.toInt() : 60;
  return o;
}

// The order is rebuild, captions, list. If the rebuild throws, the method leaves before touching
// the captions or listSql_, so the page keeps its previous counts and select.
void TfrmStat_mx3::BitBtn1Click() {
  db::Connection* c = dm_.connection();
  if (!c) return;
  progress_->setValue(0);
  try {
    ui::BusyWindow busy(this, progress_);
    dash::BuildYearDashboard(*c, options(), [&busy](int done, int total) {
      // The display moves on multiples of 50 and at the end: with a total of 120, the reports at
      // 50, 100 and 120 get through.
      if (done % 50 == 0 || done == total) busy.step(done, total);
    });
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  const dash::Options o = options();
  const dash::Counters n = dash::CountLines(*c, Clock::today(), o.contractExpiryDays);
  btn_kf_->setText(QStringLiteral("空房%1").arg(n.vacant));
  btn_df_->setText(QStringLiteral("定房%1").arg(n.booked));
  btn_qf_->setText(QStringLiteral("欠费%1").arg(n.overdue));
  btn_ys_->setText(QStringLiteral("应收%1").arg(n.dueNow));
  btn_ht_->setText(QStringLiteral("合同到期%1").arg(n.contractEnding));
  listSql_ = QStringLiteral("select * from start_month_yw order by bm_id");
  reopen(QString());
}

// Lists the table as it was last built, without recomputing it. The house box, today's date and
// the expiry days are taken when the select is written, so a later reopen reuses them even if the
// box has changed since.
void TfrmStat_mx3::ShowList(dash::ListFilter filter) {
  listSql_ = dash::ListSql(filter, edtCheck->text(), Clock::today(), options().contractExpiryDays);
  reopen(QString());
}

// Does nothing before the first list, when there is no select to repeat. The model is refreshed
// after the open so that its rows belong to the new result, and the house is selected last because
// it is searched in those rows.
void TfrmStat_mx3::reopen(const QString& keepHouse) {
  if (listSql_.isEmpty()) return;
  cdsBill.open(listSql_);
  model_->refresh();
  static const QStringList summed = {"bysf", "byws", "dqqf", "dqys", "yj", "zj", "yskye", "hj", "htze", "mj"};
  std::vector<db::TableModel::Column> sums;
  for (const db::TableModel::Column& c : dashboardColumns())
    if (summed.contains(c.field)) sums.push_back(c);
  bill::SetWrappedFooter(footer_, bill::FooterLine(cdsBill, sums, QStringLiteral("房间数：")));
  if (!keepHouse.isEmpty()) selectHouse(keepHouse);
}

// Moves both the grid selection and the query's cursor, since field hands both to
// CurrentFieldText. A house that has dropped out of a filtered list after an operation is not
// found, and the result is false.
bool TfrmStat_mx3::selectHouse(const QString& code) {
  const int column = cdsBill.fieldIndex(QStringLiteral("fw_code"));
  for (int r = 0; r < cdsBill.recordCount(); ++r)
    if (db::displayText(cdsBill.valueAt(r, column)).compare(code, Qt::CaseInsensitive) == 0) {
      grid_->selectRow(r);
      cdsBill.moveTo(r);
      return true;
    }
  return false;
}

QString TfrmStat_mx3::field(const char* name) const {
  return CurrentFieldText(grid_, cdsBill, name);
}

// The row test keeps a paint request for a row of an earlier, longer list from reading past the
// result. Fields without a rule fall through to the end and stay uncoloured.
QColor TfrmStat_mx3::CellColour(int row, const QString& name) const {
  if (!cdsBill.isOpen() || row < 0 || row >= cdsBill.recordCount()) return {};
  auto value = [&](const char* f) { return cdsBill.valueAt(row, cdsBill.fieldIndex(QString::fromLatin1(f))); };
  const bool let = value("expand10").toBool();
  const QDate today = Clock::today();
  const QDate paidUntil = value("zjyxq").toDate();
  // mid(5) cuts off the word month: month12 gives k = 12. The rules run in order and a later one
  // overwrites an earlier one, so a bill code replaces the colour of a move-out in the same month.
  if (name.startsWith(QLatin1String("month"))) {
    const int k = name.mid(5).toInt();
    QColor c;
    const QDate out = value("tfdate").toDate();
    // A vacant house marks the month it was left: with a move-out on 2024-03-15 and 2024 chosen,
    // March is fuchsia.
    if (!let && out.isValid() && out.year() == RzSpinEdit1->value() && out.month() == k) c = kFuchsia;
    const int code = value(name.toLatin1().constData()).toInt();
    if (code == dash::kBillPaid) c = kBlue;
    if (code == dash::kPaidAtCheckin) c = kYellow;
    if (code == dash::kCovered) c = kSilver;
    // Red needs a let house whose rent has run out and a month without a code. With today
    // 2024-05-10, 2024 chosen and rent paid until 2024-03-31, the months up to May that have no
    // code turn red and June stays blank.
    if (let && paidUntil.isValid() && paidUntil < today && today.year() >= RzSpinEdit1->value() &&
        today.month() >= k && code == dash::kNone)
      c = kRed;
    return c;
  }
  if (name == QLatin1String("fw_code")) return let ? QColor() : kFuchsia;
  if (name == QLatin1String("zjyxq_ys")) {
    const QDate reminder = value("zjyxq_ys").toDate();
    // Green runs from the reminder day to the last paid day, both included: for 2024-05-25 and
    // 2024-05-31 it ends on the 31st, and from June 1 the zjyxq cell is red instead. An invalid
    // paidUntil fails the last comparison as an empty string.
    return let && reminder.isValid() && ymd(reminder) <= ymd(today) && ymd(today) <= ymd(paidUntil) ? kGreen : QColor();
  }
  if (name == QLatin1String("zjyxq")) return let && paidUntil.isValid() && paidUntil < today ? kRed : QColor();
  if (name == QLatin1String("enddate")) {
    const QDate end = value("enddate").toDate();
    // daysTo goes negative after the end, so an expired contract of a let house stays yellow. With
    // 60 days set, an end 60 days ahead is coloured and one 61 days ahead is not.
    return let && end.isValid() && Clock::now().daysTo(end.startOfDay()) <= options().contractExpiryDays ? kYellow
                                                                                                       : QColor();
  }
  if (name == QLatin1String("ht_wcl")) return let && value("ht_wcl").toDouble() > 0.9 ? kBlue : QColor();
  if (name == QLatin1String("cjts")) {
    const qlonglong days = value("cjts").toLongLong();
    // Both limits are exclusive: 51 is red for a let house, 50 has no colour, and -51 is blue
    // whether the house is let or not.
    if (let && days > 50) return kRed;
    return days < -50 ? kBlue : QColor();
  }
  if (name == QLatin1String("yskye")) return value("yskye").toDouble() > 0 ? kRed : QColor();
  return {};
}

// Puts the selected house into the shared state for the form opened next, so it has to run before
// OpenForm. With innerCode false, CurHouseInnerCode keeps its previous value.
void TfrmStat_mx3::handOver(bool innerCode) {
  AppState& s = dm_.appState();
  s.CurHouseId = field("fw_id");
  s.CurHouseCode = field("fw_code");
  s.CurHouseBranch = field("glc");
  if (innerCode) s.CurHouseInnerCode = field("nbbm");
}

// The house code is taken first, because reopen replaces the rows that field reads. After a failed
// recomputation the list is left as it was.
void TfrmStat_mx3::RefreshHouseRow() {
  const QString house = field("fw_code");
  db::Connection* c = dm_.connection();
  if (!c || house.isEmpty()) return;
  try {
    dash::RefreshHouseRow(*c, house, options());
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  reopen(house);
}

void TfrmStat_mx3::afterOperation() { RefreshHouseRow(); }

void TfrmStat_mx3::Booking() {
  handOver(false);
  const QString house = field("fw_code");
  dispatcher_.OpenForm(formcode::kBookingEntry, QStringLiteral("订房登记"), [&](QDialog* form) {
    if (auto* l = form->findChild<QLabel*>(QStringLiteral("Label1"))) l->setText(house);
  });
  afterOperation();
}

void TfrmStat_mx3::DepositOffset() {
  AppState& s = dm_.appState();
  // The function code is shared state, so the earlier value is kept and put back once the form has
  // closed.
  const int before = s.CurrentFunctionCode;
  s.CurrentFunctionCode = 4;
  const QString house = field("fw_code"), tenant = field("khname");
  dispatcher_.OpenForm(4, QStringLiteral("定金管理"), [&](QDialog* form) {
    if (auto* d = form->findChild<QDateEdit*>(QStringLiteral("dtStart"))) d->setDate(QDate(2010, 1, 1));
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit_code"))) e->setText(house);
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit_name"))) e->setText(tenant);
  });
  s.CurrentFunctionCode = before;
  afterOperation();
}

// The tests run before handOver, so a refused check-in leaves AppState untouched. field returns
// text, hence the comparison with "True" where CellColour uses toBool.
void TfrmStat_mx3::Checkin() {
  if (Busy()) return;  // never inside the rebuild's transaction
  const QString house = field("fw_code");
  if (house.isEmpty()) return ui::info(QStringLiteral("请选择房号!"));
  if (field("expand10") == QLatin1String("True")) return ui::info(house + QStringLiteral("房号已出租,请核对!"));
  handOver(true);
  dispatcher_.OpenForm(formcode::kCheckin, QStringLiteral("入住登记"));
  afterOperation();
}

// Works on the shared bill dataset, not on the grid's query: it puts the first open bill into edit
// state and lets the cashier form finish it. With no open bill the call ends before a form opens.
void TfrmStat_mx3::TenantPays() {
  if (Busy()) return;  // never inside the rebuild's transaction
  const QString house = field("fw_code");
  try {
    // The oldest open bill first: bills of one house are closed in the order of their months.
    cdsCb_.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_code=") + db::quote(house) +
                QStringLiteral(" order by thismonth"));
    if (cdsCb_.isEmpty()) return ui::info(QStringLiteral("没有要收费的记录!"));
    cdsCb_.first();
    cdsCb_.edit();
    // The date stays in the edit buffer until the record is posted; the cancel below discards it
    // if the form closed without posting, and leaves the shared dataset in browse state.
    cdsCb_.setValue(QStringLiteral("cldate"), Clock::today());
    dispatcher_.OpenForm(formcode::kCashier, QStringLiteral("租户交钱"));
    if (cdsCb_.state() != db::Query::State::Browse) cdsCb_.cancel();
  } catch (const std::exception&) {
    return ui::info(QStringLiteral("异常错误！"));
  }
  afterOperation();
}

void TfrmStat_mx3::ExtraFee() {
  if (Busy()) return;  // never inside the rebuild's transaction
  const QString house = field("fw_code");
  if (field("expand10") != QLatin1String("True"))
    return ui::info(house + QStringLiteral("房号还没出租,不能进行中途补交费用处理!"));
  // handOver leaves CurHouseBalance alone, so the next statement fills it before the form opens;
  // iif turns a null balance into 0.
  handOver(false);
  // The house's balance as it stands now, not as the line was last computed.
  dm_.appState().CurHouseBalance = db::displayText(dm_.connection()->scalar(
      QStringLiteral("select iif(isnull(yskye),0,yskye) from baseinfo where flag=4 and code=") + db::quote(house)));
  dispatcher_.OpenForm(formcode::kExtraFeeEntry, QStringLiteral("中途补交"));
  afterOperation();
}

void TfrmStat_mx3::Checkout() {
  if (Busy()) return;  // never inside the rebuild's transaction
  const QString house = field("fw_code");
  if (house.isEmpty()) return ui::info(QStringLiteral("请选择房号!"));
  if (field("expand10") != QLatin1String("True")) return ui::info(house + QStringLiteral("房号还没出租，请核对!"));
  handOver(false);
  dispatcher_.OpenForm(formcode::kCheckout, QStringLiteral("退房处理"));
  afterOperation();
}

void TfrmStat_mx3::OtherIncome(bool expense) {
  AppState& s = dm_.appState();
  const int before = s.CurrentFunctionCode;
  // One number serves as both function code and form code: 84 for expenses, 17 for income.
  const int code = expense ? 84 : 17;
  s.CurrentFunctionCode = code;
  dispatcher_.OpenForm(code, expense ? QStringLiteral("其他支出") : QStringLiteral("其他收入"));
  s.CurrentFunctionCode = before;
  afterOperation();
}

// The slip is loaded before the let flag is tested, so a line without a slip gets the no-data
// message even when the house is vacant. receipt picks the slip's data, the template and the
// source of the amount in words.
void TfrmStat_mx3::PrintDeposit(bool receipt) {
  CheckinSlip slip;
  if (!LoadCheckinSlip(*dm_.connection(), field("fw_id").toLongLong(), receipt, slip))
    return ui::info(QStringLiteral("没有数据打印"));
  if (field("expand10") != QLatin1String("True")) return ui::info(QStringLiteral("房号还没入住,不能打印"));
  report::PrintJob job;
  job.templateName = receipt ? QStringLiteral("receipt.frf") : QStringLiteral("yajin.frf");
  // The deposit note writes out the line's deposit.
  const QString deposit = field("yj");
  job.memos.insert(QStringLiteral("dxze1"), receipt ? bill::Capitals(slip.inWords)
                                                    : GetAllClass().FormBase.MoneyToChinese(deposit.isEmpty() ? "0" : deposit));
  report::printDocument(job, slip.rows);
}

// The boxes must be set before showModal, because the ledger runs its first query when it is shown
// and takes the dates and the house from them. On 2024-05-10 the period is 2023-05-10 to
// 2024-05-10.
void TfrmStat_mx3::LedgerOfHouse() {
  if (!dm_.appState().RightViewHouseDetail) return ui::info(QStringLiteral("你没有对帐审核权力，不能进行操作！"));
  TfrmStat_mx ledger(dm_, settings_, dispatcher_);
  const QDate today = Clock::today();
  ledger.dtStart->setDate(today.addYears(-1));
  ledger.dtEnd->setDate(today);
  ledger.edtCheck->setText(field("fw_code"));
  ui::showModal(&ledger);
}

// addSubWindow wraps the parentless dashboard in a subwindow that belongs to the area. Closing
// deletes both, so the returned pointer must not be used after that.
TfrmStat_mx3* ShowDashboardHome(QMdiArea* area, DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher,
                                db::Query& billDataset) {
  auto* dashboard = new TfrmStat_mx3(dm, settings, dispatcher, billDataset);
  QMdiSubWindow* sub = area->addSubWindow(dashboard);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->showMaximized();
  return dashboard;
}
