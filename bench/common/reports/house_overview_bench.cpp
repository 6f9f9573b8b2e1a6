// House overview on 5,000 houses with five years of monthly bills: the time of each query
// ("应收日期查询" and "收取租金查询") with the number of progress steps, against the same reads
// and writes on raw SQLite, with the ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "common/reports/house_overview.h"
#include "common/reports/year_dashboard.h"
#include "platform/db/db.h"
#include "rent_fixture.h"

namespace {

// The overview's reads and writes as raw statements: the lines, the contract histories, the
// month's bills with the fees a line shows, check-ins and check-outs, arrears and prepaid rent in
// money, one update per line and the state updates. The month's paid bills and check-ins are
// found by bill month and check-in date (应收日期查询), or by paid-up-to dates (收取租金查询), as
// the overview finds them.
double rawOverview(sqlite3* h, bool byPaidUntil) {
  const std::string paidBills = std::string(
      "select fw_code,lxr,sum(coalesce(ssje,0)),sum(coalesce(fwzj,0)),sum(coalesce(rsfy,0)),sum(coalesce(lsfy,0)),"
      "sum(coalesce(ydfy,0)),sum(coalesce(mqfy,0)),sum(coalesce(dsf,0)),sum(coalesce(swf,0)),sum(coalesce(field1,0)),"
      "sum(coalesce(field2,0)),sum(coalesce(field3,0)),sum(coalesce(field4,0)),sum(coalesce(field5,0)),"
      "sum(coalesce(field6,0)),sum(coalesce(ft_sf,0)),sum(coalesce(ft_df,0)),sum(coalesce(znj,0)) from cb where ") +
      (byPaidUntil ? "isover=1 and zjyxq>='2024-07-01' and zjyxq<'2024-08-01'" : "isover+0=1 and thismonth='202407'") +
      " group by fw_code,lxr order by fw_code,lxr";
  const std::string checkinMonth = byPaidUntil ? "zjyxq_zx>='2024-07-01' and zjyxq_zx<'2024-08-01'"
                                               : "startdate>='2024-07-01' and startdate<'2024-08-01'";
  const std::string checkinSums =
      "sum(coalesce(hj,0)),sum(coalesce(yjfy,0)),sum(coalesce(yj1,0)),sum(coalesce(yj2,0)),"
      "sum(coalesce(yj3,0)),sum(coalesce(yj4,0)),sum(coalesce(rzds,0)),sum(coalesce(rzqt,0)),sum(coalesce(field1,0)),"
      "sum(coalesce(field2,0)),sum(coalesce(field3,0)),sum(coalesce(field4,0)),sum(coalesce(field5,0)),"
      "sum(coalesce(field6,0)) from client_into where istrue=1 and ";
  const std::string checkins = "select fw_code," + checkinSums + checkinMonth + " group by fw_code order by fw_code";
  const std::string checkinsByPeriod =
      "select fw_code,zjyxq_zx," + checkinSums + checkinMonth + " group by fw_code,zjyxq_zx order by fw_code,zjyxq_zx";
  // By paid-up-to date the receivables are the open bills paid up to a day of the next month.
  const std::string receivables = std::string(
      "select fw_code,lxr,sum(coalesce(ysje,0)),sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),"
      "sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ft_sf),sum(ft_df),sum(znj) from cb "
      "where ") + (byPaidUntil ? "isover=0 and zjyxq>='2024-08-01' and zjyxq<'2024-09-01'" : "isover=0 and thismonth='202407'") +
      " group by fw_code,lxr order by fw_code,lxr";
  std::vector<const char*> statements = bench::rawLineStatements();
  statements.insert(statements.end(), {
      "select fw_code,lxdh from client_into where istrue=1",
      "select rowid,* from start_month_yw",
      receivables.c_str(),
      "update start_month_yw set dqqf=dqqf*zj where expand10=1 and dqqf<>0",
      "update start_month_yw set dqqf=dqqf+coalesce(yskye,0) where expand10=1 and coalesce(yskye,0)<>0",
      "update start_month_yw set dqys=0 where dqys<0",
      "update start_month_yw set dqys=dqys*zj where expand10=1 and dqys>0",
      paidBills.c_str(),
      checkins.c_str(),
      checkinsByPeriod.c_str(),
      "select fw_code,lxr,lxdh,tfdate,-sum(coalesce(tfje,0)),sum(coalesce(thfz,0)),-sum(coalesce(yj1,0)),"
      "-sum(coalesce(yj2,0)),-sum(coalesce(yj3,0)),-sum(coalesce(yj4,0)),sum(coalesce(dsf,0)),sum(coalesce(swf,0)),"
      "sum(coalesce(field1,0)),sum(coalesce(field2,0)),sum(coalesce(field3,0)),sum(coalesce(field4,0)),"
      "sum(coalesce(field5,0)),sum(coalesce(field6,0)),sum(coalesce(rsfy,0)),sum(coalesce(lsfy,0)),"
      "sum(coalesce(ydfy,0)),sum(coalesce(mqfy,0)) from tf where tfdate>='2024-07-01' and tfdate<'2024-08-01' "
      "group by fw_code,lxr,lxdh,tfdate order by fw_code,lxr,lxdh,tfdate",
      "select fw_code,sum(coalesce(ssje,0)),sum(coalesce(fwzj,0)),sum(coalesce(dsf,0)),sum(coalesce(swf,0)),"
      "sum(coalesce(field1,0)),sum(coalesce(field2,0)),sum(coalesce(field3,0)),sum(coalesce(field4,0)),"
      "sum(coalesce(field5,0)),sum(coalesce(field6,0)),sum(coalesce(rsfy,0)),sum(coalesce(lsfy,0)),"
      "sum(coalesce(ydfy,0)),sum(coalesce(mqfy,0)) from cb where zjyxq>='2024-07-01' and zjyxq<'2024-08-01' and "
      "fw_code in (select fw_code from start_month_yw where expand10=0) group by fw_code order by fw_code",
      "update start_month_yw set nbbm='空房' where expand10=0",
      "update start_month_yw set nbbm='已收' where expand10=1 and coalesce(sflx,'')<>'退房' and bysf>0",
      "update start_month_yw set nbbm='未收' where expand10=1 and byws>0",
      "update start_month_yw set nbbm='已收' where coalesce(nbbm,'')=''",
      "update start_month_yw set nbbm='欠费',sflx='' where expand10=1 and coalesce(sflx,'')<>'退房' and "
      "fw_code not like '%(入)' and zjyxq<'2024-07-15'"});
  return bench::runRaw(h, statements,
                       "update start_month_yw set month1=?1,zj1=?2,cjts=?3,dqqf=?4,dqys=?5,mj1=?6 where rowid=?7", 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto c = bench::openRentFixture(argc, argv);
  QElapsedTimer t;
  bool fast = true;
  for (bool byRentCollected : {false, true}) {
    const double raw = rawOverview(c->handle(), byRentCollected);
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
