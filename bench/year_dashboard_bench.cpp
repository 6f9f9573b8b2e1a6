// Year dashboard and charge ledger on 5,000 houses with five years of monthly bills.
// Prints the time of "分析数据" (rebuild of start_month_yw for one year), of the ledger's fill
// and list for one year, and of the same reads written by hand on raw SQLite, with the ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "lodgedesk/reports/stat_mx.h"
#include "lodgedesk/reports/year_dashboard.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

// Builds the fixture in one transaction. House numbers divisible by ten stay vacant and get only a
// baseinfo row; each other house also gets one contract and sixty bills, so 5,000 houses give
// 4,500 contracts and 270,000 bills.
void populate(db::Connection& c, int houses) {
  db::Transaction t(c);
  int bill = 0;
  for (int h = 1; h <= houses; ++h) {
    // House 250 becomes "3#151". The code ties the three tables together: baseinfo ids are h +
    // 100, while contracts and bills carry plain h, and the raw join below matches on code.
    const QString code = QStringLiteral("%1#%2").arg(h / 100 + 1).arg(h % 100 + 101);
    const bool let = h % 10 != 0;
    // A let house gets a date on the 10th of June to September 2024, depending on h % 4, so the
    // dates fall on both sides of the fixed clock; a vacant one gets null.
    c.executeNative("insert into baseinfo(id,flag,code,expand30,bm_id,expand1,expand5,expand10,yskye,zjyxq,tq_ts) "
                    "values(?1,4,?2,'总公司',?1,'20','1000',?3,0,?4,5)",
                    {h + 100, code, let, let ? QVariant(QDate(2024, 6 + h % 4, 10)) : QVariant()});
    if (!let) continue;
    c.executeNative("insert into client_into(id,fw_id,fw_code,zkhname,jzlx,hth,startdate,enddate,zjyxq_zx,yjfy,bszj,"
                    "istrue,kdrq,hj,dj_h) values(?1,?1,?2,'租户','月交租',?3,'2019-07-01','2025-06-30','2019-07-31',"
                    "1000,72000,1,'2019-07-01',3000,?4)",
                    {h, code, QStringLiteral("HT%1").arg(h), QStringLiteral("Rzd%1").arg(h, 7, 10, QLatin1Char('0'))});
    // Sixty months from August 2019 end with July 2024, the month the clock is fixed to in main.
    for (int m = 0; m < 60; ++m) {
      const QDate from = QDate(2019, 8, 1).addMonths(m);
      // Each bill covers a whole calendar month, and ?8 fills both cldate and cbdatetime, 0 to 8
      // days after the month starts.
      c.executeNative("insert into cb(id,fw_id,fw_code,hth,thismonth,isover,istrue,fwzj,ysje,ssje,cb_update,zjyxq,"
                      "cldate,cbdatetime,lxr,dj_h) values(?1,?2,?3,?4,?5,1,1,1000,1000,1000,?6,?7,?8,?8,'租户',?9)",
                      {++bill, h, code, QStringLiteral("HT%1").arg(h), from.toString("yyyyMM"), from,
                       from.addMonths(1).addDays(-1), from.addDays(h % 9),
                       QStringLiteral("Sfd%1").arg(bill, 7, 10, QLatin1Char('0'))});
    }
  }
  t.commit();
}

// The dashboard's reads as raw statements: lines, contract totals, the year's bills, check-ins.
double rawDashboard(sqlite3* h) {
  // Order matters: the table is emptied, filled with let houses through the contract join, then
  // with vacant ones (expand10=0), and read back last.
  const char* sql[] = {
      "delete from start_month_yw",
      "insert into start_month_yw(fw_id,fw_code,glc,bm_id,expand10,zj,yskye,zjyxq,hth,jzlx,hj,htze) select a.id,a.code,"
      "a.expand30,a.bm_id,a.expand10,a.expand5,a.yskye,a.zjyxq,b.hth,b.jzlx,b.yjfy,b.bszj from baseinfo a join "
      "client_into b on a.code=b.fw_code and b.istrue=1 where a.flag=4",
      "insert into start_month_yw(fw_id,fw_code,glc,bm_id,expand10) select id,code,expand30,bm_id,expand10 from "
      "baseinfo where flag=4 and expand10=0",
      "select fw_code,hth,sum(fwzj),sum(julianday(cldate)-julianday(cb_update)) from cb where isover=1 group by fw_code,hth",
      "select fw_code,hth,fwzj,cb_update,zjyxq from cb where isover=1 and zjyxq>='2024-01-01' and cb_update<'2025-01-01' "
      "order by thismonth,id",
      "select fw_code,hth,yjfy,startdate,zjyxq_zx from client_into order by id",
      "select rowid,* from start_month_yw"};
  QElapsedTimer t;
  t.start();
  sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
  for (const char* s : sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, s, -1, &st, nullptr);
    // An insert or delete does its work in the first step and returns no row; for a select,
    // fetching each column as text makes reading the values part of the measured time.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) sqlite3_column_text(st, i);
    sqlite3_finalize(st);
  }
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(h, "update start_month_yw set month1=?1,hj=?2,byws=?3,dqqf=?4,dqys=?5,bysf=?6 where rowid=?7", -1,
                     &up, nullptr);
  for (int r = 1; r <= 5000; ++r) {
    for (int i = 1; i <= 6; ++i) sqlite3_bind_int(up, i, 1);
    sqlite3_bind_int(up, 7, r);
    sqlite3_step(up);
    // A stepped statement must be reset before it accepts new bindings; the next round then
    // overwrites all seven.
    sqlite3_reset(up);
  }
  sqlite3_finalize(up);
  sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
  return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int houses = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
  Clock::setFixed(QDate(2024, 7, 15));
  auto c = db::Connection::createInMemory();
  QElapsedTimer t;
  t.start();
  populate(*c, houses);
  std::printf("fixture: %d houses, %s bills, %lld ms\n", houses,
              qPrintable(c->scalar("select count(*) from cb").toString()), t.elapsed());

  dash::Options o;
  o.year = "2024";
  // Restarting here keeps the fixture's time out of the dashboard figure.
  t.restart();
  dash::BuildYearDashboard(*c, o);
  const double build = t.elapsed();
  // Runs after the build has been timed, because it clears and refills the same start_month_yw
  // table.
  const double raw = rawDashboard(c->handle());
  std::printf("dashboard 分析数据: %.0f ms (raw SQLite reads and writes %.0f ms, ratio %.1f), target < 1000 ms\n",
              build, raw, raw > 0 ? build / raw : 0.0);

  ledger::LedgerFilter f{QDate(2024, 1, 1), QDate(2024, 12, 31), {}, {}, {}, {}, {}};
  t.restart();
  ledger::FillLedger(*c, f, false, nullptr);
  db::Query list(c.get());
  list.open(ledger::LedgerListSql(f));
  const double ledgerMs = t.elapsed();
  std::printf("ledger fill and list, one year: %d lines in %.0f ms, target < 1000 ms\n", list.recordCount(), ledgerMs);
  // Only the two absolute times decide the exit code; the ratio to raw SQLite is just printed.
  return build < 1000 && ledgerMs < 1000 ? 0 : 1;
}
