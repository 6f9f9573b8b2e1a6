/*
 * Builds a tabbed analysis dialog from the page descriptions of ylfx::Pages, giving every tab a
 * grid, a footer and, where described, a line or pie chart. Tab changes and buttons lead to Query
 * or ShowTenants, which fetch a pair of SQL texts, empty the page and hand the texts to showChart
 * and showRows. The deposits page needs only the list, and the vacancy page runs a fill before its
 * list is read. Views are stored by page kind, while order_ translates a tab index into a kind, so
 * both must be filled together. A tab change empties all pages before the new one loads.
 */
#include "common/reports/uylfx_ui.h"
#include "common/reports/report_text.h"

#include <QBarCategoryAxis>
#include <cmath>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/vacancy.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/wrapped_footer.h"

namespace {

using reports_text::s;

// The function code of the window in the dispatcher's table ("act_ylfx").
constexpr int kProfitAnalysisCode = 10;

// "yyyyMMdd" as the axis shows it.
QString dayLabel(const QString& key) {
  // "20240305" becomes "03-05"; a key that is no valid date is shown unchanged.
  const QDate d = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
  return d.isValid() ? d.toString(QStringLiteral("MM-dd")) : key;
}

}  // namespace

// What one tab needs at run time. Pointers to parts a page does not have stay null, and the
// methods test from, line and pie instead of asking for the page kind. The struct owns only the
// query; the widgets and the model belong to their Qt parents, and the model keeps a plain pointer
// to the query.
struct Tfrm_ylfx::PageView {
  ylfx::Page page;
  QWidget* widget = nullptr;
  std::unique_ptr<db::Query> rows;
  db::TableModel* model = nullptr;
  QTableView* grid = nullptr;
  QLabel* footer = nullptr;
  QDateEdit *from = nullptr, *to = nullptr;
  QChart* chart = nullptr;
  QLineSeries* line = nullptr;
  QBarCategoryAxis* days = nullptr;
  QValueAxis* values = nullptr;
  QPieSeries* pie = nullptr;
  // The vacancy page.
  QSpinBox *year = nullptr, *month = nullptr;
  QLineEdit *building = nullptr, *office = nullptr;
  QProgressBar* progress = nullptr;
};

Tfrm_ylfx::Tfrm_ylfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_ylfx"));
  setWindowTitle(s("盈利分析图解"));
  auto* root = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("RzPageControl1"));
  root->addWidget(tabs_);
  // Tabs appear in the order of this list, which buildPage also records in order_.
  for (const ylfx::Page& page : ylfx::Pages(dm_.appState(), dm_.appSettings())) buildPage(page);
  resize(1180, 720);
  tabs_->setCurrentIndex(0);  // the vacancy page, which runs only on "查询显示"
  // Connected last on purpose: adding the first tab already emits currentChanged, and an earlier
  // connection would run pageChanged while the dialog is still being built.
  connect(tabs_, &QTabWidget::currentChanged, this, &Tfrm_ylfx::pageChanged);
}

Tfrm_ylfx::~Tfrm_ylfx() {
  // The grids outlive the datasets (they go with the dialog's children): let go of them first.
  for (auto& [kind, v] : views_) v->model->setQuery(nullptr);
}

