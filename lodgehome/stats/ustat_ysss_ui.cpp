/*
 * Two windows that compute figures for a chosen month, both by one path: the year and month boxes
 * become a month text, a home_stats rebuild refills a work table, the old rows are closed, and the
 * query is opened again for the grid and the footer. The dialog has a query, model and grid for
 * each of its four tabs, yet pages 0, 2 and 3 rebuild the same table, dzday, so a rebuild must run
 * right before its page is opened. The roll window puts a month choice in place of its base
 * window's range box and reuses that window's query, model and grid.
 */
#include "lodgehome/stats/ustat_ysss_ui.h"

#include <QBoxLayout>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QAction>

#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "common/reports/grid_paint_ui.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"

namespace {

using Column = db::TableModel::Column;
using Sums = std::vector<std::pair<QString, QString>>;

const QColor kLightGreen(192, 220, 192), kPink(241, 201, 213);

QString s(const char* text) { return QString::fromUtf8(text); }

// The box and then its unit label are appended to the row, so the order of calls is the order on
// screen. The range is set here, before a caller sets a value: a new QSpinBox ends at 99 and would
// cut a year down to that.
QSpinBox* spin(QWidget* parent, QBoxLayout* row, const char* name, int low, int high, const char* unit) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(low, high);
  row->addWidget(box);
  row->addWidget(new QLabel(s(unit), parent));
  return box;
}

// A view does not own its model, so the caller must give the model an owner; the pages make it a
// child of the dialog.
QTableView* readOnlyGrid(QWidget* parent, const char* name, db::TableModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return grid;
}

// The fee columns with their configured captions: the four meter fees (by the given fields),
// TV, other and the six custom fees.
void addFeeColumns(std::vector<Column>& cols, const Settings& st, const std::array<const char*, 4>& meters,
                   const char* tv, const char* other) {
  // Position ties a field to its caption: the third field, df on the detail pages and ydfy on the
  // roll, takes MeterNames[2]. Callers must therefore list the meter fields in the order of the
  // settings.
  for (int i = 0; i < 4; ++i) cols.push_back({QString::fromLatin1(meters[i]), st.MeterNames[i] + s("费用")});
  cols.push_back({QString::fromLatin1(tv), st.FeeNameTv});
  cols.push_back({QString::fromLatin1(other), st.FeeNameOther});
  // Field numbers start at 1 and the names at 0: field1 shows CustomFeeNames[0], field6 shows
  // CustomFeeNames[5].
  for (int i = 0; i < 6; ++i) cols.push_back({QStringLiteral("field%1").arg(i + 1), st.CustomFeeNames[i]});
}

// The footer sums of every column from `from` on.
Sums sumsFrom(const std::vector<Column>& cols, size_t from) {
  Sums out;
  for (size_t c = from; c < cols.size(); ++c) out.push_back({cols[c].field, cols[c].caption});
  return out;
}

}  // namespace

