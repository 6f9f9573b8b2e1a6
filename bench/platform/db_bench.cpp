// Database layer benchmark: a generated portfolio (5,000 houses, 5 years of monthly bills) and
// three figures, each against the same work written by hand for SQLite's C API:
//  (a) a mix of everyday statements, (b) one grouped report rebuild, (c) 300,000 single-row
// inserts through ExecuteSQL with and without the transaction guard.
// Usage: lodge_db_bench [houses] [months] [inserts]
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "cs_library/csDataType.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "raw_replay.h"

namespace {

// Runs one or several statements separated by semicolons, which lets the whole schema go through
// in one call. Any error ends the program, so a measured time never includes a failed statement of
// this route.
void rawExec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n%s\n", err, sql);
    std::exit(1);
  }
}

// Holds just the columns the measured statements need. NOT NULL ON CONFLICT REPLACE turns a NULL
// written to a flag into its default instead of an error. The index cb_fw leads with fw_code and
// then thismonth, so it serves both the look-up of one month and the newest-first list of a house.
const char* const kSchema =
    "CREATE TABLE baseinfo (id INTEGER PRIMARY KEY, flag INTEGER, bm_id INTEGER, code TEXT COLLATE NOCASE,"
    " name TEXT COLLATE NOCASE, expand1 TEXT COLLATE NOCASE, expand5 TEXT COLLATE NOCASE,"
    " expand10 BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0, istrue BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 1,"
    " zjyxq DATETIME, tq_ts INTEGER, yskye REAL);"
    "CREATE INDEX baseinfo_flag ON baseinfo(flag); CREATE INDEX baseinfo_code ON baseinfo(code);"
    "CREATE TABLE client_into (id INTEGER PRIMARY KEY, fw_id INTEGER, fw_code TEXT COLLATE NOCASE,"
    " zkhname TEXT COLLATE NOCASE, istrue BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 1, startdate DATETIME,"
    " enddate DATETIME, jfdate INTEGER, tq_ts INTEGER);"
    "CREATE INDEX client_into_fw ON client_into(fw_id);"
    "CREATE TABLE cb (id INTEGER PRIMARY KEY, fw_code TEXT COLLATE NOCASE, lxr TEXT COLLATE NOCASE,"
    " thismonth TEXT COLLATE NOCASE, isover BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0,"
    " istrue BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 1, fwzj REAL, ysje REAL, ssje REAL, yskye REAL,"
    " cb_update DATETIME, zjyxq DATETIME, cldate DATETIME);"
    "CREATE INDEX cb_fw ON cb(fw_code, thismonth);"
    "CREATE TABLE dzday (thismonth TEXT COLLATE NOCASE, glc TEXT COLLATE NOCASE, fw_code TEXT COLLATE NOCASE,"
    " ysje REAL DEFAULT 0, ssje REAL DEFAULT 0);"
    "CREATE TABLE log1 (id INTEGER PRIMARY KEY, gn TEXT COLLATE NOCASE, dz TEXT COLLATE NOCASE,"
    " czr TEXT COLLATE NOCASE, czdate DATETIME);";