// Assembles one tab from top to bottom: input bar, progress bar, note, splitter with chart and
// grid, footer. The view is moved into views_ at the very end, so the click handlers capture the
// page kind and look the view up when they run, instead of holding the local pointer.
void Tfrm_ylfx::buildPage(const ylfx::Page& page) {
  auto v = std::make_unique<PageView>();
  v->page = page;
  v->widget = new QWidget(tabs_);
  v->widget->setObjectName(page.objectName);
  auto* layout = new QVBoxLayout(v->widget);
  auto* bar = new QHBoxLayout;
  QWidget* w = v->widget;
  const ylfx::PageKind kind = page.kind;
  const bool home = ylfx::IsLodgehome(dm_.appState());

  if (kind == ylfx::PageKind::Vacancy) {
    auto* group = new QGroupBox(s("分析周期"), w);
    auto* g = new QHBoxLayout(group);
    const QDate today = Clock::today();
    v->year = analysis::Spin(w, "edtYear", 2000, 2050, today.year());
    v->month = analysis::Spin(w, "edtMonth", 1, 12, today.month());
    v->building = new QLineEdit(w);
    v->building->setObjectName(QStringLiteral("edtBuilding"));
    v->office = new QLineEdit(w);
    v->office->setObjectName(QStringLiteral("edtOffice"));
    g->addWidget(new QLabel(s("开始月份："), w));
    g->addWidget(v->year);
    g->addWidget(new QLabel(s("年"), w));
    g->addWidget(v->month);
    g->addWidget(new QLabel(s("月"), w));
    // This program filters by building, the sister program by office.
    auto* buildingLabel = new QLabel(s("楼栋号："), w);
    auto* officeLabel = new QLabel(s("管理处："), w);
    g->addWidget(buildingLabel);
    g->addWidget(v->building);
    g->addWidget(officeLabel);
    g->addWidget(v->office);
    // Both fields exist in either program and one is merely hidden, so analyseVacancy can read
    // both without a null check.
    buildingLabel->setVisible(!home);
    v->building->setVisible(!home);
    officeLabel->setVisible(home);
    v->office->setVisible(home);
    bar->addWidget(group);
  } else if (!page.fromLabel.isEmpty()) {
    const auto picker = [w](const char* name) {
      auto* d = new QDateEdit(Clock::today(), w);
      d->setObjectName(QString::fromLatin1(name));
      d->setCalendarPopup(true);
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00")) + 48);
      return d;
    };
    v->from = picker("dtStart");
    v->to = picker("dtEnd");
    bar->addWidget(new QLabel(page.fromLabel, w));
    bar->addWidget(v->from);
    bar->addWidget(new QLabel(page.toLabel, w));
    bar->addWidget(v->to);
  } else if (kind == ylfx::PageKind::TenantTypes) {
    const std::pair<const char*, ylfx::Tenants> buttons[] = {
        {"全部租户", ylfx::Tenants::All}, {"目前在租租户", ylfx::Tenants::Current}, {"已退房租户", ylfx::Tenants::Former}};
    const char* names[] = {"btnAll", "btnCurrent", "btnFormer"};
    int i = 0;
    for (const auto& [caption, which] : buttons) {
      QPushButton* b = analysis::Button(w, names[i++], caption);
      // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
      const ylfx::Tenants t = which;
      connect(b, &QPushButton::clicked, this, [this, t] { ShowTenants(t); });
      bar->addWidget(b);
    }
  }
  // The remaining pages get no query button: the tenant page has its own three, and the deposits
  // page is loaded by pageChanged.
  if (kind == ylfx::PageKind::Vacancy || !page.fromLabel.isEmpty()) {
    QPushButton* run = analysis::Button(w, "btnQuery", "查询显示");
    connect(run, &QPushButton::clicked, this, [this, kind] { Query(kind); });
    bar->addWidget(run);
  }
  QPushButton* exportButton = analysis::Button(w, "btnExport", "导出");
  connect(exportButton, &QPushButton::clicked, this, [this, kind] { Export(kind); });
  bar->addWidget(exportButton);
  bar->addStretch();
  layout->addLayout(bar);
  if (kind == ylfx::PageKind::Vacancy) {
    v->progress = new QProgressBar(w);
    v->progress->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(v->progress);
  }
  if (!page.note.isEmpty()) {
    auto* note = new QLabel(page.note, w);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    layout->addWidget(note);
  }

  auto* split = new QSplitter(Qt::Vertical, w);
  if (page.chart != ylfx::ChartKind::None) {
    v->chart = new QChart;
    v->chart->setTitle(page.chartTitle);
    if (page.chart == ylfx::ChartKind::Line) {
      v->chart->legend()->hide();
      v->line = new QLineSeries;
      v->line->setName(page.axisY);
      v->line->setColor(Qt::red);
      v->line->setPointsVisible(true);
      v->line->setPointLabelsVisible(true);
      v->line->setPointLabelsFormat(QStringLiteral("@yPoint"));
      v->line->setPointLabelsClipping(false);
      v->chart->addSeries(v->line);
      v->days = new QBarCategoryAxis;
      v->days->setTitleText(page.axisX);
      v->values = new QValueAxis;
      v->values->setTitleText(page.axisY);
      v->values->setLabelFormat(QStringLiteral("%.0f"));
      // Measured with a CJK face, a vertical Chinese title is not cut to an ellipsis.
      QFont title = v->values->titleFont();
      title.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), title.family()});
      v->values->setTitleFont(title);
      v->days->setTitleFont(title);
      v->chart->addAxis(v->days, Qt::AlignBottom);
      v->chart->addAxis(v->values, Qt::AlignLeft);
      // Attaching works only once the series and the axes have been added to the chart, so this
      // order must stay.
      v->line->attachAxis(v->days);
      v->line->attachAxis(v->values);
    } else {
      v->pie = new QPieSeries;
      v->pie->setName(page.chartTitle);
      v->chart->addSeries(v->pie);
      v->chart->legend()->setAlignment(Qt::AlignRight);
    }
    // The chart view takes ownership of the chart and deletes it with the page.
    auto* view = new QChartView(v->chart, w);
    view->setObjectName(QStringLiteral("DBChart1"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(300);
    split->addWidget(view);
    split->setStretchFactor(0, 3);
  }
  v->rows = std::make_unique<db::Query>(dm_.connection());
  std::vector<db::TableModel::Column> cols;
  for (const ylfx::Column& c : page.columns) cols.push_back({c.field, c.caption});
  v->model = new db::TableModel(v->rows.get(), cols, w);
  v->grid = new QTableView(w);
  v->grid->setObjectName(QStringLiteral("cxGrid"));
  v->grid->setModel(v->model);
  v->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->grid->verticalHeader()->hide();
  if (kind == ylfx::PageKind::Vacancy) {
    // Columns: office, house, total, then the days 1 to 31; an empty day is red.
    v->grid->setItemDelegate(new CellColourDelegate(
        [](const QModelIndex& i) {
          // Column 2 holds the total, where a "1" is a count and must stay uncoloured; the days
          // begin at column 3.
          return i.column() >= 3 && i.data().toString() == QStringLiteral("1") ? QColor(255, 0, 0) : QColor();
        },
        v->grid));
    v->grid->setColumnWidth(0, 90);
    v->grid->setColumnWidth(1, 90);
    v->grid->setColumnWidth(2, 100);
    // Three leading columns and 31 days make 34, so the last day sits in column 33.
    for (int c = 3; c < 34; ++c) v->grid->setColumnWidth(c, 26);
  }
  split->addWidget(v->grid);
  // The grid is the last pane: index 1 below a chart, index 0 on a page without one. With a chart,
  // the two share extra height 3 to 2.
  split->setStretchFactor(split->count() - 1, 2);
  layout->addWidget(split, 1);
  v->footer = analysis::AddFooter(w, layout);

  tabs_->addTab(w, page.caption);
  // Must stay in step with addTab, because pageChanged uses the tab index directly as an index
  // into order_.
  order_.push_back(kind);
  // Keyed by kind, so there can be one page per kind; a second one would replace the first view.
  views_[kind] = std::move(v);
}