// Prepares the column lists and the footer sums first, then builds the four pages in one loop. No
// query runs here; the first one waits for showEvent.
TfrmStat_ysss::TfrmStat_ysss(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmStat_ysss"));
  setWindowTitle(s("每月实收未收统计"));
  const Settings& st = dm.appSettings();
  auto* root = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  root->addWidget(PageControl1, 1);

  // The order counts twice: the footer sums start at index 5 (wsfy), and the text rule of page 2
  // looks for index 8 (fw_id). A column put in before either of them shifts both numbers.
  std::vector<Column> detail = {{"thismonth", s("收费日期")}, {"glc", s("管理处")},    {"fw_code", s("房号")},
                                {"khname", s("客户名称")},    {"czy", s("费用项目")},  {"wsfy", s("上次结余")},
                                {"ssje", s("财务实收金额")},  {"gz", s("本次结余")},   {"fw_id", s("收费方式")},
                                {"zjyxq", s("租金有效期")},   {"enddate", s("合同结束日期")}, {"jzlx", s("收费类型")},
                                {"fwzj_new", s("每月租金")},  {"zj", s("租金")},       {"cqgf", s("押金")},
                                {"dj", s("定金")},            {"wyj", s("违约金")}};
  addFeeColumns(detail, st, {"rsf", "lsf", "df", "mqf"}, "dsf", "qtf");
  for (const auto& [f, c] : {std::pair{"znj", "滞纳金"}, {"pcf", "其他收入"}, {"wh", "其他支出"},
                             {"js_man", "审核人"}, {"js_date", "审核时间"}})
    detail.push_back({QString::fromLatin1(f), s(c)});
  // wsfy stands at index 5 here too, where the sums of this page begin.
  std::vector<Column> open = {{"thismonth", s("收费日期")}, {"glc", s("管理处")},   {"fw_code", s("房号")},
                              {"khname", s("客户名称")},    {"czy", s("费用项目")}, {"wsfy", s("上次结余")},
                              {"ysje", s("应收金额")},      {"enddate", s("合同结束日期")}, {"jzlx", s("收费类型")},
                              {"zj", s("租金")}};
  addFeeColumns(open, st, {"rsf", "lsf", "df", "mqf"}, "dsf", "qtf");

  struct Layout {
    const char* caption;
    std::vector<Column> cols;
    Sums sums;
  };
  Sums detailSums = sumsFrom(detail, 5);
  // Texts and dates stand between the amounts from index 5 on, so the list is filtered by kind: a
  // field stays when isMoneyField accepts it or when it is dj, df, gz or wh. Those four are also
  // declared as money on the models below.
  detailSums.erase(std::remove_if(detailSums.begin(), detailSums.end(),
                                  [](const auto& p) {
                                    return !db::isMoneyField(p.first) && p.first != QLatin1String("dj") &&
                                           p.first != QLatin1String("df") && p.first != QLatin1String("gz") &&
                                           p.first != QLatin1String("wh");
                                  }),
                   detailSums.end());
  Sums openSums = sumsFrom(open, 5);
  // Here the filter works the other way round: all fields from index 5 on are summed except the
  // two named. A further text column would be summed as well unless it is named here.
  openSums.erase(std::remove_if(openSums.begin(), openSums.end(),
                                [](const auto& p) { return p.first == QLatin1String("enddate") || p.first == QLatin1String("jzlx"); }),
                 openSums.end());
  // The position in this array is the page number that Query switches on, so an entry moved here
  // would show its caption and columns over another page's rows.
  Layout layouts[4] = {
      {"本月实收统计",
       {{"glc", s("管理处")}, {"thismonth", s("费用月份")}, {"fw_code", s("房号")}, {"khname", s("客户名称")},
        {"ysje", s("应收金额")}, {"ssje", s("财务实收金额")}},
       {{"ysje", s("应收金额")}, {"ssje", s("财务实收金额")}}},
      {"本月未收统计",
       {{"glc", s("管理处")}, {"thismonth", s("抄表月份")}, {"fw_code", s("房号")}, {"lxr", s("客户名称")},
        {"je", s("应收金额")}},
       {{"je", s("应收金额")}}},
      {"实收明细表", detail, detailSums},
      {"未收明细表", open, openSums},
  };

  const QDate today = Clock::today();
  for (int i = 0; i < 4; ++i) {
    Page& p = pages_[i];
    auto* tab = new QWidget(PageControl1);
    auto* v = new QVBoxLayout(tab);
    auto* h = new QHBoxLayout;
    v->addLayout(h);
    h->addWidget(new QLabel(s("抄表月份："), tab));
    // The object names are the same on all four pages, so a search by name has to start from the
    // page's own tab.
    p.year = spin(tab, h, "RzSpinEdit1", 1990, 2100, "年");
    p.month = spin(tab, h, "RzSpinEdit2", 0, 99, "月");
    p.year->setValue(today.year());
    p.month->setValue(today.month());
    p.query = new QPushButton(s("查询显示"), tab);
    p.query->setObjectName(QStringLiteral("btnQuery"));
    h->addWidget(p.query);
    h->addStretch();
    // The model is given a plain pointer to this query. Query() therefore closes and reopens the
    // same object and does not put a new one in its place.
    p.data = std::make_unique<db::Query>(dm.connection());
    p.model = new db::TableModel(p.data.get(), layouts[i].cols, this);
    p.model->setMoney(QStringLiteral("je"), true);
    for (const char* f : {"dj", "df", "gz", "wh"}) p.model->setMoney(QString::fromLatin1(f), true);
    // On the two detail pages thismonth is captioned as the day of payment and shown as a day; on
    // pages 0 and 1 the same field is captioned as a month.
    if (i == 2 || i == 3) p.model->setDayText(QStringLiteral("thismonth"));
    p.grid = readOnlyGrid(tab, "cxGrid", p.model);
    if (i == 2) {
      // 收费方式: the charge type's code.
      auto* delegate = new CellColourDelegate([](const QModelIndex&) { return QColor(); }, p.grid);
      delegate->setTextRule([this](const QModelIndex& index) {
        Page& page = pages_[2];
        if (index.column() != 8) return QString();
        const QVariant id = page.data->valueAt(index.row(), page.data->fieldIndex(QStringLiteral("fw_id")));
        // The code is looked up in the database each time the rule is asked for a cell with an id,
        // with no cache between. The id passes through toLongLong, so only a number gets into the
        // SQL text.
        return id.isNull() ? QString() : dm_.connection()->scalar(QStringLiteral("select code from baseinfo where flag=305 and id=") + QString::number(id.toLongLong())).toString();
      });
      p.grid->setItemDelegate(delegate);
    }
    v->addWidget(p.grid, 1);
    p.footer = new QLabel(tab);
    p.footer->setObjectName(QStringLiteral("Footer"));
    v->addWidget(p.footer);
    PageControl1->addTab(tab, s(layouts[i].caption));
    const Sums sums = layouts[i].sums;
    // Page number and sums are captured by value, because layouts ends with the constructor while
    // the clicks come later. The footer totals are computed only when Query returns true, from the
    // rows it has just opened.
    connect(p.query, &QPushButton::clicked, this, [this, i, sums] {
      if (Query(i))
        ui::SetWrappedFooter(pages_[i].footer,
                             SumsText(*pages_[i].data, sums, QStringLiteral("记录数：%1").arg(pages_[i].data->recordCount())));
    });
  }
  auto* note = new QLabel(
      s("说明：这里的抄表收租费用，是以抄表时间来计算，不是以财务收费日期为计算标准（今天情况功能的统计是以财务收费日期为统计的）。"),
      this);
  note->setWordWrap(true);
  root->addWidget(note);
  // A change of tab clicks that page's button, so the page is rebuilt for its own year and month;
  // rows left in dzday by another page are not taken for its own. The index is -1 when no tab is
  // current.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (shown_ && index >= 0) pages_[index].query->click();
  });
  resize(1100, 620);
}

