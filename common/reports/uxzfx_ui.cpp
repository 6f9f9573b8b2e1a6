/*
 * Builds two vacancy dialogs: a house-by-day grid for one month, and a line chart of the
 * vacant-area ratio over months of one year. In both, Analyse first runs a fill from the vacancy
 * module on the shared connection, then reads the outcome back with a separate SQL text. Listing
 * without a fill therefore shows what the last fill left, and the filter buttons of the grid and
 * the details button of the chart dialog rely on that. The inputs are read only when a fill
 * starts, so changing a year or building alone alters nothing on screen.
 */
#include "common/reports/uxzfx_ui.h"
#include "common/reports/report_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/vacancy.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {

using reports_text::s;

QLineEdit* buildingBox(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("edtGlc"));
  return e;
}

}  // namespace

TfrmXzfx::TfrmXzfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), list_(dm.connection()) {
  setObjectName(QStringLiteral("frmXzfx"));
  setWindowTitle(s("房屋闲置分析"));
  const QDate today = Clock::today();
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  year_ = analysis::Spin(this, "edtYear", 2000, 2050, today.year());
  month_ = analysis::Spin(this, "edtMonth", 1, 12, today.month());
  building_ = buildingBox(this);
  bar->addWidget(new QLabel(s("开始月份"), this));
  bar->addWidget(year_);
  bar->addWidget(new QLabel(s("年"), this));
  bar->addWidget(month_);
  bar->addWidget(new QLabel(s("月"), this));
  bar->addWidget(new QLabel(s("楼栋号"), this));
  bar->addWidget(building_);
  QPushButton* analyse = analysis::Button(this, "BitBtn2", "分析显示");
  QPushButton* all = analysis::Button(this, "BitBtn22", "全部数据");
  QPushButton* vacant = analysis::Button(this, "btn_kf", "有闲置房");
  bar->addWidget(analyse);
  bar->addWidget(all);
  bar->addWidget(vacant);
  bar->addStretch();
  root->addLayout(bar);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  root->addWidget(progress_);

  // Positions matter here: 0 is the building, 1 the house, 2 to 32 the days 1 to 31, and 33 the
  // total. The colour test and the column widths below use these numbers, so an inserted column
  // means changing them too. All 31 day columns exist whatever the length of the month.
  std::vector<db::TableModel::Column> cols{{s("glc"), s("楼栋号")}, {s("fw_code"), s("房号")}};
  for (int d = 1; d <= 31; ++d) cols.push_back({QStringLiteral("day%1").arg(d), QString::number(d)});
  cols.push_back({s("hjts"), s("合计闲置天数")});
  model_ = new db::TableModel(&list_, cols, this);
  grid_ = analysis::ListGrid(this, model_);
  // A view does not take ownership of its delegate, so the grid is passed as the parent that
  // deletes it.
  grid_->setItemDelegate(new CellColourDelegate(
      [](const QModelIndex& i) {
        // The upper bound keeps the total in column 33 out: a house vacant for exactly one day has
        // "1" there as well and must not turn red.
        const bool day = i.column() >= 2 && i.column() <= 32;
        return day && i.data().toString() == QStringLiteral("1") ? QColor(Qt::red) : QColor();
      },
      grid_));
  root->addWidget(grid_, 1);
  footer_ = analysis::AddFooter(this, root);
  resize(1240, 600);
  grid_->setColumnWidth(0, 90);
  grid_->setColumnWidth(1, 90);
  for (int c = 2; c <= 32; ++c) grid_->setColumnWidth(c, 26);
  grid_->setColumnWidth(33, 100);

  connect(analyse, &QPushButton::clicked, this, &TfrmXzfx::Analyse);
  connect(all, &QPushButton::clicked, this, [this] { ShowList(false); });
  connect(vacant, &QPushButton::clicked, this, [this] { ShowList(true); });
}

void TfrmXzfx::Analyse() {
  {
    // The inner block ends the busy window before the list is loaded.
    ui::BusyWindow busy(this, progress_);
    vacancy::FillVacancy(*dm_.connection(), year_->value(), month_->value(), building_->text().trimmed(), false,
                         nullptr, busy.stepper());
  }
  // The full list is shown after a fill, even if the vacant-only list was on screen before.
  ShowList(false);
}

