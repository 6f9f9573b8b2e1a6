// The year's reports on the large landlord's file, min and median of three runs each: the year
// dashboard's "分析数据" (rebuild of start_month_yw for this year) against the same statements on
// raw SQLite (committed as the work commits), the charge ledger of the last twelve months (fill and list) by payment and by due
// date, each program with its own fill and list, and the monthly charge report (月收费报表) of
// this year by payment and by due date, as lodgedesk and as lodgehome (parking fees) build it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_runs.h"
#include "landlord_file.h"
#include "common/reports/charge_reports.h"
#include "common/reports/stat_mx.h"
#include "common/reports/year_dashboard.h"
#include "lodgehome/stats/home_ledger.h"
#include "platform/db/db.h"
#include "raw_replay.h"
#include "statement_profile.h"

namespace {

const char* verdict(double ms, double target) { return ms < target ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  auto c = bench::OpenLandlordFile(dir, options);
  const QDate today = options.today;
  const QString year = QString::number(today.year());
  bool fast = true;

  dash::Options o;
  o.year = year;
  const auto dashboard = [&] { dash::BuildYearDashboard(*c, o); };
  const bench::Runs build = bench::timeRuns(3, dashboard);
  const double raw = bench::rawFigureMs(c->handle(), dashboard, bench::RawEnd::Committed);
  std::printf("dashboard 分析数据: min %.0f ms, median %.0f ms, processor %.0f ms (raw SQLite running the same statements %.0f ms, "
              "ratio %.1f), target < 1000 ms: %s\n",
              build.min, build.median, build.cpu, raw, raw > 0 ? build.median / raw : 0.0, verdict(build.median, 1000));
  fast = fast && build.median < 1000;

  const QDate from = QDate(today.year(), today.month(), 1).addMonths(-11);
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const bool byDueDate : {false, true}) {
      const ledger::LedgerFilter f{from, today, {}, {}, {}, {}, {}};
      int lines = 0;
      double fillMs = 0;
      bench::startStatementProfile(c->handle());
      const bench::Runs ledgerRuns = bench::timeRuns(3, [&] {
        QElapsedTimer t;
        t.start();
        const QString first = from.toString(QStringLiteral("yyyyMMdd")), last = today.toString(QStringLiteral("yyyyMMdd"));
        if (product == ProductKind::Home) {
          if (byDueDate)
            homeledger::FillLedgerByPeriodDate(*c, first, last);
          else
            homeledger::FillLedgerByDocDate(*c, first, last);
        } else if (byDueDate) {
          ledger::FillLedgerByPeriodDate(*c, first, last, f.house);
        } else {
          ledger::FillLedgerByDocDate(*c, first, last, f.house);
        }
        fillMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        db::Query list(c.get());
        ledger::OpenLedgerList(list, f, product);
        lines = list.recordCount();
      });
      bench::printStatementProfile(c->handle());
      std::printf("%s charge ledger of twelve months by %s date: %d lines, min %.0f ms, median %.0f ms, "
                  "processor %.0f ms (the last fill %.0f ms), target < 500 ms: %s\n",
                  product == ProductKind::Home ? "lodgehome" : "lodgedesk", byDueDate ? "due" : "payment", lines,
                  ledgerRuns.min, ledgerRuns.median, ledgerRuns.cpu, fillMs, verdict(ledgerRuns.median, 500));
      fast = fast && ledgerRuns.median < 500;
    }
  }

  for (const bool parking : {false, true}) {
    for (const bool byDueDate : {false, true}) {
      QStringList failures;
      bench::startStatementProfile(c->handle());
      const bench::Runs report = bench::timeRuns(3, [&] {
        failures = reports::BuildMonthlyReport(*c, year, {}, parking, byDueDate);
        db::Query list(c.get());
        list.open(reports::MonthlyReportSql(QString()));
      });
      bench::printStatementProfile(c->handle());
      if (!failures.isEmpty()) std::printf("  %s\n", qPrintable(reports::FailureWarning(failures)));
      std::printf("%s 月收费报表 of %s by %s date: min %.0f ms, median %.0f ms, processor %.0f ms, target < 1000 ms: %s\n",
                  parking ? "lodgehome" : "lodgedesk", qPrintable(year), byDueDate ? "due" : "payment", report.min,
                  report.median, report.cpu, verdict(report.median, 1000));
      fast = fast && report.median < 1000;
    }
  }
  return fast ? 0 : 1;
}
