#include "common/reports/u_sfwcl_ui.h"
#include "common/reports/report_text.h"

#include <QChart>
#include <cmath>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/collection_rate.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

using reports_text::s;

// A line chart over the days of the month with point marks and value labels.
QLineSeries* addDayChart(QWidget* parent, QBoxLayout* layout, const char* name, const char* title,
                         const char* seriesName, const QColor& colour, const char* valueTitle, QValueAxis** valueAxis) {
  auto* chart = new QChart;
  chart->setTitle(s(title));
  chart->setTitleFont(analysis::TitleFont());
  auto* series = new QLineSeries;
  series->setName(s(seriesName));
  series->setColor(colour);
  series->setPointsVisible(true);
  series->setPointLabelsVisible(true);
  series->setPointLabelsFormat(QStringLiteral("@yPoint"));
  series->setPointLabelsClipping(false);
  chart->addSeries(series);
  auto* days = new QValueAxis;
  days->setTitleText(s("日期(几号)"));
  days->setRange(1, 31);
  days->setTickCount(11);  // every third day, so the labels stay whole
  days->setLabelFormat(QStringLiteral("%d"));
  auto* values = new QValueAxis;
  values->setTitleText(s(valueTitle));
  values->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(days, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(days);
  series->attachAxis(values);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(250);
  layout->addWidget(view, 1);
  *valueAxis = values;
  return series;
}

// Replaces the points by the query's rows (x from Frq, y from the value field) and fits the axis.
// At most maxLabels points carry their value (evenly spread, the last day always), so that the
// labels of a whole month do not run into each other.
void fillRateSeries(QLineSeries* series, QValueAxis* axis, db::Query& q, const QString& field, double atLeast, int maxLabels) {
  series->clear();
  double lo = 0, hi = atLeast;
  for (q.first(); !q.eof(); q.next()) {
    const double v = q.value(field).toDouble();
    series->append(q.value(QStringLiteral("Frq")).toDouble(), v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  const int n = series->count(), every = (n + maxLabels - 1) / maxLabels;
  for (int i = 0; i < n; ++i)
    series->setPointConfiguration(i, QXYSeries::PointConfiguration::LabelVisibility, i % every == 0 || i == n - 1);
  // Room for the labels above the points, in about six round steps (a rate of 100 gets 0 to 120).
  const double span = (hi - lo) * 1.1, raw = span / 6, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double step = raw <= magnitude ? magnitude : raw <= 2 * magnitude ? 2 * magnitude
                                                   : raw <= 5 * magnitude ? 5 * magnitude : 10 * magnitude;
  const double bottom = std::floor(lo * 1.1 / step) * step, top = std::ceil(hi * 1.1 / step) * step;
  axis->setRange(bottom, top);
  axis->setTickCount(static_cast<int>(std::lround((top - bottom) / step)) + 1);
}

}  // namespace

Tfrm_sfwcl::Tfrm_sfwcl(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_sfwcl"));
  setWindowTitle(s("收费完成率"));
  auto* root = new QVBoxLayout(this);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("lblTitle"));
  QFont big = heading_->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  heading_->setFont(big);
  heading_->setAlignment(Qt::AlignCenter);
  root->addWidget(heading_);
  rate_ = addDayChart(this, root, "DBChart1", "收费完成率走势图", "收费率", Qt::red, "收费完成率(%)", &rateAxis_);
  arrears_ = addDayChart(this, root, "DBChart2", "欠费走势图", "欠费走势", Qt::blue, "欠费(元)", &arrearsAxis_);
  auto* note = new QLabel(s("说明：这里算的是收租的信息，不包含入住、中途补交等等费用的收取(欠费走势包含了结余项)。"), this);
  note->setObjectName(QStringLiteral("lblNote"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: blue"));
  root->addWidget(note);
  resize(1000, 720);
}

void Tfrm_sfwcl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  Load();
}

void Tfrm_sfwcl::Load() {
  const QDate month = Clock::today();
  heading_->setText(collection::Heading(month));
  db::Query q(dm_.connection());
  q.open(collection::RateSql(month));
  fillRateSeries(rate_, rateAxis_, q, QStringLiteral("wcl"), 100, 16);
  q.open(collection::ArrearsSql(month));
  fillRateSeries(arrears_, arrearsAxis_, q, QStringLiteral("yskye"), 1, 8);
}
