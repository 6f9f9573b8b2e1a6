/*
 * Two report dialogs over the charge ledger, one by day and one by house and month, built from the
 * same small helpers for grids, buttons and the tool bar. In both, a button calls query(), which
 * has the report's data prepared for the chosen period, opens cdsBill on it, refreshes the model
 * and writes the sums into the footer. A last step leads from the current row to the ledger dialog
 * TfrmStat_mx, with its dates preset. Preparing the data must come before cdsBill is opened, as
 * the report's SQL is not given the period.
 */
#include "common/reports/ucharge_reports_ui.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/engine/ledger_fill.h"
#include "common/houses/ufields_ui.h"
#include "common/reports/charge_reports.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/grid_columns.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"
#include "platform/ui/busy_window.h"

namespace {

// The model stays with the caller; the grid takes parent as its owner and is shown read-only, with
// one whole row selected at a time so that a detail request refers to a single record.
QTableView* readOnlyGrid(QWidget* parent, db::TableModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QStringLiteral("cxGrid"));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  return grid;
}

// The owner is also the context of the connection, so the slot is dropped when the dialog is
// destroyed. The button is returned so that a caller can go on to hide it, as is done with
// BitBtn2.
QPushButton* addButton(QWidget* owner, QLayout* layout, const char* name, const char* caption,
                       std::function<void()> slot) {
  auto* b = new QPushButton(QString::fromUtf8(caption), owner);
  b->setObjectName(QString::fromLatin1(name));
  QObject::connect(b, &QPushButton::clicked, owner, std::move(slot));
  layout->addWidget(b);
  return b;
}

// The tool bar ("导出数据", "查看明细") and the query group of a report; returns the group's row.
QHBoxLayout* reportFrame(QDialog* owner, QVBoxLayout* root, std::function<void()> exportGrid,
                         std::function<void()> detail) {
  // The two slots are moved into the buttons here, before the caller has built its grid. That
  // works because the lambdas passed in read grid_ at the click and not at construction.
  auto* bar = new QToolBar(owner);
  auto* barBox = new QWidget(bar);
  auto* barLayout = new QHBoxLayout(barBox);
  barLayout->setContentsMargins(0, 0, 0, 0);
  addButton(owner, barLayout, "btnExcel", "导出数据", std::move(exportGrid));
  addButton(owner, barLayout, "btnDetail", "查看明细", std::move(detail));
  bar->addWidget(barBox);
  root->addWidget(bar);
  auto* box = new QGroupBox(QStringLiteral("查询条件"), owner);
  auto* h = new QHBoxLayout(box);
  root->addWidget(box);
  return h;
}

// The row the user stands on; without a current cell it falls back to the query's own record
// number. Callers check for an empty query first, since the result is used directly as a row for
// valueAt.
int currentRow(QTableView* grid, const db::Query& q) {
  const QModelIndex i = grid->currentIndex();
  return i.isValid() ? i.row() : q.recNo();
}

// The monthly list with the columns looked up by house code: the house's rent and the current
// tenancy's deposit, tenant, contract dates and payment type.
class LookupModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  // Filled anew by TfrmStat_mx2::query. Both filling and reading lower the house code, so codes
  // that differ only in case meet in one entry.
  QHash<QString, QVariantMap> values;  // by house code, lower case
  // Columns 2 to 7 do not come from the query: the row's fw_code selects an entry in values and
  // the column selects the field, so column 4 shows kLookups[2], zkhname. Other columns, and roles
  // other than display, go to the base model. The range is tied to the column order in the
  // TfrmStat_mx2 constructor; inserting a column before 每月租金 there would shift the looked-up
  // texts.
  QVariant data(const QModelIndex& index, int role) const override {
    const int field = index.column();
    if (role == Qt::DisplayRole && field >= 2 && field <= 7) {
      const db::Query* q = query();
      const QString house = db::displayText(q->valueAt(index.row(), q->fieldIndex(QStringLiteral("fw_code")))).toLower();
      const QVariant v = values.value(house).value(kLookups[field - 2]);
      return field <= 3 ? db::moneyText(v) : db::displayText(v);  // rent and deposit are money
    }
    return db::TableModel::data(index, role);
  }
  // The order must match columns 2 to 7 of the monthly grid, with the two money fields first,
  // because data() formats columns 2 and 3 as money.
  static inline const QString kLookups[] = {QStringLiteral("expand5"), QStringLiteral("sbyj"),    QStringLiteral("zkhname"),
                                            QStringLiteral("startdate"), QStringLiteral("enddate"), QStringLiteral("jzlx")};
};

