// Times the monthly bill on the large landlord's file: the house window's whole command (new
// row, previous readings, computation, post with audit row and reminder date) for 10,000 bills of
// the let houses, round after round (a round is every let house's next month; the houses are paid
// up between rounds, outside the timing), first with one transaction per bill as the window runs
// it, then all inside one transaction, and prints bills per second. Each way starts from the same
// file and runs three times: recorded, timed, and the recorded statements run again on raw SQLite
// with the same transactions and commits (each prepared outside the clock); beside each figure the
// raw time and the ratio.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "landlord_file.h"
#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "bench_dm.h"
#include "settle_step.h"
#include "raw_replay.h"
#include "statement_profile.h"

namespace {

constexpr int kBills = 10000;

// The process's processor time in milliseconds: on a busy machine the wall clock also counts
// other programs' turns.
double cpuMs() { return std::clock() * 1000.0 / CLOCKS_PER_SEC; }

struct Figure {
  int made = 0;
  qint64 ms = 0;
  double cpu = 0;
};

// The bills made by the settling command from the file as it stands, one transaction per bill as
// the house window runs it or all in one; the payments between rounds are taken out of the
// figures and, when recording, marked untimed.
Figure makeBills(TDM& dm, const std::vector<QString>& houses, bool oneTransaction, bool traceFirst,
                 bench::StatementRecorder* recorder = nullptr) {
  db::Connection& c = *dm.connection();
  size_t next = 0;
  int round = 0;
  qint64 paused = 0;
  double pausedCpu = 0;
  const auto payRound = [&] {
    if (recorder) recorder->setTimed(false);
    QElapsedTimer p;
    p.start();
    const double cpu0 = cpuMs();
    payAll(dm);
    paused += p.elapsed();
    pausedCpu += cpuMs() - cpu0;
    if (recorder) recorder->setTimed(true);
  };
  Figure f;
  QElapsedTimer t;
  t.start();
  const double cpuStart = cpuMs();
  if (!oneTransaction) {
    f.made = settleBills(dm, houses, kBills, &next, &round, traceFirst, payRound);
  } else {
    // One command kept whole: each bill writes straight into its transaction.
    std::optional<db::Transaction> all;
    all.emplace(c, db::Transaction::Nested::Joined);
    f.made = settleBills(dm, houses, kBills, &next, &round, traceFirst, [&] {
      all->commit();
      payRound();
      all.emplace(c, db::Transaction::Nested::Joined);
    });
    all->commit();
  }
  f.ms = t.elapsed() - paused;
  f.cpu = cpuMs() - cpuStart - pausedCpu;
  return f;
}

void report(const char* what, const Figure& f, double rawMs, double targetMs) {
  std::printf("%-26s %6d bills %7lld ms %7.0f bills/s  target < %.0f ms: %s\n", what, f.made,
              static_cast<long long>(f.ms), f.ms > 0 ? f.made * 1000.0 / f.ms : 0.0, targetMs,
              f.ms < targetMs ? "met" : "NOT MET");
  std::printf("%-26s %.0f ms of processor time\n", "", f.cpu);
  std::printf("%-26s raw SQLite running the same statements and commits %.0f ms, layer/raw %.2f\n", "", rawMs,
              rawMs > 0 ? f.ms / rawMs : 0.0);
}

// The bills made from the file as it was at the start, three times: recorded, timed through the
// layer, and the recorded statements run again on raw SQLite; the file is put back before each.
void measure(TDM& dm, const std::vector<QString>& houses, const bench::FileSnapshot& start, bool oneTransaction,
             const char* what, double targetMs) {
  sqlite3* h = dm.connection()->handle();
  bench::RecordedStatements statements;
  start.restore(h);
  {
    bench::StatementRecorder recorder(h, statements);
    makeBills(dm, houses, oneTransaction, false, &recorder);
  }
  start.restore(h);
  bench::startStatementProfile(h);
  const Figure layer = makeBills(dm, houses, oneTransaction, true);
  bench::printStatementProfile(h);
  start.restore(h);
  const double rawMs = bench::rawRunMs(h, statements);
  report(what, layer, rawMs, targetMs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  bench::ConnectLandlordFile(dm, dir, options, QStringLiteral("房屋信息"));
  dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
  const std::vector<QString> houses = letHouses(*dm.connection());
  payAll(dm);  // the open bills of the month paid, as at the next login
  const bench::FileSnapshot start(dm.connection()->handle());
  measure(dm, houses, start, false, "one transaction per bill", 3000);
  measure(dm, houses, start, true, "all in one transaction", 2000);
  return 0;
}
