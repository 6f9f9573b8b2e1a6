// Times the monthly bill on a generated portfolio (5,000 let houses, five years of bills): the
// house window's whole command (new row, previous readings, computation, post with audit row and
// reminder date) for 10,000 bills, each house paid up between its bills, first with one
// transaction per bill as the window runs it, then all inside one transaction, and prints bills
// per second. Beside each figure: the time raw
// SQLite takes to insert the same bill rows into the same table with the same indexes (one
// prepared statement, the same transactions), and the ratio.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "bench_dm.h"
#include "settle_step.h"
#include "sqlite_insert.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kMonths = 60;
const QDate kFirst(2019, 1, 1);
constexpr int kFirstHouseId = 100;
constexpr int kFirstClientId = 100000;

void generate(sqlite3* h) {
  exec(h, "BEGIN");
  Insert house(h,
               "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30,zjyxq,yskye,tq_ts,expand13,"
               "z1,z2,z3,z4,rssh,lssh,dbsh,mqsh,bl1,bl2,bl3,bl4,bm_id) "
               "VALUES(?,4,?,?,1,'总公司',?,0,5,'20',12,3,0.6,4,0,0.05,0,0,1,1,1,1,?)");
  Insert client(h, "INSERT INTO baseinfo(id,flag,code,name,expand4,istrue) VALUES(?,2,?,?,'13800000000',1)");
  Insert tenancy(h,
                 "INSERT INTO client_into(id,dj_h,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,jznum,tq_ts,"
                 "startdate,enddate,cs_cb_date,rs,ls,df,mq,fwzj,istrue) "
                 "VALUES(?,?,?,?,?,?,'月交租',?,1,5,?,?,?,0,0,0,0,?,1)");
  Insert bill(h,
              "INSERT INTO cb(id,dj_h,fw_id,fw_code,kh_id,lxr,thismonth,cbdatetime,rs,ls,df,mq,rsyl,lsyl,"
              "ydl,mqyl,fwzj,zj,ysje,ssje,isover,istrue,iscb) "
              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,1,10,100,1,?,?,?,?,1,1,1)");
  int billId = 0;
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = kFirstHouseId + i;
    const int clientId = kFirstClientId + i;
    const GeneratedHouse g(i);
    const QDate paidTo = kFirst.addMonths(kMonths);  // the next bill's month
    house.i(houseId).t(g.code).t(QString::number(g.rent)).d(QDate(paidTo.year(), paidTo.month(), g.settleDay))
        .i(i).run();
    client.i(clientId).t(QString::number(clientId)).t(g.name).run();
    tenancy.i(i + 1).t(docNumber("Rzd", i + 1)).i(houseId).t(g.code).i(clientId)
        .t(g.name).i(g.settleDay).d(kFirst).d(kFirst.addYears(10)).d(kFirst).f(g.rent).run();
    for (int m = 0; m < kMonths; ++m) {
      const QDate month = kFirst.addMonths(m);
      ++billId;
      bill.i(billId).t(docNumber("Sfd", billId)).i(houseId).t(g.code).i(clientId)
          .t(g.name).t(month.toString(QStringLiteral("yyyyMM"))).d(QDate(month.year(), month.month(), g.settleDay))
          .f(m + 1).f(10.0 * (m + 1)).f(100.0 * (m + 1)).f(m + 1).f(g.rent).f(g.rent + 100).f(g.rent + 100)
          .f(g.rent + 100).run();
    }
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

// One round of bills: every house's bill of its billing month, readings one month on.
int settleRound(TDM& dm, int round) {
  db::Query bills(dm.connection());
  int made = 0;
  for (int i = 0; i < kHouses; ++i) {
    const QString houseId = QString::number(kFirstHouseId + i);
    if (i > 0 || round > 0 || !traceOneBill(dm, bills, houseId, kMonths + round + 1))
      settleHouse(dm, bills, houseId, kMonths + round + 1);
    ++made;
  }
  return made;
}

// The payment of every round's bill, outside the timing: the paid-up-to dates move on a month.
// Then the reminder dates as the login sets them: a house's next bill comes about a month after
// its payment, with logins in between (a bill made on the day of its payment rewrites the date).
void payRound(TDM& dm) {
  db::Connection& c = *dm.connection();
  c.executeNative(
      "UPDATE baseinfo SET zjyxq = (SELECT cb.zjyxq FROM cb WHERE cb.fw_id = baseinfo.id ORDER BY cb.id DESC LIMIT 1) "
      "WHERE flag = 4");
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

// With LODGE_PROFILE_BILL set, SQLite's own time for each statement text (from its first step
// to its reset) is summed from here on and printed by printStatementTimes(): what is left of a
// figure is the layer's work. SQLite's own profile times have whole milliseconds only.
std::map<std::string, std::pair<qint64, int>> statementTimes;
std::map<void*, qint64> statementStarts;
QElapsedTimer statementClock;
void timeStatements(sqlite3* h) {
  if (qEnvironmentVariableIsEmpty("LODGE_PROFILE_BILL")) return;
  statementClock.start();
  sqlite3_trace_v2(
      h, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
      [](unsigned what, void*, void* p, void*) -> int {
        if (what == SQLITE_TRACE_STMT) {
          statementStarts[p] = statementClock.nsecsElapsed();
          return 0;
        }
        const auto start = statementStarts.find(p);
        if (start == statementStarts.end()) return 0;
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        auto& e = statementTimes[std::string(text ? text : "?").substr(0, 100)];
        e.first += statementClock.nsecsElapsed() - start->second;
        ++e.second;
        statementStarts.erase(start);
        return 0;
      },
      nullptr);
}
void printStatementTimes(sqlite3* h) {
  if (statementTimes.empty()) return;
  sqlite3_trace_v2(h, 0, nullptr, nullptr);
  qint64 total = 0;
  for (const auto& [text, e] : statementTimes) {
    total += e.first;
    std::printf("  %8.1f ms %6d x  %s\n", e.first / 1e6, e.second, text.c_str());
  }
  std::printf("  %8.1f ms in SQLite for the bills above\n", total / 1e6);
  statementTimes.clear();
}

qlonglong maxBillId(db::Connection& c) { return c.scalarNative(QStringLiteral("SELECT max(id) FROM cb")).toLongLong(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generate);
  std::printf("portfolio: %d houses, %d bills, generated in %lld ms\n", kHouses, kHouses * kMonths,
              static_cast<long long>(generated));
  QElapsedTimer t;
  t.start();
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
  dm.state.RightSettleCharges = true;
  dm.settings.MeterNames = BenchMeterNames();

  // One transaction per bill, as the house window runs the command.
  db::Connection& c = *dm.connection();
  dm.UpdateReminderDates();  // as at login
  int made = 0;
  qint64 ms = 0;
  double cpu = 0;
  const qlonglong before = maxBillId(c);
  for (int round = 0; round < 2; ++round) {
    t.restart();
    const double cpuStart = cpuMs();
    timeStatements(c.handle());
    made += settleRound(dm, round);
    ms += t.elapsed();
    cpu += cpuMs() - cpuStart;
    printStatementTimes(c.handle());
    payRound(dm);
  }
  double rawMs = 0;
  {
    BillRows rows;
    takeBillRows(c.handle(), before, rows);
    deleteBillRows(c.handle(), before);
    rawMs = rawInsertMs(c.handle(), rows, true);
  }
  report("one transaction per bill", made, ms, cpu, rawMs, 4000);

  // The same 10,000 bills as one command kept whole: each bill writes straight into its transaction.
  made = 0;
  ms = 0;
  cpu = 0;
  const qlonglong between = maxBillId(c);
  for (int round = 2; round < 4; ++round) {
    t.restart();
    const double cpuStart = cpuMs();
    timeStatements(c.handle());
    db::Transaction all(c, db::Transaction::Nested::Joined);
    made += settleRound(dm, round);
    all.commit();
    ms += t.elapsed();
    cpu += cpuMs() - cpuStart;
    printStatementTimes(c.handle());
    payRound(dm);
  }
  {
    BillRows rows;
    takeBillRows(c.handle(), between, rows);
    deleteBillRows(c.handle(), between);
    rawMs = rawInsertMs(c.handle(), rows, false);
  }
  report("all in one transaction", made, ms, cpu, rawMs, 2000);
  return 0;
}
