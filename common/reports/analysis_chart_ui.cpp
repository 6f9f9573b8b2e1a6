/*
 * Builds the common widgets of the analysis windows and draws their monthly line chart. A window
 * lays out the year bar, list, footer and chart once and keeps the returned pointers, while Qt's
 * parent widgets own the objects. AddMonthLineChart returns the series and its value axis, and
 * FillSeries takes both again for each query, so one chart can be refilled for another year.
 */
#include "common/reports/analysis_chart_ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableView>
#include <QValueAxis>

#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"

namespace analysis {

QSpinBox* Spin(QWidget* parent, const char* name, int from, int to, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The range has to come before the value. A new spin box covers 0 to 99, so setting 2024 first
  // would be cut to 99 and then raised to the lower bound of 2000.
  box->setRange(from, to);
  box->setValue(value);
  return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QTableView* ListGrid(QWidget* parent, db::TableModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QStringLiteral("cxGrid"));
  // The view does not take ownership, so the model must be kept alive by the caller.
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->verticalHeader()->hide();
  return grid;
}

QLabel* AddFooter(QWidget* parent, QBoxLayout* layout) {
  auto* footer = new QLabel(parent);
  footer->setObjectName(QStringLiteral("lblFooter"));
  layout->addWidget(footer);
  return footer;
}

YearBar AddYearBar(QWidget* parent, QBoxLayout* root) {
  auto* bar = new QHBoxLayout;
  // A current year outside 2000 to 2050 would be moved to the nearer bound by the spin box.
  YearBar out{Spin(parent, "edtYear", 2000, 2050, Clock::today().year()), Button(parent, "BitBtn22", "查询分析"),
              new QProgressBar(parent)};
  bar->addWidget(new QLabel(QStringLiteral("分析年份"), parent));
  bar->addWidget(out.year);
  bar->addWidget(out.run);
  bar->addStretch();
  root->addLayout(bar);
  out.progress->setObjectName(QStringLiteral("ProgressBar1"));
  root->addWidget(out.progress);
  return out;
}

QFont TitleFont() {
  QFont f = QApplication::font();
  // Scales with the application font: 10 points become 12.5.
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  return f;
}

QLineSeries* AddMonthLineChart(QWidget* parent, QBoxLayout* layout, const QString& title, const QString& seriesName,
                               const QString& valueTitle, QValueAxis** valueAxis) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->hide();
  auto* series = new QLineSeries;
  series->setName(seriesName);
  series->setColor(Qt::red);
  series->setPointsVisible(true);
  series->setPointLabelsVisible(true);
  series->setPointLabelsFormat(QStringLiteral("@yPoint"));
  series->setPointLabelsClipping(false);  // labels of the first and last month stay whole
  chart->addSeries(series);
  auto* x = new QValueAxis;
  x->setTitleText(QString::fromUtf8("月份"));
  x->setRange(1, 12);
  // Twelve ticks over 1 to 12 make eleven intervals of exactly 1, so each label is a whole month.
  x->setTickCount(12);
  x->setLabelFormat(QStringLiteral("%d"));
  auto* y = new QValueAxis;
  y->setTitleText(valueTitle);
  y->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The series and both axes must already belong to the chart when they are attached.
  series->attachAxis(x);
  series->attachAxis(y);
  // The view takes over the chart, which in turn owns the series and axes, so the returned
  // pointers are valid as long as the view exists.
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QStringLiteral("DBChart1"));
  view->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(view, 1);
  *valueAxis = y;
  return series;
}

void FillSeries(QLineSeries* series, QValueAxis* axis, db::Query& q, double maxAtLeast) {
  series->clear();
  // Starting from maxAtLeast keeps small values from filling the whole height. With maxAtLeast
  // 1000 and a largest value of 5000, the axis is set to 0 to 5500 before rounding to even steps.
  double top = maxAtLeast;
  for (q.first(); !q.eof(); q.next()) {
    const double v = q.value(QStringLiteral("je1")).toDouble();
    series->append(q.value(QStringLiteral("je")).toDouble(), v);
    top = std::max(top, v);
  }
  // A year without amounts keeps a scale of whole yuan instead of 0, 0, 1, 1, 1.
  if (top <= 0) top = 100;
  axis->setRange(0, top * 1.1);
  axis->applyNiceNumbers();
}

}  // namespace analysis
