// House overview on 5,000 houses with five years of monthly bills: the time of each query
// ("应收日期查询" and "收取租金查询") with the number of progress steps, against the same reads
// and writes on raw SQLite, with the ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "lodgedesk/reports/house_overview.h"
#include "lodgedesk/reports/year_dashboard.h"
#include "platform/db/db.h"
#include "rent_fixture.h"

namespace {

// The overview's reads and writes as raw statements: the lines, the contract histories, the
// month's bills, check-ins and check-outs, one update per line and the state updates.
double rawOverview(sqlite3* h) {
  std::vector<const char*> statements = bench::rawLineStatements();
  statements.insert(statements.end(), {
      "select fw_code,lxdh from client_into where istrue=1",
      "select rowid,* from start_month_yw",
      "select fw_code,lxr,sum(ysje),sum(fwzj),sum(rsfy) from cb where isover=0 and thismonth='202407' group by fw_code,lxr",
      "select fw_code,lxr,sum(ssje),sum(fwzj),sum(rsfy) from cb where isover=1 and thismonth='202407' group by fw_code,lxr",
      "select fw_code,sum(hj),sum(yjfy) from client_into where istrue=1 and startdate>='2024-07-01' and "
      "startdate<'2024-08-01' group by fw_code",
      "select fw_code,lxr,sum(tfje) from tf where tfdate>='2024-07-01' and tfdate<'2024-08-01' group by fw_code,lxr",
      "update start_month_yw set nbbm='空房' where expand10=0",
      "update start_month_yw set nbbm='已收' where expand10=1 and bysf>0",
      "update start_month_yw set nbbm='未收' where expand10=1 and byws>0"});
  return bench::runRaw(h, statements,
                       "update start_month_yw set month1=?1,zj1=?2,cjts=?3,dqqf=?4,dqys=?5,mj1=?6 where rowid=?7", 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto c = bench::openRentFixture(argc, argv);
  QElapsedTimer t;
  const double raw = rawOverview(c->handle());
  bool fast = true;
  for (bool byRentCollected : {false, true}) {
    overview::Options o;
    o.year = 2024;
    o.month = 7;
    o.byRentCollected = byRentCollected;
    int steps = 0;
    t.restart();
    overview::BuildHouseOverview(*c, o, [&](int, int) { ++steps; });
    const double ms = t.elapsed();
    fast = fast && ms < 2000;
    const double ratio = raw > 0 ? ms / raw : 0.0;
    std::printf("%s: %.0f ms, %d progress steps (raw SQLite reads and writes %.0f ms, ratio %.1f), target < 2000 ms "
                "and ratio <= 1.6: %s\n",
                byRentCollected ? "收取租金查询" : "应收日期查询", ms, steps, raw, ratio,
                ms < 2000 && ratio <= 1.6 ? "met" : "NOT MET");
  }
  if (qEnvironmentVariableIsSet("OVERVIEW_PARTS")) {
    t.restart();
    { const dash::Histories histories(*c, "2024", QString()); }
    std::printf("histories alone: %lld ms\n", t.elapsed());
    t.restart();
    overview::AddMonthReceipts(*c, "202407", true);
    std::printf("receipts alone: %lld ms\n", t.elapsed());
    t.restart();
    dash::AddMonthReceivables(*c, "202408", true);
    std::printf("receivables alone: %lld ms\n", t.elapsed());
  }
  return fast ? 0 : 1;
}