// lodgehome's reports group by office (管理处), lodgedesk's by building.
QString officeCaption(DataModule& dm) {
  return dm.appState().Product == ProductKind::Home ? QStringLiteral("管理处") : QStringLiteral("楼栋号");
}

const QColor kLightYellow(255, 255, 128), kLightGreen(192, 220, 192), kPink(241, 201, 213);

}  // namespace

// Builds the daily report without querying; the first show sets the dates and runs the query. The
// column list drives three things that must agree: the grid, the footer sums and the column
// numbers used for hiding and colouring.
TfrmStat_mx1::TfrmStat_mx1(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent)
    : QDialog(parent), dm_(dm), dispatcher_(dispatcher), cdsBill(dm.connection()) {
  setObjectName(QStringLiteral("frmStat_mx1"));
  setWindowTitle(QStringLiteral("日收费报表"));
  const Settings& st = dm.appSettings();
  auto* root = new QVBoxLayout(this);
  QHBoxLayout* h = reportFrame(this, root, [this] { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); },
                               [this] { DetailClick(); });
  QWidget* box = h->parentWidget();
  h->addWidget(new QLabel(QStringLiteral("开始日期："), box));
  dtStart = new QDateEdit(box);
  dtStart->setObjectName(QStringLiteral("dtStart"));
  dtStart->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dtStart->setCalendarPopup(true);
  h->addWidget(dtStart);
  h->addWidget(new QLabel(QStringLiteral("结束日期："), box));
  dtEnd = new QDateEdit(box);
  dtEnd->setObjectName(QStringLiteral("dtEnd"));
  dtEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dtEnd->setCalendarPopup(true);
  h->addWidget(dtEnd);
  addButton(this, h, "BitBtn1", "根据财务收费日期查询", [this] { BitBtn1Click(); });
  // lodgehome's report can also be filled by the day the money fell due.
  addButton(this, h, "BitBtn2", "根据应收日期查询", [this] { BitBtn2Click(); })
      ->setVisible(dm.appState().Product == ProductKind::Home);
  h->addStretch();

  // lodgehome's ledger keeps every deposit in one sum (押金) and none split into the four kinds:
  // its report shows that column instead of the four.
  const bool oneDeposit = dm.appState().Product == ProductKind::Home;
  // The first nine columns have fixed positions, 0 for glc to 8 for cqgf. The hiding of column 8
  // and the colours below rely on these numbers, so new columns belong after them.
  std::vector<db::TableModel::Column> cols = {
      {"glc", officeCaption(dm)},   {"thismonth", "日期"}, {"ysje", "合计金额"}, {"wsfy", "上次结余"},
      {"ssje", "财务实收金额"}, {"gz", "本次结余"}, {"cy", "差额"},       {"zj", "租金"},
      {"cqgf", "押金"}};
  // The four deposit kinds are left out altogether for lodgehome. The fields count from 1 and the
  // names from 0: yj1 is captioned with DepositNames[0].
  for (int i = 0; i < 4 && !oneDeposit; ++i) cols.push_back({QStringLiteral("yj%1").arg(i + 1), st.DepositNames[i]});
  cols.push_back({QStringLiteral("dj"), QStringLiteral("定金")});
  cols.push_back({QStringLiteral("wyj"), QStringLiteral("违约金")});
  const char* meters[] = {"rsf", "lsf", "df", "mqf"};
  for (int i = 0; i < 4; ++i) cols.push_back({QString::fromLatin1(meters[i]), st.MeterNames[i] + QStringLiteral("费")});
  cols.push_back({QStringLiteral("dsf"), st.FeeNameTv});
  cols.push_back({QStringLiteral("qtf"), st.FeeNameOther});
  for (int i = 0; i < 6; ++i) cols.push_back({QStringLiteral("field%1").arg(i + 1), st.CustomFeeNames[i]});
  cols.push_back({QStringLiteral("znj"), QStringLiteral("滞纳金")});
  cols.push_back({QStringLiteral("pcf"), QStringLiteral("其他收入")});
  cols.push_back({QStringLiteral("wh"), QStringLiteral("其他支出")});
  // Every money column shown is summed in the footer; lodgedesk's deposit total stays hidden
  // beside its four kinds.
  for (size_t c = 2; c < cols.size(); ++c)
    if (oneDeposit || cols[c].field != QLatin1String("cqgf")) footerSums_.push_back({cols[c].field, cols[c].caption});
  model_ = new db::TableModel(&cdsBill, cols, this);
  ShowChargeLedgerTexts(model_);
  grid_ = readOnlyGrid(this, model_);
  // Column 8 is hidden rather than left out, so the positions of the columns after it are counted
  // in the same way in both products.
  if (!oneDeposit) grid_->setColumnHidden(8, true);  // 押金
  // Colours go by column number: yellow for the amounts due and received (2 and 4), green for the
  // previous and new balance (3 and 5), pink for the difference (6). An invalid QColor stands for
  // a column without a colour of its own.
  grid_->setItemDelegate(new CellColourDelegate(
      [](const QModelIndex& i) {
        switch (i.column()) {
          case 2: case 4: return kLightYellow;
          case 3: case 5: return kLightGreen;
          case 6: return kPink;
          default: return QColor();
        }
      },
      grid_));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("查看明细"), this, [this] { DetailClick(); });
    // lodgehome's report has no column chooser.
    if (dm_.appState().Product != ProductKind::Home)
      menu.addAction(QStringLiteral("自定义显示字段"), this, [this] {
        TfrmFields chooser(dm_);
        chooser.FormName = objectName();
        chooser.TargetView = grid_;
        // The chooser runs modally on the stack; the operator's hidden columns are applied
        // afterwards so that a changed choice shows at once.
        ui::showModal(&chooser);
        gridcolumns::HideGridColumns(objectName(), grid_, *dm_.connection(), dm_.appState().OperatorName);
      });
    menu.exec(grid_->viewport()->mapToGlobal(p));
  });
  root->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  root->addWidget(footer_);
  resize(1100, 600);
}

