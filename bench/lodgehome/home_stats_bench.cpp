// Times lodgehome's money reports on the large landlord's file (two years of bills up to this
// month, the month's bills partly open, check-ins, check-outs, extra fees and other documents): the
// ledger's fill and list of this year, the monthly report, each page of the received and
// unreceived statistics of this month, the monthly roll.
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
#include "landlord_file.h"

namespace {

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
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  const auto c = bench::OpenLandlordFile(dir, options);
  const QDate today = options.today;
  const QDate yearStart(today.year(), 1, 1), yearEnd(today.year(), 12, 31);
  const QString year = QString::number(today.year());
  const QString month = today.toString(QStringLiteral("yyyyMM"));

  time("ledger fill and list of this year", "< 1 s", [&] {
    homeledger::FillLedgerByDocDate(*c, yearStart.toString(QStringLiteral("yyyyMMdd")),
                                    yearEnd.toString(QStringLiteral("yyyyMMdd")));
    // The list as the ledger window opens it.
    db::Query list(c.get());
    ledger::OpenLedgerList(list, {yearStart, yearEnd, {}, {}, {}, {}, {}}, ProductKind::Home);
    return list.recordCount();
  });
  time("monthly report of this year", "< 2 s", [&] {
    const QStringList failures = reports::BuildMonthlyReport(*c, year, {}, true);
    if (!failures.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failures.join('\n')));
    return opened(*c, reports::MonthlyReportSql(QString()));
  });
  time("本月实收统计", "< 1 s", [&] {
    check(home::BuildReceivedMonth(*c, month));
    return opened(*c, home::LedgerListSql());
  });
  time("本月未收统计", "< 1 s", [&] { return opened(*c, home::UnreceivedMonthSql(month)); });
  time("实收明细表", "< 1 s", [&] {
    check(home::BuildReceivedDetail(*c, month));
    return opened(*c, home::LedgerListSql());
  });
  time("未收明细表", "< 1 s", [&] {
    check(home::BuildUnreceivedDetail(*c, month));
    return opened(*c, home::LedgerListSql());
  });
  time("monthly roll", "< 2 s", [&] {
    check(home::BuildMonthlyRoll(*c, month));
    return opened(*c, home::MonthlyRollSql());
  });
  return 0;
}
