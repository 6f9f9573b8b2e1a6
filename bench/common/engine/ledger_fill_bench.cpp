// Times the charge-ledger fill by document date on the large landlord's file (two years of bills up
// to this month, tenancies, check-outs, extra fees, other income and expenses) over this year and
// over the two years, against the statements the fill runs replayed on raw SQLite, and prints the
// ratio.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "common/engine/ledger_fill.h"
#include "landlord_file.h"
#include "platform/db/db.h"
#include "raw_replay.h"

namespace {

long long rows(db::Connection& c) { return c.scalar(QStringLiteral("select count(*) from dzday")).toLongLong(); }

template <typename F>
double bestOf(int runs, F&& f) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  const auto conn = bench::OpenLandlordFile(dir, options);
  const QString to = options.today.toString(QStringLiteral("yyyyMMdd"));
  if (qEnvironmentVariableIsSet("LEDGER_BENCH_SQL")) {  // show what the fill runs as
    for (const QString& jet : ledger::LedgerFillStatements(ledger::DateBasis::Document, to.left(4) + "0101", to, QString()))
      std::printf("%s\n\n", qPrintable(conn->translated(jet)));
  }

  struct Span {
    const char* name;
    QString from;
  };
  const Span spans[] = {{"this year", to.left(4) + QStringLiteral("0101")},
                        {"two years", options.today.addYears(-2).toString(QStringLiteral("yyyyMMdd"))}};
  const int runs = 3;
  for (const Span& s : spans) {
    const auto fill = [&] { ledger::FillLedgerByDocDate(*conn, s.from, to, QString()); };
    fill();  // warm the translation cache
    const double engine = bestOf(runs, fill);
    const long long engineRows = rows(*conn);
    const double raw = bench::rawFigureMs(conn->handle(), fill, bench::RawEnd::Committed);
    std::printf("%-10s FillLedgerByDocDate %8.1f ms  raw SQLite running the same statements %8.1f ms  ratio %.2f  rows %lld\n",
                s.name, engine, raw, engine / raw, engineRows);
  }
  return 0;
}