// Only the first show sets the dates and queries; later show events keep what the user has
// entered. Opened on 15 March, the range becomes 1 to 15 March. The columns are hidden after that
// first query.
void TfrmStat_mx1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  const QDate today = Clock::today();
  dtStart->setDate(QDate(today.year(), today.month(), 1));
  dtEnd->setDate(today);
  BitBtn1Click();
  // lodgehome hides no columns per operator.
  if (dm_.appState().Product != ProductKind::Home)
    gridcolumns::HideGridColumns(objectName(), grid_, *dm_.connection(), dm_.appState().OperatorName);
}

void TfrmStat_mx1::BitBtn1Click() { query(false); }

void TfrmStat_mx1::BitBtn2Click() { query(true); }

// Shared by both buttons; byPeriod false fills the ledger by the day of payment, true by the day
// the money fell due. FillChargeLedger prepares the rows that DailyReportSql then reads, so the
// two calls cannot change places.
void TfrmStat_mx1::query(bool byPeriod) {
  grid_->setFocus();
  const QString from = dtStart->date().toString(QStringLiteral("yyyyMMdd"));
  const QString to = dtEnd->date().toString(QStringLiteral("yyyyMMdd"));
  // Text in the form yyyyMMdd sorts like the dates themselves, so 20240131 is less than 20240201.
  // Equal dates pass and give a report of one day.
  if (from > to) return ui::info(QStringLiteral("开始日期不能大于结束日期！"));
  try {
    dm_.FillChargeLedger(byPeriod, from, to, QString());
    cdsBill.open(reports::DailyReportSql());
  } catch (const std::exception& e) {
    // On failure the method stops before the model refresh and the footer, so the footer keeps the
    // sums of the previous run.
    return ui::info(QStringLiteral("报表没有生成：") + QString::fromUtf8(e.what()));
  }
  model_->refresh();
  ui::SetWrappedFooter(footer_, SumsText(cdsBill, footerSums_, QStringLiteral("合计")));
}