// Throws std::out_of_range for a kind that has no page in this program. Of the accessors below,
// only pageWidget accepts such a kind and returns null; the chart accessors return null when the
// page exists but lacks that part.
Tfrm_ylfx::PageView& Tfrm_ylfx::view(ylfx::PageKind page) const { return *views_.at(page); }

QLineSeries* Tfrm_ylfx::lineSeries(ylfx::PageKind page) const { return view(page).line; }
QPieSeries* Tfrm_ylfx::pieSeries(ylfx::PageKind page) const { return view(page).pie; }
QChart* Tfrm_ylfx::chart(ylfx::PageKind page) const { return view(page).chart; }
QTableView* Tfrm_ylfx::grid(ylfx::PageKind page) const { return view(page).grid; }
QWidget* Tfrm_ylfx::pageWidget(ylfx::PageKind page) const {
  const auto it = views_.find(page);
  return it == views_.end() ? nullptr : it->second->widget;
}

// Empties a page without removing its widgets. The model is refreshed after the close so that the
// grid drops its rows, and the day axis is cleared with the line because its labels would
// otherwise outlive the points.
void Tfrm_ylfx::clearPage(PageView& v) {
  v.rows->close();
  v.model->refresh();
  v.footer->clear();
  if (v.line) {
    v.line->clear();
    v.days->clear();
  }
  if (v.pie) v.pie->clear();
}

void Tfrm_ylfx::closeAll() {
  for (auto& [kind, v] : views_) clearPage(*v);
}

// Every page is emptied first, even when the index is -1 because no tab is left. Pages with dates,
// deposits and tenants then load at once; the vacancy page stays empty until its button is
// pressed.
void Tfrm_ylfx::pageChanged(int index) {
  closeAll();
  if (index < 0 || index >= int(order_.size())) return;
  PageView& v = view(order_[index]);
  if (v.from) {
    // The range starts again at the current month, whatever was typed before.
    const QDate today = Clock::today();
    // On 15 March this gives 1 March to 15 March. The dates must be set before Query, which reads
    // them back from the fields.
    v.from->setDate(QDate(today.year(), today.month(), 1));
    v.to->setDate(today);
    Query(v.page.kind);
  } else if (v.page.kind == ylfx::PageKind::Deposits) {
    showRows(v, ylfx::DepositsSql());
  } else if (v.page.kind == ylfx::PageKind::TenantTypes) {
    ShowTenants(ylfx::Tenants::All);
  }
}

// The refresh between close and open makes the grid let go of the old rows before the new SQL
// runs. The footer comes last, since it is worked out from the opened query.
void Tfrm_ylfx::showRows(PageView& v, const QString& sql) {
  v.rows->close();
  v.model->refresh();
  v.rows->open(sql);
  v.model->refresh();
  ui::SetWrappedFooter(v.footer, ylfx::Footer(v.page, *v.rows));
}

