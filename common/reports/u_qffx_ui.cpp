/*
 * Ranks clients by how late or how early they pay and draws the two rankings as bar charts of
 * days. The constructor builds both charts with one helper, which returns the pointers that later
 * refills need. Analyse has the table of payers rebuilt for the current day, then opens one query
 * per ranking and passes each to the same fill routine. That rebuild has to come before both
 * queries.
 */
#include "common/reports/u_qffx_ui.h"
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
#include <QSet>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/client_quality.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/busy_window.h"

namespace {

using reports_text::s;

// Builds one empty chart and adds it to the layout. The returned pointers are for refilling only:
// the series owns the bar set, the chart owns series and axes, and the view owns the chart.
Tfrm_qffx::Chart addBarChart(QWidget* parent, QBoxLayout* layout, const char* name, const char* title,
                             const QColor& colour, const char* valueTitle) {
  auto* chart = new QChart;
  chart->setTitle(s(title));
  chart->setTitleFont(analysis::TitleFont());
  chart->legend()->hide();
  Tfrm_qffx::Chart out;
  out.bars = new QBarSet(s("欠费分析"));
  out.bars->setColor(colour);
  out.bars->setLabelColor(Qt::black);
  auto* series = new QBarSeries;
  series->append(out.bars);
  series->setLabelsVisible(true);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  chart->addSeries(series);
  out.clients = new QBarCategoryAxis;
  out.clients->setTitleText(s("客户名称"));
  out.days = new QValueAxis;
  out.days->setTitleText(s(valueTitle));
  out.days->setLabelFormat(QStringLiteral("%d"));
  // Gives the still empty chart a plain scale until the first analysis; fill falls back to the
  // same 0 to 10 when no bar is above 0.
  out.days->setRange(0, 10);
  chart->addAxis(out.clients, Qt::AlignBottom);
  chart->addAxis(out.days, Qt::AlignLeft);
  series->attachAxis(out.clients);
  series->attachAxis(out.days);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(260);
  layout->addWidget(view, 1);
  return out;
}

// Fills a chart from the query (khname, fw_code, cjts). Categories must differ, so a name that
// occurs twice (or none) is told apart by the house code.
void fill(const Tfrm_qffx::Chart& chart, db::Query& q) {
  QStringList names;
  QList<qreal> days;
  // A first pass finds the repeated names, because the first of two equal names must already get
  // its house code when the second pass reaches it.
  QSet<QString> seen, repeated;
  for (q.first(); !q.eof(); q.next()) {
    const QString name = q.asString(QStringLiteral("khname")).trimmed();
    if (seen.contains(name)) repeated.insert(name);
    seen.insert(name);
  }
  qreal top = 0;
  for (q.first(); !q.eof(); q.next()) {
    const QString name = q.asString(QStringLiteral("khname")).trimmed();
    const QString code = q.asString(QStringLiteral("fw_code"));
    // Two rows named Li with houses A1 and A2 become Li(A1) and Li(A2). A client without a name
    // shows the house code alone.
    names << (name.isEmpty() ? code : repeated.contains(name) ? name + QLatin1Char('(') + code + QLatin1Char(')') : name);
    days << q.value(QStringLiteral("cjts")).toDouble();
    top = std::max(top, days.last());
  }
  chart.bars->remove(0, chart.bars->count());
  chart.clients->clear();
  // The category axis drops a label it already holds, which would shift the later names against
  // their bars. Bars and names match by position only, so both lists are built in the same row
  // order.
  chart.clients->append(names);
  chart.bars->append(days);
  // With 20 days at most the range is 0 to 23 before it is rounded to even steps.
  chart.days->setRange(0, top > 0 ? top * 1.15 : 10);  // room for the labels above the bars
  chart.days->applyNiceNumbers();
}

}  // namespace

Tfrm_qffx::Tfrm_qffx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_qffx"));
  setWindowTitle(s("客户优质劣质分析图"));
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  QPushButton* run = analysis::Button(this, "BitBtn22", "查询分析");
  bar->addWidget(run);
  month_ = new QLabel(this);
  month_->setObjectName(QStringLiteral("lblMonth"));
  bar->addWidget(month_);
  bar->addStretch();
  root->addLayout(bar);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  root->addWidget(progress_);
  worst_ = addBarChart(this, root, "DBChart1", "前10位劣质客户", Qt::red, "迟缴天数(天)");
  best_ = addBarChart(this, root, "DBChart2", "前10位优质客户", QColor(0, 160, 0), "提前缴费天数(天)");
  resize(1000, 700);
  connect(run, &QPushButton::clicked, this, &Tfrm_qffx::Analyse);
}

void Tfrm_qffx::Analyse() {
  db::Connection& c = *dm_.connection();
  const quality::AnalysisMonth a = quality::AnalysisMonthOf(Clock::today());
  // The heading shows the month and the reference date worked out from today, so the user can see
  // which day the arrears and prepayments are measured against.
  month_->setText(s("分析月份：%1年%2月（欠费、预收以%3为准）")
                      .arg(a.year)
                      .arg(a.month)
                      .arg(a.reference.toString(QStringLiteral("yyyy-MM-dd"))));
  {
    // The busy window lives only for the rebuild and is gone before the charts are filled.
    ui::BusyWindow busy(this, progress_);
    quality::BuildLatePayerTable(c, Clock::today(), isOn(dm_.appSettings().UtilitiesMonthly), busy.stepper());
  }
  db::Query q(&c);
  q.open(quality::WorstClientsSql());
  fill(worst_, q);
  // The query object is reused, which works because fill has copied the rows into the first chart
  // before it returns.
  q.open(quality::BestClientsSql());
  fill(best_, q);
}

// Read back from the axis, so the names come as displayed, with the house code where fill added
// one. The list is empty until Analyse has run.
QStringList Tfrm_qffx::worstClients() const { return worst_.clients->categories(); }
QStringList Tfrm_qffx::bestClients() const { return best_.clients->categories(); }