TfrmStat_ysss::~TfrmStat_ysss() = default;

// Only the first showing runs a query. shown_ is set after setCurrentIndex, so a move to page 0
// does not query through currentChanged on top of the click below. A later showing returns early
// and keeps the rows.
void TfrmStat_ysss::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  PageControl1->setCurrentIndex(0);
  shown_ = true;
  pages_[0].query->click();
}

// Rebuilds, empties the grid, then opens the page's list. Both ways of failing show a message and
// return false, which keeps the button's handler from writing totals.
bool TfrmStat_ysss::Query(int index) {
  Page& p = pages_[index];
  const QString month = home::MonthText(p.year->value(), p.month->value());
  db::Connection& c = *dm_.connection();
  home::RebuildResult result;
  {
    // The inner block ends the busy window before a message box can open.
    ui::BusyWindow busy(this);
    // Page 1 has no rebuild: result keeps its empty failed text, ok() is true, and the open bills
    // are read directly.
    switch (index) {
      case 0: result = home::BuildReceivedMonth(c, month); break;
      case 2: result = home::BuildReceivedDetail(c, month); break;
      case 3: result = home::BuildUnreceivedDetail(c, month); break;
      default: break;
    }
  }
  // Done before the result is looked at, so that a failed rebuild leaves an empty grid and not the
  // rows of an earlier month.
  p.data->close();
  p.model->refresh();
  if (!result.ok()) {
    p.footer->clear();
    ui::info(s("统计没有完成，没有显示不完整的结果：") + result.failed);
    return false;
  }
  try {
    // Pages 0, 2 and 3 read with the same SQL; what differs is what the rebuild above has put into
    // dzday.
    p.data->open(index == 1 ? home::UnreceivedMonthSql(month) : home::LedgerListSql());
  } catch (const db::Error& e) {
    ui::info(e.message());
    return false;
  }
  p.model->refresh();
  return true;
}