// The points are fetched before the chart is touched. A page with neither line nor pie is left as
// it is.
void Tfrm_ylfx::showChart(PageView& v, const QString& sql) {
  const QList<ylfx::Point> points = ylfx::ChartPoints(*dm_.connection(), sql);
  if (v.line) {
    v.line->clear();
    v.days->clear();
    QStringList labels;
    // Starting at 1 keeps the logarithm below defined when there are no points or all of them are
    // zero.
    double top = 1;
    for (int i = 0; i < points.size(); ++i) {
      labels << dayLabel(points[i].label);
      // The x value is the position in the list, not a date: a category axis centres its labels on
      // 0, 1, 2 and so on, so point i stands over label i.
      v.line->append(i, points[i].value);
      top = std::max(top, points[i].value);
    }
    v.days->append(labels);
    v.days->setLabelsAngle(labels.size() > 12 ? -90 : 0);
    // Whole steps of 1, 2 or 5 times a power of ten, about four of them, with room for the labels.
    const double raw = top * 1.15 / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // The step grows until it reaches raw. With a top of 1000, raw is 287.5 and power 100; the
    // step goes to 200, then 500, and stays there. The axis then ends at 1500, the first multiple
    // of 500 not below 1150.
    for (double m : {2.0, 5.0, 10.0})
      if (step < raw) step = power * m;
    // Axis labels have no decimals, so a smaller step would repeat the same number. A top of 1
    // gives 0.5 here, raised to 1, and the axis runs from 0 to 2.
    step = std::max(step, 1.0);
    // Dynamic ticks anchored at 0 fall on multiples of the step; the default type would divide the
    // range by a fixed tick count.
    v.values->setTickType(QValueAxis::TicksDynamic);
    v.values->setTickAnchor(0);
    v.values->setTickInterval(step);
    v.values->setRange(0, step * std::ceil(top * 1.15 / step));
  } else if (v.pie) {
    v.pie->clear();
    const int decimals = v.page.kind == ylfx::PageKind::TenantTypes ? 0 : 2;  // clients are counted
    for (const ylfx::Point& p : points) {
      const QString type = p.label.isEmpty() ? s("(无类型)") : p.label;
      // The figure is part of the slice's label: 12 tenants read as "12", an amount of 1234.5 as
      // "1234.50".
      QPieSlice* slice = v.pie->append(type + s("：") + QString::number(p.value, 'f', decimals), p.value);
      slice->setLabelVisible(true);
    }
  }
}

// Serves the query button and pageChanged alike. The vacancy page takes its own path, and a page
// without date fields returns with nothing changed.
void Tfrm_ylfx::Query(ylfx::PageKind page) {
  PageView& v = view(page);
  if (page == ylfx::PageKind::Vacancy) return analyseVacancy(v);
  if (!v.from) return;
  const ylfx::Queries q = ylfx::DatedQueries(page, v.from->date().toString(QStringLiteral("yyyyMMdd")),
                                             v.to->date().toString(QStringLiteral("yyyyMMdd")));
  clearPage(v);  // a query that fails leaves the page empty, not showing the last result
  showChart(v, q.chart);
  showRows(v, q.list);
}

// Always works on the tenant page, whichever tab is in front, so that page must exist. Each call
// replaces both the pie and the list.
void Tfrm_ylfx::ShowTenants(ylfx::Tenants which) {
  PageView& v = view(ylfx::PageKind::TenantTypes);
  const ylfx::Queries q = ylfx::TenantQueries(which);
  clearPage(v);
  showChart(v, q.chart);
  showRows(v, q.list);
}

// The building limits which houses the fill handles, while the office is applied only by the SQL
// that reads the result. The page is emptied first, so no old rows stand beside a running progress
// bar.
void Tfrm_ylfx::analyseVacancy(PageView& v) {
  clearPage(v);
  v.progress->setValue(0);
  const vacancy::Rules rules{false, true};
  const QString office = v.office->text().trimmed();
  {
    ui::BusyWindow busy(this, v.progress);
    vacancy::FillVacancy(*dm_.connection(), v.year->value(), v.month->value(),
                         vacancy::Scope{v.building->text().trimmed(), QString()}, rules, busy.stepper());
  }
  showRows(v, vacancy::VacancyPageSql(office));
}

void Tfrm_ylfx::Export(ylfx::PageKind page) {
  // Exports the grid as it stands, and an unqueried page has no rows to give. The export right is
  // handed on to GridToExcel, not tested here.
  GetAllClass().Form.GridToExcel(view(page).grid, dm_.appState().RightExport);
}

void RegisterProfitAnalysisForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // Each call creates a new dialog without a parent. The lambda keeps a reference to dm, which
  // must therefore outlive the registration.
  dispatcher.RegisterForm(kProfitAnalysisCode, [&dm] { return new Tfrm_ylfx(dm); });
}