// Opens the ledger for the single day of the current row. The row's thismonth must be a full date
// such as 20240315; a value that does not parse as yyyyMMdd, 202403 for example, ends the method
// without a message.
void TfrmStat_mx1::DetailClick() {
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return;
  const QString key = db::displayText(cdsBill.valueAt(currentRow(grid_, cdsBill), cdsBill.fieldIndex("thismonth")));
  const QDate day = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
  if (!day.isValid()) return;
  TfrmStat_mx ledger(dm_, dm_.appSettings(), dispatcher_);
  // Both ends are set to the same day before the ledger is shown, which limits it to that day.
  ledger.dtStart->setDate(day);
  ledger.dtEnd->setDate(day);
  ui::showModal(&ledger);
}

// Builds the monthly report for the current year but runs no query; the grid is filled once
// query() is called through one of the buttons.
TfrmStat_mx2::TfrmStat_mx2(DataModule& dm, Tclass_ctr_form& dispatcher, QWidget* parent)
    : QDialog(parent), dm_(dm), dispatcher_(dispatcher), cdsBill(dm.connection()) {
  setObjectName(QStringLiteral("frmStat_mx2"));
  setWindowTitle(QStringLiteral("月收费报表"));
  auto* root = new QVBoxLayout(this);
  QHBoxLayout* h = reportFrame(this, root, [this] { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); },
                               [this] { DetailClick(); });
  QWidget* box = h->parentWidget();
  h->addWidget(new QLabel(QStringLiteral("房号："), box));
  edtCheck = new QLineEdit(box);
  edtCheck->setObjectName(QStringLiteral("edtCheck"));
  h->addWidget(edtCheck);
  h->addWidget(new QLabel(QStringLiteral("统计年份："), box));
  year = new QSpinBox(box);
  year->setObjectName(QStringLiteral("RzSpinEdit1"));
  year->setRange(1990, 2100);
  year->setValue(Clock::today().year());
  h->addWidget(year);
  h->addWidget(new QLabel(QStringLiteral("年"), box));
  addButton(this, h, "BitBtn1", "根据财务收费日期查询", [this] { BitBtn1Click(); });
  // lodgehome's report can also be built by the month the money fell due.
  addButton(this, h, "BitBtn2", "根据应收日期查询", [this] { BitBtn2Click(); })
      ->setVisible(dm.appState().Product == ProductKind::Home);
  h->addStretch();

  // Columns 2 to 7, from 每月租金 to 收费类型, are supplied by LookupModel from its own table. They must
  // keep this place and order.
  std::vector<db::TableModel::Column> cols = {{"glc", officeCaption(dm)},         {"fw_code", "房号"},      {"rent", "每月租金"},
                                              {"sbyj", "入住押金"},      {"zkhname", "客户名称"},  {"startdate", "合同开始日期"},
                                              {"enddate", "合同结束日期"}, {"jzlx", "收费类型"}, {"hj", "合计"}};
  const char* months[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
  for (int k = 0; k < 12; ++k) cols.push_back({QStringLiteral("month%1").arg(k + 1), QString::fromUtf8(months[k])});
  model_ = new LookupModel(&cdsBill, cols, this);
  // The month columns are marked as money by field name, so this does not depend on their
  // position.
  for (int k = 1; k <= 12; ++k) model_->setMoney(QStringLiteral("month%1").arg(k), true);
  grid_ = readOnlyGrid(this, model_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("查看明细"), this, [this] { DetailClick(); });
    menu.exec(grid_->viewport()->mapToGlobal(p));
  });
  root->addWidget(grid_, 1);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  // The range matches the twelve steps that query() reports, one scale for the whole year.
  progress_->setRange(0, 12);
  progress_->setValue(0);
  progress_->hide();  // shown while the report is built: idle, it looks like an empty box
  root->addWidget(progress_);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  root->addWidget(footer_);
  resize(1100, 600);
}