// Fills the tables by the raw API, for each house one baseinfo row, one tenancy and a bill per
// month. House, tenancy and fw_id all carry the same number i, which the join in part (a) relies
// on.
void generate(sqlite3* h, int houses, int months) {
  rawExec(h, kSchema);
  rawExec(h, "BEGIN");
  sqlite3_stmt* b = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO baseinfo(id,flag,bm_id,code,expand1,expand5,expand10,zjyxq,tq_ts,yskye)"
                        " VALUES(?1,4,?1,?2,'35.5','1200',1,'2025-01-31',3,0)", -1, &b, nullptr);
  sqlite3_stmt* c = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO client_into(id,fw_id,fw_code,zkhname,istrue,startdate,enddate,jfdate,tq_ts)"
                        " VALUES(?1,?1,?2,?3,1,'2020-01-01','2025-12-31',15,3)", -1, &c, nullptr);
  // No id is given, so SQLite numbers the bills from 1 in the order of insertion. With 60 months
  // house 2 owns bills 61 to 120, and the last bill of house i is i * months; the payment
  // statement in main depends on this.
  sqlite3_stmt* bill = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO cb(fw_code,lxr,thismonth,isover,fwzj,ysje,ssje,yskye,cb_update,zjyxq)"
                        " VALUES(?1,?2,?3,?4,1200,1300,?5,0,?6,?7)", -1, &bill, nullptr);
  // These buffers are overwritten for each row, hence SQLITE_TRANSIENT in the binds, which makes
  // SQLite take its own copy.
  char code[32], name[32], month[16], from[16], to[16];
  for (int i = 1; i <= houses; ++i) {
    // House 123 becomes 2#023 and house 100 becomes 2#000. Main builds the same codes again for
    // its queries, so both formulas have to change together.
    std::snprintf(code, sizeof code, "%d#%03d", i / 100 + 1, i % 100);
    std::snprintf(name, sizeof name, "租客%d", i);
    sqlite3_bind_int(b, 1, i);
    sqlite3_bind_text(b, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_step(b);
    sqlite3_reset(b);
    sqlite3_bind_int(c, 1, i);
    sqlite3_bind_text(c, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(c, 3, name, -1, SQLITE_TRANSIENT);
    sqlite3_step(c);
    sqlite3_reset(c);
    for (int m = 0; m < months; ++m) {
      // Month 0 is January 2020 and month 59 is 2020 + 4 and 11 + 1, thus 202412. That is the
      // month part (a) asks for, so a run with fewer than 60 months finds no bill there.
      const int y = 2020 + m / 12, mm = m % 12 + 1;
      std::snprintf(month, sizeof month, "%d%02d", y, mm);
      std::snprintf(from, sizeof from, "%d-%02d-01", y, mm);
      std::snprintf(to, sizeof to, "%d-%02d-28", y, mm);
      // Only the last month's bill is left open, with nothing received; it is the one the payment
      // statement settles.
      const bool paid = m + 1 < months;
      sqlite3_bind_text(bill, 1, code, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bill, 2, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bill, 3, month, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(bill, 4, paid ? 1 : 0);
      sqlite3_bind_double(bill, 5, paid ? 1300 : 0);
      sqlite3_bind_text(bill, 6, from, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bill, 7, to, -1, SQLITE_TRANSIENT);
      sqlite3_step(bill);
      sqlite3_reset(bill);
    }
  }
  // Statements have to be finalized before the caller's sqlite3_close, which refuses to close a
  // connection that still has some.
  sqlite3_finalize(b);
  sqlite3_finalize(c);
  sqlite3_finalize(bill);
  rawExec(h, "COMMIT");
  // Stores index statistics in the file for the query planner, and both routes plan with them.
  rawExec(h, "ANALYZE");
}

// Runs a statement on the raw API the way a hand-written program does: prepare, step through
// every row reading every column, finalize.
long long rawRun(sqlite3* h, const QByteArray& sql) {
  // A statement without a result set does its work in the first step and returns no row, so the
  // same loop serves inserts and updates too.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.constData(), sql.size(), &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(h), sql.constData());
    std::exit(1);
  }
  long long sink = 0;
  while (sqlite3_step(st) == SQLITE_ROW) sink += bench::readRow(st);
  sqlite3_finalize(st);
  return sink;
}

// Reads every field of every row of an open dataset.
long long readAll(db::Query& q) {
  // Counts the fields that are not null. The count gives the reading a result that is used, so the
  // loop can't be optimised away.
  long long sink = 0;
  for (int r = 0; r < q.recordCount(); ++r)
    for (int i = 0; i < q.fieldCount(); ++i) sink += q.valueAt(r, i).isNull() ? 0 : 1;
  return sink;
}

double seconds(const std::function<void()>& work) {
  QElapsedTimer t;
  t.start();
  work();
  return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Access expression that turns a date field into text of eight digits, padding month and day: 7
// April 2023 gives 20230407. The one arg call replaces all occurrences of %1.
QString yyyymmdd(const QString& x) {
  return QString("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))"
                 "+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))")
      .arg(x);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int houses = argc > 1 ? std::atoi(argv[1]) : 5000;
  // The default of 60 months ends in December 2024. Part (a) asks for houses 1 to 1000, so a
  // smaller portfolio leaves part of its statements without rows.
  const int months = argc > 2 ? std::atoi(argv[2]) : 60;
  const int inserts = argc > 3 ? std::atoi(argv[3]) : 300000;
  QTemporaryDir dir;
  const QString file = dir.filePath("fw.mdb");
  {
    sqlite3* h = nullptr;
    sqlite3_open(file.toUtf8().constData(), &h);
    rawExec(h, "PRAGMA journal_mode=WAL");
    // Marks the file with the layer's current schema version before Connection::open gets to see
    // it.
    rawExec(h, ("PRAGMA user_version=" + QByteArray::number(db::schemaVersion())).constData());
    QElapsedTimer t;
    t.start();
    generate(h, houses, months);
    // The raw handle is closed before the layer opens the file, so that from here on there is a
    // single connection.
    sqlite3_close(h);
    std::printf("portfolio: %d houses, %d bills, generated in %.1f s\n", houses, houses * months,
                static_cast<double>(t.elapsed()) / 1000.0);
  }
  QString error;
  auto conn = db::Connection::open(file, &error);
  if (!conn) {
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return 1;
  }
  // The handle belongs to conn and must not be closed here. As both routes share it, and SQLite
  // does not nest BEGIN, each pass has to commit before the next one starts.
  sqlite3* raw = conn->handle();  // the same file, settings and functions: only the route differs

  // ---- (a) everyday statements: the same pasted texts, 1,000 distinct houses used repeatedly
  const int rounds = 20000;
  // Three lists in step: entry k is the same statement for the layer and for SQLite, and
  // returnsRows tells whether to open or to execute it.
  std::vector<QString> jet;
  std::vector<QByteArray> native;
  std::vector<bool> returnsRows;
  for (int k = 0; k < rounds; ++k) {
    // As 1000 is a multiple of 5, a house always meets the same kind of statement, 200 houses for
    // each kind. That makes 4 * 200 texts plus the one log insert, 801 distinct texts in 20,000
    // statements.
    const int i = k % 1000 + 1;
    const QString code = QString("%1#%2").arg(i / 100 + 1).arg(i % 100, 3, 10, QChar('0'));
    switch (k % 5) {
      case 0:
        jet.push_back(QString("select top 1 * from cb where istrue=true and fw_code='%1' and lxr='租客%2' order by thismonth desc")
                          .arg(code)
                          .arg(i));
        native.push_back(QString("SELECT * FROM cb WHERE istrue=1 AND fw_code='%1' AND lxr='租客%2' ORDER BY thismonth DESC LIMIT 1")
                             .arg(code)
                             .arg(i)
                             .toUtf8());
        returnsRows.push_back(true);
        break;
      case 1:
        jet.push_back(QString("select * from cb where thismonth=202412 and fw_code='%1'").arg(code));
        native.push_back(QString("SELECT * FROM cb WHERE thismonth='202412' AND fw_code='%1'").arg(code).toUtf8());
        returnsRows.push_back(true);
        break;
      case 2:
        // For k = 2 the house is 3 and, with 60 months, the bill is 180, its open last one. The
        // condition on isover lets only the first pass change a row; later passes measure the
        // search for it.
        jet.push_back(QString("update cb set ssje=ysje,yskye=0,cldate='2025-01-05',isover=true where isover=false and id=%1")
                          .arg(i * months));
        native.push_back(QString("UPDATE cb SET ssje=ysje,yskye=0,cldate='2025-01-05',isover=1 WHERE isover=0 AND id=%1")
                             .arg(i * months)
                             .toUtf8());
        returnsRows.push_back(false);
        break;
      case 3:
        jet.push_back(QString("select a.*,b.code,b.zjyxq as yxq from client_into a,baseinfo b where a.fw_id=b.id and "
                              "a.istrue=true and a.fw_id=%1")
                          .arg(i));
        native.push_back(QString("SELECT a.*,b.code,b.zjyxq AS yxq FROM client_into a,baseinfo b WHERE a.fw_id=b.id AND "
                                 "a.istrue=1 AND a.fw_id=%1")
                             .arg(i)
                             .toUtf8());
        returnsRows.push_back(true);
        break;
      default:
        // The text has no changing part, so it is a single cached statement run 4,000 times per
        // pass. Log rows pile up with each pass of either route.
        jet.push_back(QString("insert into log1(gn,dz,czr,czdate) values('收费','收费','admin','2025-01-05 10:00:00')"));
        native.push_back(QByteArray("INSERT INTO log1(gn,dz,czr,czdate) VALUES('收费','收费','admin','2025-01-05 10:00:00')"));
        returnsRows.push_back(false);
    }
  }
  // Takes up the results of all reads and is printed at the end, so the compiler has to keep the
  // work.
  long long sink = 0;
  db::Query q(conn.get());
  // One transaction around the whole pass, matching the BEGIN and COMMIT of the raw routes;
  // otherwise the layer would also pay for a commit per write.
  auto layerMix = [&] {
    db::Transaction t(*conn);
    for (int k = 0; k < rounds; ++k) {
      if (returnsRows[k]) {
        q.open(jet[k]);
        sink += readAll(q);
      } else {
        conn->execute(jet[k]);
      }
    }
    t.commit();
  };
  auto rawMix = [&] {
    rawExec(raw, "BEGIN");
    for (int k = 0; k < rounds; ++k) sink += rawRun(raw, native[k]);
    rawExec(raw, "COMMIT");
  };
  // The raw route at its best: each distinct text prepared once and kept.
  QHash<QByteArray, sqlite3_stmt*> kept;
  auto rawCachedMix = [&] {
    rawExec(raw, "BEGIN");
    for (int k = 0; k < rounds; ++k) {
      // A text not met before gets a null entry, which the next line fills. The reference is used
      // within this turn only, since a later insertion may move the entries of the hash.
      sqlite3_stmt*& st = kept[native[k]];
      if (!st) sqlite3_prepare_v2(raw, native[k].constData(), native[k].size(), &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) sink += bench::readRow(st);
      sqlite3_reset(st);
    }
    rawExec(raw, "COMMIT");
  };
  layerMix();  // first pass translates and prepares; every route then runs warm
  rawMix();
  rawCachedMix();
  // Start values larger than any real time, so the first run replaces them.
  double layerA = 1e9, rawA = 1e9, rawCachedA = 1e9;
  // The best of several runs taken in turn, so that a busy moment of the shared machine does not
  // decide the ratio; the target pair runs more often, being short.
  for (int rep = 0; rep < 7; ++rep) {
    layerA = std::min(layerA, seconds(layerMix));
    rawCachedA = std::min(rawCachedA, seconds(rawCachedMix));
    if (rep < 3) rawA = std::min(rawA, seconds(rawMix));
  }
  // The same comparison kind by kind, in microseconds per statement.
  {
    // The order must match the cases of the switch above, because the kind is used both as index
    // here and as the first k.
    const char* const names[] = {"top 1 bill", "bills of a month", "pay a bill", "tenancy join", "log insert"};
    for (int kind = 0; kind < 5; ++kind) {
      double layerK = 1e9, rawK = 1e9;
      int count = 0;
      for (int rep = 0; rep < 3; ++rep) {
        // Reset for each repetition, so that the division below uses the statements of one pass,
        // 4,000 of 20,000, like the best time it divides.
        count = 0;
        layerK = std::min(layerK, seconds([&] {
          db::Transaction t(*conn);
          for (int k = kind; k < rounds; k += 5, ++count) {
            if (returnsRows[k]) {
              q.open(jet[k]);
              sink += readAll(q);
            } else {
              conn->execute(jet[k]);
            }
          }
          t.commit();
        }));
        rawK = std::min(rawK, seconds([&] {
          rawExec(raw, "BEGIN");
          for (int k = kind; k < rounds; k += 5) {
            // Needs no prepare: rawCachedMix has already put each native text into kept.
            sqlite3_stmt* st = kept[native[k]];
            while (sqlite3_step(st) == SQLITE_ROW) sink += bench::readRow(st);
            sqlite3_reset(st);
          }
          rawExec(raw, "COMMIT");
        }));
      }
      // The raw route running the layer's translated text: separates the text from the route.
      double rawTr = 1e9;
      for (int rep = 0; rep < 3; ++rep)
        rawTr = std::min(rawTr, seconds([&] {
          rawExec(raw, "BEGIN");
          for (int k = kind; k < rounds; k += 5) {
            // The translation is fetched inside the timed part, so this figure includes the
            // look-up. Statements new to kept are prepared in the first repetition, and taking the
            // best of three leaves that cost out.
            const QByteArray text = conn->translated(jet[k]).toUtf8();
            sqlite3_stmt*& st = kept[text];
            if (!st) sqlite3_prepare_v2(raw, text.constData(), text.size(), &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) sink += bench::readRow(st);
            sqlite3_reset(st);
          }
          rawExec(raw, "COMMIT");
        }));
      std::printf("    %-18s layer %.2f us, raw cached %.2f us, raw cached on the translated text %.2f us\n", names[kind],
                  layerK / count * 1e6, rawK / count * 1e6, rawTr / count * 1e6);
    }
  }
  // Has to happen while conn is still open, as these statements belong to its handle.
  for (sqlite3_stmt* st : std::as_const(kept)) sqlite3_finalize(st);
  // The target is judged against the raw route with kept statements, the stricter comparison; the
  // ratio to preparing every text is for information.
  std::printf("(a) statement mix: layer %.0f statements/s, raw %.0f statements/s (prepared per text), "
              "layer/raw time %.2f\n    raw with its own statement cache %.0f statements/s, layer/raw time %.2f "
              "(target <= 1.20: %s)\n",
              rounds / layerA, rounds / rawA, layerA / rawA, rounds / rawCachedA, layerA / rawCachedA,
              layerA / rawCachedA <= 1.2 ? "met" : "NOT MET");

  // Translation of a cached text.
  {
    // The tenancy join for house 4. The mix has run it many times, so its translation is already
    // known.
    const QString text = jet[3];
    const int n = 1000000;
    const double s = seconds([&] {
      for (int k = 0; k < n; ++k) sink += conn->translated(text).size();
    });
    std::printf("    a text seen before, its translation found: %.2f microseconds per statement (one hash look-up)\n",
                s / n * 1e6);
  }

  // Date-time fields read whole: moments that repeat (audit rows written in the same second) and
  // moments that are all different, against the raw route reading the stored text.
  for (const int sameMoment : {20, 1}) {
    // A temporary table is visible only to the connection that made it. The layer can read it
    // because raw is its own handle.
    rawExec(raw, "DROP TABLE IF EXISTS temp.moments; CREATE TEMP TABLE moments (at DATETIME)");
    rawExec(raw, "BEGIN");
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO temp.moments(at) VALUES(?1)", -1, &put, nullptr);
    const QDateTime from(QDate(2024, 1, 1), QTime(8, 0, 1));
    const int n = 20000;
    for (int k = 0; k < n; ++k) {
      // The integer division comes first: with 20, rows 0 to 19 get the start time and rows 20 to
      // 39 seven seconds later, 1,000 moments in all. With 1, each of the 20,000 rows is seven
      // seconds after the one before.
      const QByteArray at = from.addSecs(k / sameMoment * 7).toString("yyyy-MM-dd hh:mm:ss").toUtf8();
      sqlite3_bind_text(put, 1, at.constData(), at.size(), SQLITE_TRANSIENT);
      sqlite3_step(put);
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    rawExec(raw, "COMMIT");
    double layerD = 1e9, rawD = 1e9;
    for (int rep = 0; rep < 3; ++rep) {
      layerD = std::min(layerD, seconds([&] {
        // Asking for the seconds forces a real QDateTime out of each field, whereas the raw route
        // reads the stored value without building one.
        q.open("select at from moments");
        for (int r = 0; r < q.recordCount(); ++r) sink += q.valueAt(r, 0).toDateTime().time().second();
      }));
      rawD = std::min(rawD, seconds([&] { sink += rawRun(raw, "SELECT at FROM moments"); }));
    }
    std::printf("    %d date-time fields, %s: layer %.2f us per field, raw %.2f us\n", n,
                sameMoment > 1 ? "each moment 20 times" : "every moment different", layerD / n * 1e6, rawD / n * 1e6);
  }

  // ---- (b) one report rebuild: grouped insert-select over every bill
  const QString jetReport =
      "insert into dzday(fw_code,glc,ysje,ssje,thismonth) select fw_code,lxr,sum(ysje),sum(ssje)," + yyyymmdd("cb_update") +
      " from cb where isover=true and " + yyyymmdd("cb_update") + ">='20230101' and " + yyyymmdd("cb_update") +
      "<='20241231' group by fw_code,lxr," + yyyymmdd("cb_update");
  // Must select the same rows as the Access text above. Each house has one bill per month, so
  // every group is a single bill. With the default sizes that is 23 paid months of 5,000 houses
  // plus the 200 December bills settled in part (a), 115,200 rows.
  const QByteArray nativeReport =
      "INSERT INTO dzday(fw_code,glc,ysje,ssje,thismonth) SELECT fw_code,lxr,sum(ysje),sum(ssje),"
      "strftime('%Y%m%d',cb_update) FROM cb WHERE isover=1 AND strftime('%Y%m%d',cb_update)>='20230101' AND "
      "strftime('%Y%m%d',cb_update)<='20241231' GROUP BY fw_code,lxr,strftime('%Y%m%d',cb_update)";
  double layerB = 1e9, rawB = 1e9;
  long long rowsLayer = 0, rowsRaw = 0;
  for (int rep = 0; rep < 3; ++rep) {
    layerB = std::min(layerB, seconds([&] {
      db::Transaction t(*conn);
      // Both routes empty the table first, so each repetition inserts into the same state and the
      // row counts can be compared.
      conn->execute("delete * from dzday");
      conn->execute(jetReport);
      rowsLayer = conn->changes();
      t.commit();
    }));
    rawB = std::min(rawB, seconds([&] {
      rawExec(raw, "BEGIN");
      rawExec(raw, "DELETE FROM dzday");
      rawRun(raw, nativeReport);
      // Gives the rows of the latest insert, update or delete, so it has to be read before another
      // one runs.
      rowsRaw = sqlite3_changes(raw);
      rawExec(raw, "COMMIT");
    }));
  }
  std::printf("(b) report rebuild (%lld rows from %d bills): layer %.3f s, raw %.3f s, layer/raw %.2f (target <= 1.20: %s)%s\n",
              rowsLayer, houses * months, layerB, rawB, layerB / rawB, layerB / rawB <= 1.2 ? "met" : "NOT MET",
              rowsLayer == rowsRaw ? "" : "  ROW COUNTS DIFFER");

  // ---- (c) single-row inserts through ExecuteSQL, without and with the guard; every text is
  // new (a pasted value), so each one is translated and prepared
  TclassDataType dt;
  db::Query scratch(conn.get());
  auto insertsRun = [&](bool guarded) {
    // Stays null in the unguarded run, where SQLite then commits each insert by itself. That
    // commit per row is the cost the comparison shows.
    std::unique_ptr<db::Transaction> t;
    if (guarded) t = std::make_unique<db::Transaction>(*conn);
    for (int k = 0; k < inserts; ++k)
      dt.ExecuteSQL(QString("insert into log1(gn,dz,czr,czdate) values('批量收费','收费','op%1','2025-01-05 10:00:00')")
                        .arg(k),
                    scratch);
    if (t) t->commit();
  };
  const double unguarded = seconds([&] { insertsRun(false); });
  const double guarded = seconds([&] { insertsRun(true); });
  std::printf("(c) %d inserts through ExecuteSQL: without guard %.2f s (%.0f/s), with guard %.2f s (%.0f/s), %.1fx "
              "(no target: shows what the guard saves)\n",
              inserts, unguarded, inserts / unguarded, guarded, inserts / guarded, unguarded / guarded);
  // Goes to stderr to stay out of the report. The exit code is 0 even when a target is not met;
  // the printed text alone tells.
  std::fprintf(stderr, "%lld\n", sink % 7);
  return 0;
}
