// Times lodgehome's administrator home page and console on 5,000 let houses, all due for
// reading this month with a bill of the month before: the five counters, the rebuild of the
// reading reminders (tab 5) and the six-stage data repair.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "lodgehome/engine/home_alarms.h"
#include "lodgehome/engine/home_reminders.h"
#include "lodgehome/engine/home_repair.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "sqlite_insert.h"

namespace {

constexpr int kHouses = 5000;
// Clients share the baseinfo table with the houses, so their ids start far above house ids 100 to
// 5099 and the type row 90.
constexpr int kFirstClientId = 100000;

// Writes each house with its client, tenancy and open December bill in one transaction. The calls
// chained on an Insert must supply the values in the order of the question marks in its statement.
void generate(sqlite3* h) {
  exec(h, "BEGIN");
  Insert house(h,
               "INSERT INTO baseinfo(id,flag,code,dxze,expand5,expand8,expand10,expand30,zjyxq,bm_id) "
               "VALUES(?,4,?,?,?,90,1,'一区',?,?)");
  Insert client(h, "INSERT INTO baseinfo(id,flag,code,name,expand4,expand8,istrue) VALUES(?,2,?,?,'13800000000',?,1)");
  Insert tenancy(h,
                 "INSERT INTO client_into(id,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,startdate,enddate,rs,ls,df,mq,"
                 "fwzj,istrue) VALUES(?,?,?,?,?,'月交租',?,?,?,1,2,3,4,?,1)");
  Insert bill(h,
              "INSERT INTO cb(id,fw_id,fw_code,kh_id,lxr,thismonth,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl,fwzj,zj,ysje,"
              "isover,istrue) VALUES(?,?,?,?,?,'202412',5,6,7,8,1,1,1,1,?,?,?,0,1)");
  // The room type that the house statement's fixed expand8 value of 90 points to.
  exec(h, "INSERT INTO baseinfo(id,flag,code) VALUES(90,13,'单间')");
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = 100 + i;
    const GeneratedHouse g(i);
    house.i(houseId).t(g.code).t(QString::number(10000 + i)).t(QString::number(g.rent))
        .d(QDate(2025, 1, g.settleDay)).i(i).run();
    client.i(kFirstClientId + i).t(QString::number(i)).t(g.name).i(houseId).run();
    tenancy.i(i + 1).i(houseId).t(g.code).i(kFirstClientId + i).t(g.name).i(g.settleDay).d(QDate(2024, 1, 1))
        .d(QDate(2026, 12, 31)).f(g.rent).run();
    // The bill stays open: isover is 0 in the statement and the rent fills fwzj, zj and ysje
    // alike.
    bill.i(i + 1).i(houseId).t(g.code).i(kFirstClientId + i).t(g.name).f(g.rent).f(g.rent).f(g.rent).run();
  }
  exec(h, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QString error;
  auto c = db::Connection::openOrCreate(dir.filePath(QStringLiteral("fw.mdb")), &error);
  if (!c) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  generate(c->handle());
  // Must fall in January 2025: the generated bills are for 202412, which makes them the month
  // before.
  Clock::setFixed(QDate(2025, 1, 15));
  QElapsedTimer t;

  std::printf("five counters (target < 300 ms):");
  // Each run is printed by itself, so a slower first run stays visible instead of vanishing in an
  // average.
  for (int run = 0; run < 3; ++run) {
    t.restart();
    const HomeAlarms a = HomeAlarmCounts(*c);
    std::printf(" %lld ms", static_cast<long long>(t.elapsed()));
    if (run == 0) std::printf(" [%s %s]", qPrintable(a.readingsDue), qPrintable(a.vacant));
  }
  std::printf("\n");

  std::printf("reading reminders rebuild (target < 1 s):");
  for (int run = 0; run < 3; ++run) {
    t.restart();
    // Reset in each run, so the printed number of houses is that of one rebuild and not a sum.
    int steps = 0;
    RebuildReadingReminders(*c, true, [&](int, int) { ++steps; });
    std::printf(" %lld ms (%d houses)", static_cast<long long>(t.elapsed()), steps);
  }
  std::printf("\n");

  t.restart();
  int rows = 0, stages = 0;
  std::printf("data repair stages:");
  // The first callback prints the time since the restart above, so the figures accumulate: a
  // stage's own duration is the difference between two neighbours. The second one counts row
  // steps.
  const HomeRepairResult r = RunHomeRepair(*c, {[&](int stage) {
                                                  ++stages;
                                                  std::printf(" %d@%lld ms", stage, static_cast<long long>(t.elapsed()));
                                                },
                                                [&](int, int) { ++rows; }});
  std::printf("\n");
  std::printf("data repair (target < 10 s): %lld ms, %d stages, %d row steps%s\n", static_cast<long long>(t.elapsed()),
              stages, rows, r.ok() ? "" : qPrintable(QStringLiteral(", stopped: ") + r.error));
  return 0;
}