void TfrmStat_mx2::BitBtn1Click() { query(false); }

void TfrmStat_mx2::BitBtn2Click() { query(true); }

// Runs in three stages: build the year's report, load the house and tenancy figures for the lookup
// columns, then open the list. byDueDate chooses the month a sum is counted in, that of payment or
// that in which it fell due. Houses that could not be worked out come back as failures and do not
// stop the run.
void TfrmStat_mx2::query(bool byDueDate) {
  grid_->setFocus();
  db::Connection& c = *dm_.connection();
  progress_->setValue(0);
  progress_->show();
  QStringList failures;
  {
    // The busy window lives as long as this block, so it is gone before the lookups are read and
    // before a message can appear.
    ui::BusyWindow busy(this, progress_);
    failures = reports::BuildMonthlyReport(c, QString::number(year->value()), [&busy](int n) { busy.step(n, 12); },
                                           dm_.appState().Product == ProductKind::Home, byDueDate);
  }
  try {
    // The lookups by house code: the house's rent, the current tenancy's figures.
    auto* lookup = static_cast<LookupModel*>(model_);
    // Without clearing, a house whose tenancy has ended since the last run would still show its
    // former tenant. The cast on model_ holds because the constructor creates it as a LookupModel.
    lookup->values.clear();
    db::Query q(&c);
    q.open(QStringLiteral("select code,fwlx,expand5 from baseinfo where flag=4"));
    for (q.first(); !q.eof(); q.next())
      lookup->values[q.asString(QStringLiteral("code")).toLower()].insert(QStringLiteral("expand5"),
                                                                          q.value(QStringLiteral("expand5")));
    // Adds to the entries made for the rents, or creates one for a house without a rent row. If a
    // house has several current tenancies, the one read last replaces the others, as the keys are
    // the same.
    q.open(QStringLiteral("select zkhname,sbyj,fw_code,startdate,enddate,jzlx from client_into where istrue=true"));
    for (q.first(); !q.eof(); q.next()) {
      QVariantMap& v = lookup->values[q.asString(QStringLiteral("fw_code")).toLower()];
      for (const char* f : {"zkhname", "sbyj", "startdate", "enddate", "jzlx"})
        v.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
    }
    // The house number box is read here, so it narrows the list that is shown and not the report
    // that was built above.
    cdsBill.open(reports::MonthlyReportSql(edtCheck->text()));
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  model_->refresh();
  std::vector<std::pair<QString, QString>> sums{{QStringLiteral("hj"), QStringLiteral("合计")}};
  for (int k = 1; k <= 12; ++k) sums.push_back({QStringLiteral("month%1").arg(k), QStringLiteral("%1月").arg(k)});
  // The sums cover the rows of the opened list, so with a house number entered the footer shows
  // the totals of the matching houses.
  ui::SetWrappedFooter(footer_, SumsText(cdsBill, sums, QStringLiteral("记录数：%1").arg(cdsBill.recordCount())));
  // Comes last so that the finished report already stands behind the warning.
  if (!failures.isEmpty()) ui::info(reports::FailureWarning(failures));
}

// Opens the ledger for the current row's house over a whole calendar year, for 2024 from 1 January
// to 31 December. The year is the one in the spin box at the moment of the click.
void TfrmStat_mx2::DetailClick() {
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return;
  const QString house = db::displayText(cdsBill.valueAt(currentRow(grid_, cdsBill), cdsBill.fieldIndex("fw_code")));
  TfrmStat_mx ledger(dm_, dm_.appSettings(), dispatcher_);
  ledger.dtStart->setDate(QDate(year->value(), 1, 1));
  ledger.dtEnd->setDate(QDate(year->value(), 12, 31));
  ledger.edtCheck->setText(house);
  ui::showModal(&ledger);
}