TfrmQry_sd1::TfrmQry_sd1(DataModule& dm_, QWidget* parent) : TfrmBase_Qry(dm_, parent) {
  setObjectName(QStringLiteral("frmQry_sd1"));
  setWindowTitle(s("收费统计表"));
  grpRange->hide();
  // A widget on a toolbar is shown and hidden through its action, so the action that holds
  // btnRefresh is searched for.
  for (QAction* a : toolBar->actions())
    if (toolBar->widgetForAction(a) == btnRefresh) a->setVisible(false);
  auto* box = new QGroupBox(s("查询条件"), this);
  auto* h = new QHBoxLayout(box);
  h->addWidget(new QLabel(s("统计月份："), box));
  RzSpinEdit1 = spin(box, h, "RzSpinEdit1", 1990, 2100, "年");
  RzSpinEdit2 = spin(box, h, "RzSpinEdit2", 0, 99, "月");
  btnQuery = new QPushButton(s("查询显示"), box);
  btnQuery->setObjectName(QStringLiteral("btnQuery"));
  h->addWidget(btnQuery);
  h->addStretch();
  // Relies on the base window having a QVBoxLayout; the cast does not check it. The month box goes
  // in right after the hidden range box and so takes its place on screen.
  auto* root = static_cast<QVBoxLayout*>(layout());
  root->insertWidget(root->indexOf(grpRange) + 1, box);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  root->addWidget(ProgressBar1);
  Footer = new QLabel(this);
  Footer->setObjectName(QStringLiteral("Footer"));
  root->addWidget(Footer);
  auto* note = new QLabel(s("有新租金额则表示该房号本月有入住，有退房金额则表示本月有退房，通过此表可知入住退房情况及闲置情况"
                            "(实收金额为0得表示还没收费的)。"),
                          this);
  note->setWordWrap(true);
  root->addWidget(note);
  connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });

  auto* paint = new CellColourDelegate([this](const QModelIndex& i) { return RowColour(i.row()); }, cxGrid);
  paint->setTextRule([this](const QModelIndex& i) {
    // The column is found by its caption, not its number, so it may move, but the text must stay
    // equal to the one in setColumns.
    if (dsBill.headerData(i.column(), Qt::Horizontal).toString() != s("房屋类型")) return QString();
    const QVariant id = cdsBill.valueAt(i.row(), cdsBill.fieldIndex(QStringLiteral("expand8")));
    if (id.isNull()) return QString();
    return dm.connection()
        ->scalar(QStringLiteral("select code from baseinfo where flag=13 and id=") + QString::number(id.toLongLong()))
        .toString();
  });
  cxGrid->setItemDelegate(paint);
  setColumns();
  resize(1200, 640);
}

