#pragma once
// The raw SQLite figure of a piece of work: the statements the work runs on a connection are
// recorded as SQLite ran them (with their values written in), and run again on the raw API the
// way a hand-written program keeps its statements: each text prepared once, every row stepped
// and every column read as its own type. The recording happens inside a transaction that is
// rolled back; the raw run is rolled back too, so the data stays as it was for the timed run of
// the work itself, or committed inside the timing as the work commits what it writes.
#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

// Reads every column of the statement's current row as a hand-written program uses it: a number
// as a number, text as its characters.
inline long long readRow(sqlite3_stmt* st) {
  long long sink = 0;
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_INTEGER:
        sink += sqlite3_column_int64(st, i);
        break;
      case SQLITE_FLOAT:
        sink += static_cast<long long>(sqlite3_column_double(st, i));
        break;
      case SQLITE_TEXT:
        sink += sqlite3_column_bytes(st, i) + reinterpret_cast<const char*>(sqlite3_column_text(st, i))[0];
        break;
      default:
        break;
    }
  }
  return sink;
}

// Runs the work and returns the statements it ran, in order, leaving the data unchanged.
inline std::vector<QByteArray> recordStatements(sqlite3* h, const std::function<void()>& work) {
  std::vector<QByteArray> statements;
  auto record = [](unsigned, void* context, void* stmt, void* text) -> int {
    // Statements of triggers are reported as comments: they run inside their statement.
    if (QByteArray::fromRawData(static_cast<const char*>(text), 2) == "--") return 0;
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (!expanded) return 0;
    const QByteArray sql(expanded);
    sqlite3_free(expanded);
    // The transaction around the recording is the replay's own.
    const QByteArray word = sql.trimmed().left(8).toUpper();
    if (word.startsWith("BEGIN") || word.startsWith("COMMIT") || word.startsWith("ROLLBACK") || word.startsWith("END"))
      return 0;
    static_cast<std::vector<QByteArray>*>(context)->push_back(sql);
    return 0;
  };
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_trace_v2(h, SQLITE_TRACE_STMT, record, &statements);
  work();
  sqlite3_trace_v2(h, 0, nullptr, nullptr);
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  return statements;
}

enum class RawEnd { RolledBack, Committed };

// Milliseconds raw SQLite takes to run the statements in one transaction, rolled back after or
// committed (the commit timed). Every text is prepared before the clock starts, as a program that
// keeps its statements has them ready when the work comes round again.
inline double rawReplayMs(sqlite3* h, const std::vector<QByteArray>& statements, RawEnd end = RawEnd::RolledBack) {
  QHash<QByteArray, sqlite3_stmt*> kept;
  std::vector<sqlite3_stmt*> run;
  run.reserve(statements.size());
  for (const QByteArray& sql : statements) {
    sqlite3_stmt*& st = kept[sql];
    if (!st && sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
      std::fprintf(stderr, "raw replay: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
    if (st) run.push_back(st);
  }
  long long sink = 0;
  QElapsedTimer t;
  t.start();
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* st : run) {
    while (sqlite3_step(st) == SQLITE_ROW) sink += readRow(st);
    sqlite3_reset(st);
  }
  if (end == RawEnd::Committed) sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (end == RawEnd::RolledBack) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* st : std::as_const(kept)) sqlite3_finalize(st);
  if (sink == 42) std::fprintf(stderr, " ");
  return ms;
}

// The raw figure of the work: its statements recorded, then run raw.
inline double rawFigureMs(sqlite3* h, const std::function<void()>& work, RawEnd end = RawEnd::RolledBack) {
  return rawReplayMs(h, recordStatements(h, work), end);
}

// The statements of work that commits as it goes, as SQLite ran them (its transactions
// included), each marked as part of the timed work or not.
struct RecordedStatements {
  std::vector<QByteArray> sql;
  std::vector<char> timed;
};

// Records what the connection runs from construction to destruction; the work runs for real.
class StatementRecorder {
 public:
  StatementRecorder(sqlite3* h, RecordedStatements& out) : h_(h), out_(out) {
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &StatementRecorder::record, this);
  }
  ~StatementRecorder() { sqlite3_trace_v2(h_, 0, nullptr, nullptr); }
  StatementRecorder(const StatementRecorder&) = delete;
  StatementRecorder& operator=(const StatementRecorder&) = delete;
  // Statements run while untimed are run again outside the clock (e.g. set-up between rounds).
  void setTimed(bool timed) { timed_ = timed; }

 private:
  static int record(unsigned, void* self, void* stmt, void* text) {
    // Statements of triggers are reported as comments: they run inside their statement.
    if (QByteArray::fromRawData(static_cast<const char*>(text), 2) == "--") return 0;
    auto* r = static_cast<StatementRecorder*>(self);
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (!expanded) return 0;
    r->out_.sql.emplace_back(expanded);
    r->out_.timed.push_back(r->timed_);
    sqlite3_free(expanded);
    return 0;
  }
  sqlite3* h_;
  RecordedStatements& out_;
  bool timed_ = true;
};

// Milliseconds raw SQLite takes to run recorded statements, transactions and commits included, each
// prepared outside the clock as a program that keeps its statements has them ready; the untimed ones
// run outside the clock too. The data is left as the statements leave it.
inline double rawRunMs(sqlite3* h, const RecordedStatements& r) {
  long long sink = 0;
  qint64 ns = 0;
  QElapsedTimer t;
  for (size_t i = 0; i < r.sql.size(); ++i) {
    const QByteArray& sql = r.sql[i];
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
      std::fprintf(stderr, "raw run: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
      continue;
    }
    t.start();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) sink += readRow(st);
    if (r.timed[i]) ns += t.nsecsElapsed();
    if (rc != SQLITE_DONE) std::fprintf(stderr, "raw run: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
    sqlite3_finalize(st);
  }
  if (sink == 42) std::fprintf(stderr, " ");
  return static_cast<double>(ns) / 1e6;
}

// The data file's pages kept in memory, to put the file back exactly as it was between runs.
class FileSnapshot {
 public:
  explicit FileSnapshot(sqlite3* h) {
    sqlite3_open(":memory:", &copy_);
    copy(h, copy_);
  }
  ~FileSnapshot() { sqlite3_close(copy_); }
  FileSnapshot(const FileSnapshot&) = delete;
  FileSnapshot& operator=(const FileSnapshot&) = delete;
  // The file as it was, its log copied back and emptied, as a program finds it when it opens the file.
  void restore(sqlite3* h) const {
    copy(copy_, h);
    int rc;
    while ((rc = sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr)) == SQLITE_BUSY)
      sqlite3_sleep(10);
    if (rc != SQLITE_OK) {
      std::fprintf(stderr, "copy of the data file: %s\n", sqlite3_errmsg(h));
      std::exit(1);
    }
  }

 private:
  static void copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(to);
    if (b) sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
      std::fprintf(stderr, "copy of the data file: %s\n", sqlite3_errmsg(to));
      std::exit(1);
    }
  }
  sqlite3* copy_ = nullptr;
};

// "(raw SQLite 12.3 ms, layer/raw 1.4)" after a figure of the layer.
inline void printRaw(double layerMs, double rawMs) {
  std::printf("    raw SQLite running the same statements %.1f ms, layer/raw %.2f\n", rawMs,
              rawMs > 0 ? layerMs / rawMs : 0.0);
}

}  // namespace bench
