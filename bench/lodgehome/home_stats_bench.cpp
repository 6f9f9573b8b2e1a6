// Times lodgehome's money reports on 5,000 houses with five years of history (bills paid and
// open, check-ins, check-outs, extra fees, parking fees): the ledger's fill and list of a year,
// the monthly report, each page of the received and unreceived statistics, the monthly roll.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "common/reports/charge_reports.h"
#include "common/reports/stat_mx.h"
#include "lodgehome/stats/home_ledger.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "sqlite_insert.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kYears = 5;
constexpr int kSpaces = 1000;

void generate(sqlite3* h) {
  exec(h, "BEGIN");
  Insert house(h, "INSERT INTO baseinfo(id,flag,code,expand1,expand30,bm_id,yskye) VALUES(?,4,?,?,?,?,0)");
  Insert checkin(h,
                 "INSERT INTO client_into(fw_id,fw_code,glc,zkhname,startdate,kdrq,hj,ysje,sbyj,yjfy,istrue) "
                 "VALUES(?,?,?,?,?,?,?,?,500,?,?)");
  Insert checkout(h, "INSERT INTO tf(fw_id,fw_code,glc,lxr,tfdate,cldate,tfje,yj) VALUES(?,?,?,?,?,?,?,500)");
  Insert bill(h,
              "INSERT INTO cb(fw_id,fw_code,glc,lxr,thismonth,cbdatetime,cldate,fwzj,ydfy,ysje,ssje,isover,"
              "upydl,df,ydl,bm_id) VALUES(?,?,?,?,?,?,?,800,100,900,?,?,?,?,100,?)");
  Insert fee(h, "INSERT INTO bfy(code,glc,khname,hj,fwzj,expand9) VALUES(?,?,?,50,50,?)");
  Insert parking(h, "INSERT INTO cw_sf(cw_code,zkhname,hj,expand9) VALUES(?,?,150,?)");
  const QDate first(2021, 1, 1);
  for (int i = 0; i < kHouses; ++i) {
    const QString code = QStringLiteral("H%1").arg(i, 5, 10, QLatin1Char('0'));
    const QString office = QStringLiteral("管理处%1").arg(i % 10);
    const QString tenant = QStringLiteral("租户%1").arg(i);
    house.i(100 + i).t(code).t(i % 50 == 0 ? QString() : QString::number(20 + i % 30)).t(office).i(i).run();
    // A tenancy that ended after two years and the next one.
    checkin.i(100 + i).t(code).t(office).t(tenant).d(first).d(first).f(1300).f(1300).f(800).i(0).run();
    checkout.i(100 + i).t(code).t(office).t(tenant).d(first.addYears(2)).d(first.addYears(2)).f(400).run();
    const QDate again = first.addYears(2).addDays(i % 28);
    checkin.i(100 + i).t(code).t(office).t(tenant).d(again).d(again).f(1300).f(1300).f(800).i(1).run();
    for (int m = 0; m < kYears * 12; ++m) {
      const QDate month = first.addMonths(m);
      const bool paid = m < kYears * 12 - 1 || i % 3;
      bill.i(100 + i).t(code).t(office).t(tenant).t(month.toString(QStringLiteral("yyyyMM")))
          .d(month.addDays(27)).d(paid ? month.addMonths(1).addDays(i % 20) : QDate()).f(paid ? 900 : 0).i(paid)
          .f(100 * m).f(100 * (m + 1)).i(i).run();
      if (i % 10 == 0) fee.t(code).t(office).t(tenant).d(month.addDays(9)).run();
      if (i < kSpaces) parking.t(QStringLiteral("P%1").arg(i)).t(tenant).d(month.addDays(i % 28)).run();
    }
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

void time(const char* what, const char* target, const std::function<int()>& run) {
  std::printf("%s (target %s):", what, target);
  int rows = 0;
  QElapsedTimer t;
  for (int n = 0; n < 3; ++n) {
    t.restart();
    rows = run();
    std::printf(" %lld ms", static_cast<long long>(t.elapsed()));
  }
  std::printf(" (%d rows)\n", rows);
}

int opened(db::Connection& c, const QString& sql) {
  db::Query q(&c);
  q.open(sql);
  return q.recordCount();
}

void check(const home::RebuildResult& r) {
  if (r.ok()) return;
  std::fprintf(stderr, "%s\n", qPrintable(r.failed));
  std::exit(1);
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
  QElapsedTimer t;
  t.start();
  generate(c->handle());
  std::printf("portfolio: %d houses, %d bills, generated in %lld ms\n", kHouses, kHouses * kYears * 12,
              static_cast<long long>(t.elapsed()));
  const QString month = QStringLiteral("202506");

  time("ledger fill and list of 2025", "< 1 s", [&] {
    homeledger::FillLedgerByDocDate(*c, QStringLiteral("20250101"), QStringLiteral("20251231"));
    return opened(*c, ledger::LedgerListSql({QDate(2025, 1, 1), QDate(2025, 12, 31), {}, {}, {}, {}, {}},
                                             ProductKind::Home));
  });
  time("monthly report of 2025", "< 2 s", [&] {
    const QStringList failures = reports::BuildMonthlyReport(*c, QStringLiteral("2025"), {}, true);
    if (!failures.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failures.join('\n')));
    return opened(*c, reports::MonthlyReportSql(QString()));
  });
  time("本月实收统计", "< 1 s", [&] {
    check(home::BuildReceivedMonth(*c, month));
    return opened(*c, home::LedgerListSql());
  });
  time("本月未收统计", "< 1 s", [&] { return opened(*c, home::UnreceivedMonthSql(QStringLiteral("202512"))); });
  time("实收明细表", "< 1 s", [&] {
    check(home::BuildReceivedDetail(*c, month));
    return opened(*c, home::LedgerListSql());
  });
  time("未收明细表", "< 1 s", [&] {
    check(home::BuildUnreceivedDetail(*c, QStringLiteral("202512")));
    return opened(*c, home::LedgerListSql());
  });
  time("monthly roll", "< 2 s", [&] {
    check(home::BuildMonthlyRoll(*c, month));
    return opened(*c, home::MonthlyRollSql());
  });
  return 0;
}