void TfrmQry_sd1::setColumns() {
  const Settings& st = dm.appSettings();
  std::vector<Column> cols = {{"thismonth", s("抄表月份")}, {"glc", s("管理处")},      {"fw_code", s("房号")},
                              {"lxr", s("客户名称")},       {"expand8", s("房屋类型")},  {"mj", s("房屋面积")},
                              {"mj1", s("未租面积")},       {"yskye", s("结余")},        {"yxq", s("租金有效期")},
                              {"xzrq", s("新租日期")},      {"xzje", s("新租金额")},     {"tfrq", s("退房日期")},
                              {"tfje", s("退房金额")},      {"ysje", s("应收金额")},     {"ssje", s("财务实收")},
                              {"fwzj", s("收取房租")}};
  addFeeColumns(cols, st, {"rsfy", "lsfy", "ydfy", "mqfy"}, "dsf", "swf");
  cols.push_back({QStringLiteral("znj"), s("滞纳金")});
  // Row m belongs to MeterNames[m], as with the fees, and gives three columns: for m = 2 these are
  // db1 (before), db2 (after) and dbyl (usage).
  const char* readings[4][3] = {{"rs1", "rs2", "rsyl"}, {"ls1", "ls2", "lsyl"}, {"db1", "db2", "dbyl"}, {"mq1", "mq2", "mqyl"}};
  for (int m = 0; m < 4; ++m) {
    cols.push_back({QString::fromLatin1(readings[m][0]), st.MeterNames[m] + s("前")});
    cols.push_back({QString::fromLatin1(readings[m][1]), st.MeterNames[m] + s("后")});
    cols.push_back({QString::fromLatin1(readings[m][2]), st.MeterNames[m] + s("用量")});
  }
  dsBill.setColumns(cols);
  // Every amount, area, reading and usage is summed in the footer.
  sums_.clear();
  // The footer list is made by exclusion: a new text or date column has to be added to these names
  // or it will be summed. yskye is among them and gets no total.
  for (const Column& c : cols)
    if (!QStringList{"thismonth", "glc", "fw_code", "lxr", "expand8", "yskye", "yxq", "xzrq", "tfrq"}.contains(c.field))
      sums_.push_back({c.field, c.caption});
  for (const char* f : {"xzje", "tfje", "ysje", "ssje", "fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "znj"})
    dsBill.setMoney(QString::fromLatin1(f), true);
  for (const char* f : {"rs1", "rs2", "rsyl", "ls1", "ls2", "lsyl", "db1", "db2", "dbyl", "mq1", "mq2", "mqyl", "mj", "mj1"})
    dsBill.setMoney(QString::fromLatin1(f), false);
}

void TfrmQry_sd1::FormShow() {
  const QDate today = Clock::today();
  RzSpinEdit1->setValue(today.year());
  RzSpinEdit2->setValue(today.month());
}

// Same order as TfrmStat_ysss::Query: rebuild, empty grid and footer, then open, so that a failure
// leaves no rows or totals of an earlier month on screen.
void TfrmQry_sd1::btnQueryClick() {
  cxGrid->setFocus();
  const QString month = home::MonthText(RzSpinEdit1->value(), RzSpinEdit2->value());
  home::RollResult result;
  {
    ui::BusyWindow busy(this, ProgressBar1);
    result = home::BuildMonthlyRoll(*dm.connection(), month, busy.stepper());
  }
  cdsBill.close();
  dsBill.refresh();
  Footer->clear();
  if (!result.ok()) return ui::info(s("收费统计表没有生成，没有显示不完整的结果：") + result.failed);
  try {
    cdsBill.open(home::MonthlyRollSql());
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  dsBill.refresh();
  ui::SetWrappedFooter(Footer, SumsText(cdsBill, sums_, QStringLiteral("记录数：%1").arg(cdsBill.recordCount())));
  // Unusable areas do not stop the roll: it is already on screen when the houses counted with area
  // 0 are named.
  if (!result.badArea.isEmpty())
    ui::info(s("以下房号的面积为空或不是数字，按0计算：") + result.badArea.join(QStringLiteral("、")));
}

// A line without a tenant name keeps the grid's own colour. One with a name is green, and turns
// pink when its rent date is reached or its yskye is above 0.
QColor TfrmQry_sd1::RowColour(int row) const {
  if (!cdsBill.isOpen() || row < 0 || row >= cdsBill.recordCount()) return {};
  auto value = [&](const char* f) { return cdsBill.valueAt(row, cdsBill.fieldIndex(QString::fromLatin1(f))); };
  if (db::displayText(value("lxr")).isEmpty()) return {};
  QColor colour = kLightGreen;
  const QVariant until = value("yxq");
  // The first ten characters drop a time part: "2024-05-31 00:00:00" is read as 2024-05-31. That
  // line is green on 30 May and pink from 31 May on, the day itself included. An empty or
  // unreadable date gives an invalid QDate and does not colour the line.
  const QDate untilDay = QDate::fromString(db::displayText(until).left(10), QStringLiteral("yyyy-MM-dd"));
  if (untilDay.isValid() && Clock::today() >= untilDay) colour = kPink;
  if (value("yskye").toDouble() > 0) colour = kPink;
  return colour;
}

// A new window is made on each call of the factory. It holds dm by reference, so dm must outlive
// the dispatcher's use of it.
void RegisterHomeStatForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(116, [&dm] { return new TfrmQry_sd1(dm); });
}