// Runs only the listing SQL, so switching between all houses and vacant ones needs no new
// analysis. The footer covers just the rows listed, and its house count changes with the filter.
void TfrmXzfx::ShowList(bool onlyVacant) {
  list_.close();
  list_.open(vacancy::VacancyListSql(onlyVacant));
  model_->refresh();
  int houses = 0, days = 0;
  // Totals come from walking the same query the grid model reads, which is why the cursor is put
  // back to the first row afterwards. Rows with 3, 0 and 31 days give 3 houses and 34 days; a null
  // total counts as 0.
  for (list_.first(); !list_.eof(); list_.next()) {
    ++houses;
    days += list_.value(QStringLiteral("hjts")).toInt();
  }
  list_.first();
  footer_->setText(s("房间数：%1    合计闲置天数：%2").arg(houses).arg(days));
}

Tfrm_xzmjfx::Tfrm_xzmjfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frm_xzmjfx"));
  setWindowTitle(s("每月闲置面积比率分析"));
  const QDate today = Clock::today();
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  year_ = analysis::Spin(this, "edtYear", 2000, 2050, today.year());
  // Both ends of the range start at the current month, so an untouched form analyses a single
  // month.
  from_ = analysis::Spin(this, "edtMonth1", 1, 12, today.month());
  to_ = analysis::Spin(this, "edtMonth2", 1, 12, today.month());
  building_ = buildingBox(this);
  bar->addWidget(new QLabel(s("分析月份"), this));
  bar->addWidget(year_);
  bar->addWidget(new QLabel(s("年"), this));
  bar->addWidget(from_);
  bar->addWidget(new QLabel(s("--"), this));
  bar->addWidget(to_);
  bar->addWidget(new QLabel(s("月"), this));
  bar->addWidget(new QLabel(s("楼栋号"), this));
  bar->addWidget(building_);
  QPushButton* analyse = analysis::Button(this, "BitBtn2", "分析显示");
  QPushButton* details = analysis::Button(this, "BitBtn1", "闲置详细情况");
  bar->addWidget(analyse);
  bar->addWidget(details);
  bar->addStretch();
  root->addLayout(bar);
  months_ = new QProgressBar(this);
  months_->setObjectName(QStringLiteral("ProgressBar1"));
  root->addWidget(months_);
  houses_ = new QProgressBar(this);
  houses_->setObjectName(QStringLiteral("ProgressBar2"));
  root->addWidget(houses_);

  series_ = analysis::AddMonthLineChart(this, root, s("每月闲置面积比率分析"), s("闲置面积比率(%)"),
                                       s("闲置面积比率(%)"), &axis_);
  resize(900, 560);

  connect(analyse, &QPushButton::clicked, this, &Tfrm_xzmjfx::Analyse);
  connect(details, &QPushButton::clicked, this, [this] {
    TfrmXzfx grid(dm_, this);
    grid.ShowList(false);  // the last month analysed here, until the grid analyses again
    ui::showModal(&grid);
  });
}

void Tfrm_xzmjfx::Analyse() {
  QString message;
  QStringList skipped;
  db::Connection& c = *dm_.connection();
  months_->setMaximum(to_->value());
  bool filled = false;
  {
    ui::BusyWindow busy(this, months_);
    // One fill drives two bars: the stepper moves the month bar, and the callback moves the house
    // bar through the same busy window. The callback holds busy by reference, so it must not be
    // kept beyond this block.
    filled = vacancy::FillVacantAreaRatio(c, year_->value(), from_->value(), to_->value(), building_->text().trimmed(),
                                          &message, &skipped, busy.stepper(),
                                          [this, &busy](int h, int total) { busy.step(houses_, h, total); });
  }
  // Leaving here keeps the previous line on the chart, since the series is touched only after a
  // successful fill.
  if (!filled) {
    ui::info(message);
    return;
  }
  db::Query q(&c);
  q.open(vacancy::VacantAreaChartSql());
  analysis::FillSeries(series_, axis_, q, 100);
  // Houses with an unreadable area do not stop the analysis; they are named once the chart has
  // been drawn.
  if (!skipped.isEmpty())
    ui::info(s("下列房屋的面积不是数字，按0计算：\n") + skipped.join(QStringLiteral("、")));
}
