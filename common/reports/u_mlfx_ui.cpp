/*
 * Shows the gross profit of a chosen year as twelve monthly bars. The constructor builds the
 * window and leaves the bar set empty until the button runs Analyse. Analyse first has the year's
 * figures rebuilt through the data module's connection, then queries them and replaces the bars,
 * so the chart depends on that rebuild having run. The bar set and the value axis are kept as
 * members because each run refills the one and rescales the other.
 */
#include "common/reports/u_mlfx_ui.h"
#include "common/reports/report_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/gross_profit.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/busy_window.h"

namespace {
using reports_text::s;
}  // namespace

Tfrm_mlfx::Tfrm_mlfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_mlfx"));
  setWindowTitle(s("毛利分析图"));
  auto* root = new QVBoxLayout(this);
  const analysis::YearBar top = analysis::AddYearBar(this, root);
  year_ = top.year;
  QPushButton* run = top.run;
  progress_ = top.progress;
  progress_->setMaximum(10);

  auto* chart = new QChart;
  chart->setTitle(s("毛利分析图"));
  chart->legend()->hide();
  bars_ = new QBarSet(s("毛利"));
  bars_->setColor(QColor(0, 128, 0));
  auto* series = new QBarSeries;
  series->append(bars_);
  series->setLabelsVisible(true);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  // The chart owns the series from here on. attachAxis below only works once both the series and
  // the axes belong to the chart.
  chart->addSeries(series);
  auto* months = new QBarCategoryAxis;
  for (int m = 1; m <= 12; ++m) months->append(QString::number(m));
  months->setTitleText(s("月份"));
  axis_ = new QValueAxis;
  axis_->setTitleText(s("毛利(元)"));
  axis_->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(months, Qt::AlignBottom);
  chart->addAxis(axis_, Qt::AlignLeft);
  series->attachAxis(months);
  series->attachAxis(axis_);
  auto* view = new QChartView(chart, this);
  view->setObjectName(QStringLiteral("DBChart1"));
  root->addWidget(view, 1);
  auto* note = new QLabel(s("说明：此分析不包含押金的收入和支出，收入算的是应收，不是实收，费用日期算的是应收日期，非财务实收日期"
                            "（本功能要求全部抄表完毕才能正确核算）。"),
                          this);
  note->setWordWrap(true);
  root->addWidget(note);
  resize(900, 600);
  connect(run, &QPushButton::clicked, this, &Tfrm_mlfx::Analyse);
}

void Tfrm_mlfx::Analyse() {
  db::Connection& c = *dm_.connection();
  {
    // The block ends the busy window as soon as the rebuild returns, before the result is read.
    ui::BusyWindow busy(this, progress_);
    grossprofit::BuildGrossProfit(c, year_->value(), busy.stepper());
  }
  // Indexed by month, so slot 0 stays unused. A month without a row keeps 0 and still gets its
  // bar, which keeps bar and category in step.
  double values[13] = {};
  db::Query q(&c);
  q.open(grossprofit::GrossProfitSql());
  for (q.first(); !q.eof(); q.next()) {
    const int m = q.value(QStringLiteral("thismonth")).toInt();
    if (m >= 1 && m <= 12) values[m] = q.value(QStringLiteral("mll")).toDouble();
  }
  bars_->remove(0, bars_->count());
  double lo = 0, hi = 0;
  for (int m = 1; m <= 12; ++m) {
    bars_->append(values[m]);
    lo = std::min(lo, values[m]);
    hi = std::max(hi, values[m]);
  }
  // Starting lo and hi at 0 keeps the zero line in view, also in a year of losses: months between
  // -200 and 1000 give -230 to 1150. They are equal only when every month is 0, and the added 1
  // then avoids an empty range.
  axis_->setRange(lo * 1.15, hi * 1.15 + (hi == lo ? 1 : 0));
  axis_->applyNiceNumbers();
}
