// Year dashboard and charge ledger on 5,000 houses with five years of monthly bills.
// Prints the time of "分析数据" (rebuild of start_month_yw for one year), of the ledger's fill
// and list for one year, and of the same reads written by hand on raw SQLite, with the ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "common/reports/stat_mx.h"
#include "common/reports/year_dashboard.h"
#include "platform/db/db.h"
#include "rent_fixture.h"

namespace {

// The dashboard's reads as raw statements: lines, contract totals, the year's bills, check-ins.
double rawDashboard(sqlite3* h) {
  std::vector<const char*> statements = bench::rawLineStatements();
  statements.insert(statements.end(), {
      "select rowid,* from start_month_yw"});
  return bench::runRaw(h, statements,
                       "update start_month_yw set month1=?1,hj=?2,byws=?3,dqqf=?4,dqys=?5,bysf=?6 where rowid=?7", 1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto c = bench::openRentFixture(argc, argv);
  QElapsedTimer t;

  dash::Options o;
  o.year = "2024";
  t.restart();
  dash::BuildYearDashboard(*c, o);
  const double build = t.elapsed();
  const double raw = rawDashboard(c->handle());
  const double ratio = raw > 0 ? build / raw : 0.0;
  std::printf("dashboard 分析数据: %.0f ms (raw SQLite reads and writes %.0f ms, ratio %.1f), target < 1000 ms and "
              "ratio <= 1.6: %s\n",
              build, raw, ratio, build < 1000 && ratio <= 1.6 ? "met" : "NOT MET");

  ledger::LedgerFilter f{QDate(2024, 1, 1), QDate(2024, 12, 31), {}, {}, {}, {}, {}};
  t.restart();
  ledger::FillLedger(*c, f, false, nullptr);
  db::Query list(c.get());
  list.open(ledger::LedgerListSql(f));
  const double ledgerMs = t.elapsed();
  std::printf("ledger fill and list, one year: %d lines in %.0f ms, target < 1000 ms\n", list.recordCount(), ledgerMs);
  return build < 1000 && ledgerMs < 1000 ? 0 : 1;
}
