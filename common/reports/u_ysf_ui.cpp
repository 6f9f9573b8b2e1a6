/*
 * Shows the rent falling due in a chosen year as a month line chart, a grid of houses and a footer
 * of totals. The constructor builds the widgets and connects the button to Analyse(), which does
 * the rest: it has the year's figures built over the shared connection, then opens one query for
 * the grid and another whose month totals feed both the chart and the footer. The build comes
 * first because neither query is given the year itself.
 */
#include "common/reports/u_ysf_ui.h"
#include "common/reports/report_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/rent_falling_due.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/grid_fit.h"

namespace {
using reports_text::s;
const char* const kMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
}  // namespace

Tfrm_ysf::Tfrm_ysf(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), list_(dm.connection()) {
  setObjectName(QStringLiteral("frm_ysf"));
  setWindowTitle(s("本年预收费情况"));
  auto* root = new QVBoxLayout(this);
  const analysis::YearBar top = analysis::AddYearBar(this, root);
  year_ = top.year;
  QPushButton* run = top.run;
  progress_ = top.progress;

  auto* chartBox = new QVBoxLayout;
  series_ = analysis::AddMonthLineChart(this, chartBox, s("本年预收费情况"), s("预收"), s("预收金额(元)"), &axis_);
  root->addLayout(chartBox, 1);

  std::vector<db::TableModel::Column> cols{{s("glc"), s("楼栋号")}, {s("fw_code"), s("房号")}};
  // The fields run from month1 to month12 while kMonths counts from 0, so month3 takes kMonths[2],
  // 三月.
  for (int m = 1; m <= 12; ++m) cols.push_back({QStringLiteral("month%1").arg(m), s(kMonths[m - 1])});
  cols.push_back({s("htze"), s("预收总额")});
  cols.push_back({s("jzlx"), s("收费类型")});
  cols.push_back({s("zjyxq"), s("租金有效期")});
  cols.push_back({s("enddate"), s("合同结束日期")});
  model_ = new db::TableModel(&list_, cols, this);
  grid_ = analysis::ListGrid(this, model_);
  root->addWidget(grid_, 1);
  footer_ = analysis::AddFooter(this, root);
  resize(1200, 760);

  connect(run, &QPushButton::clicked, this, &Tfrm_ysf::Analyse);
}

void Tfrm_ysf::Analyse() {
  db::Connection& c = *dm_.connection();
  QStringList skipped;
  {
    // The inner block ends the busy window before the grid and chart are filled. Houses whose rent
    // is not a number are gathered in skipped and reported last, once the result is on screen.
    ui::BusyWindow busy(this, progress_);
    rentdue_year::BuildRentFallingDue(c, year_->value(), &skipped, busy.stepper());
  }
  list_.close();
  list_.open(rentdue_year::RentFallingDueListSql());
  model_->refresh();
  ui::FitColumns(grid_);

  db::Query q(&c);
  q.open(rentdue_year::RentFallingDueChartSql());
  analysis::FillSeries(series_, axis_, q, 0);
  QStringList totals;
  double year = 0;
  for (q.first(); !q.eof(); q.next()) {
    const double v = q.value(QStringLiteral("je1")).toDouble();
    year += v;
    // je is a month number and must lie in 1 to 12, since je - 1 indexes kMonths: je 3 with je1
    // 1500 gives the text 三月 1500.
    totals << s("%1 %2").arg(s(kMonths[q.value(QStringLiteral("je")).toInt() - 1])).arg(v, 0, 'f', 0);
  }
  ui::SetWrappedFooter(footer_, s("房间数：%1").arg(list_.recordCount()) + ui::kFooterSeparator +
                                    totals.join(ui::kFooterSeparator) + s("    预收总额 %1").arg(year, 0, 'f', 0));
  if (!skipped.isEmpty()) ui::info(s("下列房屋的租金不是数字，按0计算：\n") + skipped.join(QStringLiteral("、")));
}
