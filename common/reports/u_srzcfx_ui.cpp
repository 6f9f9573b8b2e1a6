/*
 * Compares income and expense day by day for a chosen month, as two lines in a chart, as a table
 * and as totals below. The constructor ties the table model to the list_ dataset and hooks the
 * button to Analyse. Analyse has the daily figures filled for the month, reopens list_ on them and
 * walks it once to feed the lines, the sums and the axis. Grid and chart therefore show the same
 * rows.
 */
#include "common/reports/u_srzcfx_ui.h"
#include "common/reports/report_text.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/income_expense.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"

namespace {
using reports_text::s;

// Adds the series to the chart before returning it, since axes can only be attached to a series
// its chart already holds. The caller still has to attach them.
QLineSeries* line(QChart* chart, const char* name, const QColor& colour) {
  auto* series = new QLineSeries;
  series->setName(s(name));
  series->setColor(colour);
  series->setPointsVisible(true);
  chart->addSeries(series);
  return series;
}
}  // namespace

Tfrm_srzcfx::Tfrm_srzcfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), list_(dm.connection()) {
  setObjectName(QStringLiteral("frm_srzcfx"));
  setWindowTitle(s("收入支出分析图"));
  const QDate today = Clock::today();
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  year_ = analysis::Spin(this, "edtYear", 2000, 2050, today.year());
  month_ = analysis::Spin(this, "edtMonth", 1, 12, today.month());
  bar->addWidget(new QLabel(s("分析月份"), this));
  bar->addWidget(year_);
  bar->addWidget(new QLabel(s("年"), this));
  bar->addWidget(month_);
  bar->addWidget(new QLabel(s("月"), this));
  QPushButton* run = analysis::Button(this, "BitBtn22", "查询分析");
  bar->addWidget(run);
  bar->addStretch();
  root->addLayout(bar);

  auto* chart = new QChart;
  chart->setTitle(s("收入支出分析图"));
  income_ = line(chart, "收入项目", Qt::red);
  expense_ = line(chart, "支出项目", Qt::blue);
  auto* x = new QValueAxis;
  x->setTitleText(s("日期(几号)"));
  x->setRange(1, 31);
  x->setTickCount(11);  // every third day, so the labels stay whole
  x->setLabelFormat(QStringLiteral("%d"));
  axis_ = new QValueAxis;
  axis_->setTitleText(s("金额(元)"));
  axis_->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(axis_, Qt::AlignLeft);
  // Both lines share one pair of axes, so their heights can be compared directly.
  for (QLineSeries* series : {income_, expense_}) {
    series->attachAxis(x);
    series->attachAxis(axis_);
  }
  auto* view = new QChartView(chart, this);
  view->setObjectName(QStringLiteral("DBChart1"));
  view->setRenderHint(QPainter::Antialiasing);
  auto* lower = new QHBoxLayout;
  // The model keeps a pointer to list_ and shows the fields that Analyse also plots, so reopening
  // or moving list_ concerns the grid too.
  model_ = new db::TableModel(&list_, {{s("dh"), s("几号")}, {s("srxm"), s("收入")}, {s("zcxm"), s("支出")}}, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  // Widths can be set only after the model is in place, because before that the header has no
  // columns to resize. They add up to 250, and the fixed width of 275 leaves 25 for the frame and
  // a scroll bar.
  grid_->setColumnWidth(0, 50);
  grid_->setColumnWidth(1, 100);
  grid_->setColumnWidth(2, 100);
  grid_->setFixedWidth(275);
  lower->addWidget(view, 1);
  lower->addWidget(grid_);
  root->addLayout(lower, 1);
  footer_ = analysis::AddFooter(this, root);
  resize(1100, 600);
  connect(run, &QPushButton::clicked, this, &Tfrm_srzcfx::Analyse);
}

void Tfrm_srzcfx::Analyse() {
  // The fill must come first: the query opened next reads its result.
  incomeexpense::FillDailyIncomeExpense(*dm_.connection(), year_->value(), month_->value());
  list_.close();
  list_.open(incomeexpense::DailyIncomeExpenseSql());
  // Tells the model that its dataset was reopened, so the grid drops the rows of the previous
  // month.
  model_->refresh();
  income_->clear();
  expense_->clear();
  double in = 0, out = 0, top = 0;
  for (list_.first(); !list_.eof(); list_.next()) {
    const double day = list_.value(QStringLiteral("dh")).toDouble();
    const double i = list_.value(QStringLiteral("srxm")).toDouble(), o = list_.value(QStringLiteral("zcxm")).toDouble();
    income_->append(day, i);
    expense_->append(day, o);
    in += i;
    out += o;
    // One maximum over both lines, so the shared axis fits the higher of them: a peak of 500 gives
    // 0 to 550 before rounding.
    top = std::max({top, i, o});
  }
  // The loop leaves the dataset past its last row; this puts it back on the first for the grid
  // that shares it.
  list_.first();
  // A month without amounts gets 0 to 1, as a range of zero height could not be drawn.
  axis_->setRange(0, top > 0 ? top * 1.1 : 1);
  axis_->applyNiceNumbers();
  footer_->setText(s("收入合计：%1    支出合计：%2").arg(in, 0, 'f', 2).arg(out, 0, 'f', 2));
}
