// House overview (房屋综合情况) of the current month on the large landlord's file: the time of each
// query ("应收日期查询" and "收取租金查询"), min and median of three runs, with the number of
// progress steps, against the same statements run on raw SQLite, with the ratio.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_runs.h"
#include "landlord_file.h"
#include "common/reports/house_overview.h"
#include "common/reports/year_dashboard.h"
#include "platform/db/db.h"
#include "raw_replay.h"
#include "statement_profile.h"

// Opens a prepared database copy, then builds the same month's overview twice, once per query
// mode. Both modes share one connection, so the second runs on the file as the first left it. Each
// pass times the build, prints its profile, then measures the raw figure from the same lambda. The
// exit code is 0 only when both medians are under 1000 ms.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  auto c = bench::OpenLandlordFile(dir, options);
  const QDate today = options.today;
  bool fast = true;
  for (bool byRentCollected : {false, true}) {
    overview::Options o;
    o.year = today.year();
    o.month = today.month();
    o.byRentCollected = byRentCollected;
    int steps = 0;
    const auto build = [&] {
      // Reset on every run, so the printed count is that of one build and not the sum of the
      // repeats.
      steps = 0;
      overview::BuildHouseOverview(*c, o, [&](int, int) { ++steps; });
    };
    bench::startStatementProfile(c->handle());
    const bench::Runs runs = bench::timeRuns(3, build);
    bench::printStatementProfile(c->handle());
    const double raw = bench::rawFigureMs(c->handle(), build, bench::RawEnd::Committed);
    // Only the median decides: runs of 700, 800 and 1500 ms still pass. The ratio is printed but
    // never fails the benchmark.
    fast = fast && runs.median < 1000;
    std::printf("%s: min %.0f ms, median %.0f ms, processor %.0f ms, %d progress steps (raw SQLite running the same statements %.0f ms, "
                "ratio %.1f), target < 1000 ms: %s\n",
                byRentCollected ? "收取租金查询" : "应收日期查询", runs.min, runs.median, runs.cpu, steps, raw,
                raw > 0 ? runs.median / raw : 0.0, runs.median < 1000 ? "met" : "NOT MET");
  }
  // Setting the variable is enough, even to an empty value; these timings leave the exit code
  // alone.
  if (qEnvironmentVariableIsSet("OVERVIEW_PARTS")) {
    const QString month = today.toString(QStringLiteral("yyyyMM"));
    // addMonths carries the year, so December 2024 gives 202501.
    const QString next = today.addMonths(1).toString(QStringLiteral("yyyyMM"));
    QElapsedTimer t;
    t.start();
    { const dash::Histories histories(*c, QString::number(today.year()), QString()); }
    // The inner block has closed by now, so the time includes destroying the histories.
    std::printf("histories alone: %lld ms\n", t.elapsed());
    t.restart();
    overview::AddMonthReceipts(*c, month, true);
    std::printf("receipts alone: %lld ms\n", t.elapsed());
    t.restart();
    dash::AddMonthReceivables(*c, next, true);
    std::printf("receivables alone: %lld ms\n", t.elapsed());
  }
  return fast ? 0 : 1;
}
