// Times the monthly bill on the large landlord's file: the house window's whole command (new
// row, previous readings, computation, post with audit row and reminder date) for 10,000 bills of
// the let houses, round after round (a round is every let house's next month; the houses are paid
// up between rounds, outside the timing), first with one transaction per bill as the window runs
// it, then all inside one transaction, and prints bills per second. Beside each figure: the time
// raw SQLite takes to insert just the bill rows into the same table with the same indexes (one
// prepared statement, the same transactions), and the ratio.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "landlord_file.h"
#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "bench_dm.h"
#include "settle_step.h"
#include "sqlite_insert.h"
#include "statement_profile.h"

namespace {

constexpr int kBills = 10000;

std::vector<QString> letHouses(db::Connection& c) {
  std::vector<QString> ids;
  db::Query q(&c);
  q.open(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"));
  for (; !q.eof(); q.next()) ids.push_back(q.asString(QStringLiteral("id")));
  return ids;
}

// Bills of the let houses in turn, from house number *next on, until `count` are made; a round
// ends when every house has its bill, and the houses are then paid up. Readings rise by a round
// above whatever the file holds.
int settleBills(TDM& dm, const std::vector<QString>& houses, int count, size_t* next, int* round,
                const std::function<void()>& payRound) {
  db::Query bills(dm.connection());
  int made = 0;
  while (made < count) {
    const QString& house = houses[*next];
    if (made > 0 || *round > 0 || !traceOneBill(dm, bills, house, 100 + *round))
      settleHouse(dm, bills, house, 100 + *round);
    ++made;
    if (++*next == houses.size()) {
      *next = 0;
      ++*round;
      payRound();
    }
  }
  return made;
}

// The payment of every bill made, outside the timing: the paid-up-to dates move on a month.
// Then the reminder dates as the login sets them.
void payAll(TDM& dm) {
  db::Connection& c = *dm.connection();
  c.executeNative(
      "UPDATE baseinfo SET zjyxq = (SELECT cb.zjyxq FROM cb WHERE cb.fw_id = baseinfo.id ORDER BY cb.id DESC LIMIT 1) "
      "WHERE flag = 4 AND expand10 = 1");
  c.executeNative("UPDATE cb SET isover = 1 WHERE isover = 0");
  dm.UpdateReminderDates();
}

// The bill rows made after a given id, as SQLite holds them, to be inserted again raw.
struct BillRows {
  std::vector<std::vector<sqlite3_value*>> rows;
  QByteArray insert;
  ~BillRows() {
    for (auto& row : rows)
      for (sqlite3_value* v : row) sqlite3_value_free(v);
  }
};

void takeBillRows(sqlite3* h, qlonglong afterId, BillRows& out) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT * FROM cb WHERE id > ?1 ORDER BY id", -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, afterId);
  const int n = sqlite3_column_count(st);
  out.insert = "INSERT INTO cb VALUES(?";
  for (int i = 1; i < n; ++i) out.insert += ",?";
  out.insert += ")";
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<sqlite3_value*> row;
    for (int i = 0; i < n; ++i) row.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
    out.rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
}

void deleteBillRows(sqlite3* h, qlonglong afterId) {
  exec(h, QByteArray("DELETE FROM cb WHERE id > " + QByteArray::number(afterId)).constData());
}

// Milliseconds raw SQLite takes to insert the rows: one transaction per row, or one for all.
double rawInsertMs(sqlite3* h, const BillRows& rows, bool perRow) {
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, rows.insert.constData(), -1, &st, nullptr);
  if (!perRow) exec(h, "BEGIN IMMEDIATE");
  for (const auto& row : rows.rows) {
    if (perRow) exec(h, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < row.size(); ++i) sqlite3_bind_value(st, static_cast<int>(i) + 1, row[i]);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
      std::exit(1);
    }
    sqlite3_reset(st);
    if (perRow) exec(h, "COMMIT");
  }
  if (!perRow) exec(h, "COMMIT");
  sqlite3_finalize(st);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The process's processor time in milliseconds: on a busy machine the wall clock also counts
// other programs' turns.
double cpuMs() { return std::clock() * 1000.0 / CLOCKS_PER_SEC; }

void report(const char* what, int bills, qint64 ms, double cpu, double rawMs, double targetMs) {
  std::printf("%-26s %6d bills %7lld ms %7.0f bills/s  target < %.0f ms: %s\n", what, bills,
              static_cast<long long>(ms), ms > 0 ? bills * 1000.0 / ms : 0.0, targetMs, ms < targetMs ? "met" : "NOT MET");
  std::printf("%-26s %.0f ms of processor time\n", "", cpu);
  std::printf("%-26s raw SQLite inserting the same %d bill rows with the same indexes %.0f ms, layer/raw %.1f\n", "",
              bills, rawMs, rawMs > 0 ? ms / rawMs : 0.0);
}

qlonglong maxBillId(db::Connection& c) { return c.scalarNative(QStringLiteral("SELECT max(id) FROM cb")).toLongLong(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const bench::LargeLandlordOptions options = bench::LandlordOptions(argc, argv);
  bench::ConnectLandlordFile(dm, dir, options, QStringLiteral("房屋信息"));
  dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
  db::Connection& c = *dm.connection();
  const std::vector<QString> houses = letHouses(c);
  QElapsedTimer t;
  payAll(dm);  // the open bills of the month paid, as at the next login
  size_t next = 0;
  int round = 0;
  qint64 paused = 0;  // the payments between rounds, taken out of the figures
  double pausedCpu = 0;
  const auto payRound = [&] {
    QElapsedTimer p;
    p.start();
    const double cpu0 = cpuMs();
    payAll(dm);
    paused += p.elapsed();
    pausedCpu += cpuMs() - cpu0;
  };

  // One transaction per bill, as the house window runs the command.
  const qlonglong before = maxBillId(c);
  t.restart();
  double cpuStart = cpuMs();
  bench::startStatementProfile(c.handle());
  int made = settleBills(dm, houses, kBills, &next, &round, payRound);
  bench::printStatementProfile(c.handle());
  qint64 ms = t.elapsed() - paused;
  double cpu = cpuMs() - cpuStart - pausedCpu;
  payRound();
  double rawMs = 0;
  {
    BillRows rows;
    takeBillRows(c.handle(), before, rows);
    deleteBillRows(c.handle(), before);
    rawMs = rawInsertMs(c.handle(), rows, true);
  }
  report("one transaction per bill", made, ms, cpu, rawMs, 3000);

  // The same number of bills as one command kept whole: each bill writes straight into its transaction.
  const qlonglong between = maxBillId(c);
  paused = 0;
  pausedCpu = 0;
  t.restart();
  cpuStart = cpuMs();
  bench::startStatementProfile(c.handle());
  {
    std::optional<db::Transaction> all;
    all.emplace(c, db::Transaction::Nested::Joined);
    made = settleBills(dm, houses, kBills, &next, &round, [&] {
      all->commit();
      payRound();
      all.emplace(c, db::Transaction::Nested::Joined);
    });
    all->commit();
  }
  bench::printStatementProfile(c.handle());
  ms = t.elapsed() - paused;
  cpu = cpuMs() - cpuStart - pausedCpu;
  {
    BillRows rows;
    takeBillRows(c.handle(), between, rows);
    deleteBillRows(c.handle(), between);
    rawMs = rawInsertMs(c.handle(), rows, false);
  }
  report("all in one transaction", made, ms, cpu, rawMs, 2000);
  return 0;
}
