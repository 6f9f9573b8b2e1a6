// Times batch charging of 10,000 ticked bills on the large landlord's file (the latest 10,000
// bills, opened again before each run: one savepoint per bill, each with its house), without and
// with the window's progress bar repainting, against the same statements written by hand on raw
// SQLite, and batch printing of 1,000 bills into one PDF, one page per bill.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "landlord_file.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/bills/money_text.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"
#include "sqlite_insert.h"
#include "statement_profile.h"

namespace {

constexpr int kBills = 10000;

QList<qlonglong> latestBills(db::Connection& c, int n) {
  QList<qlonglong> ids;
  db::Query q(&c);
  q.open(QStringLiteral("select top %1 id from cb where istrue=true order by id desc").arg(n));
  for (; !q.eof(); q.next()) ids.prepend(q.asInt(QStringLiteral("id")));
  return ids;
}

QByteArray idList(const QList<qlonglong>& ids) {
  QByteArray out;
  for (qlonglong id : ids) out += (out.isEmpty() ? "" : ",") + QByteArray::number(id);
  return out;
}

// The ticked bills open again, as before they were charged.
void reopen(sqlite3* h, const QList<qlonglong>& ids) {
  exec(h, QByteArray("UPDATE cb SET isover=0,ssje=0,cldate=NULL,oprman_sf=NULL,dxze=NULL WHERE id IN (" + idList(ids) +
                     ")").constData());
}

// The process's processor time in milliseconds: on a busy machine the wall clock also counts
// other programs' turns and the disk's queue.
double cpuMs() { return std::clock() * 1000.0 / CLOCKS_PER_SEC; }

qint64 charge(TDM& dm, const QList<qlonglong>& ids, const std::function<void(int, int)>& progress) {
  QElapsedTimer t;
  t.start();
  const batch::ChargeResult r = batch::ChargeBills(dm, ids, progress);
  const qint64 ms = t.elapsed();
  if (r.charged != ids.size() || !r.failures.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(r.summary()));
    std::exit(1);
  }
  return ms;
}

sqlite3_stmt* prepare(sqlite3* h, const QByteArray& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(h), sql.constData());
    std::exit(1);
  }
  return st;
}

void bindText(sqlite3_stmt* st, int i, const QString& text) {
  const QByteArray b = text.toUtf8();
  sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void step(sqlite3* h, sqlite3_stmt* st) {
  if (sqlite3_step(st) != SQLITE_DONE) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
    std::exit(1);
  }
  sqlite3_reset(st);
}

// The same work written by hand for SQLite: the same list, per bill the same updates of the bill
// and its house and the same audit row with bound values (the capitals and the time made as the
// command makes them), each bill in a savepoint, 250 bills to a transaction; every statement
// prepared once, inside the timing as the command's first use prepares it.
qint64 rawCharge(sqlite3* h, const QList<qlonglong>& ids, const QString& op) {
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* list = prepare(h, "SELECT id,fw_id,fw_code,lxr,zjyxq,zjyxq_sd,fwzj_new,ysje,up_yskye FROM cb WHERE id IN (" +
                                      idList(ids) + ") ORDER BY bm_id,thismonth,id");
  sqlite3_stmt* bill = prepare(h, "UPDATE cb SET ssje=ysje,yskye=0,cldate=?1,oprman_sf=?2,dxze=?3,isover=1 "
                                  "WHERE isover=0 AND istrue=1 AND id=?4 AND ysje=?5 AND up_yskye IS ?6");
  sqlite3_stmt* house = prepare(h, "UPDATE baseinfo SET zjyxq=coalesce(?1,zjyxq),zjyxq_sd=coalesce(?4,zjyxq_sd),"
                                   "yskye=coalesce(yskye,0)-?2 WHERE flag=4 AND code=?3");
  sqlite3_stmt* rent = prepare(h, "UPDATE baseinfo SET expand5=?1 WHERE flag=4 AND code=?2");
  sqlite3_stmt* log = prepare(h, "INSERT INTO log1(gn, dz, fw_code, zkhname, czr, czdate) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  int inChunk = 0;
  while (sqlite3_step(list) == SQLITE_ROW) {
    if (inChunk == 0) exec(h, "BEGIN IMMEDIATE");
    exec(h, "SAVEPOINT b");
    const Money due = Money::fromYuan(sqlite3_column_double(list, 7));
    bindText(bill, 1, today);
    bindText(bill, 2, op);
    bindText(bill, 3, bill::Capitals(due));
    sqlite3_bind_int64(bill, 4, sqlite3_column_int64(list, 0));
    sqlite3_bind_value(bill, 5, sqlite3_column_value(list, 7));
    sqlite3_bind_value(bill, 6, sqlite3_column_value(list, 8));
    step(h, bill);
    if (sqlite3_changes(h) == 1) {
      sqlite3_bind_value(house, 1, sqlite3_column_value(list, 4));
      sqlite3_bind_double(house, 2, sqlite3_column_double(list, 8));
      sqlite3_bind_value(house, 3, sqlite3_column_value(list, 2));
      sqlite3_bind_value(house, 4, sqlite3_column_value(list, 5));
      step(h, house);
      const Money newRent = Money::fromYuan(sqlite3_column_double(list, 6));
      if (!newRent.isZero()) {
        bindText(rent, 1, newRent.toPlainText());
        sqlite3_bind_value(rent, 2, sqlite3_column_value(list, 2));
        step(h, rent);
      }
      bindText(log, 1, QStringLiteral("批量收费"));
      bindText(log, 2, QStringLiteral("收费"));
      sqlite3_bind_value(log, 3, sqlite3_column_value(list, 2));
      sqlite3_bind_value(log, 4, sqlite3_column_value(list, 3));
      bindText(log, 5, op);
      bindText(log, 6, Clock::nowText());
      step(h, log);
    }
    exec(h, "RELEASE b");
    if (++inChunk == 250) {
      exec(h, "COMMIT");
      inChunk = 0;
    }
  }
  if (inChunk) exec(h, "COMMIT");
  for (sqlite3_stmt* st : {list, bill, house, rent, log}) sqlite3_finalize(st);
  return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  bench::ConnectLandlordFile(dm, dir, bench::LandlordOptions(argc, argv), QStringLiteral("批量收费"));
  sqlite3* h = dm.connection()->handle();
  const QList<qlonglong> ticked = latestBills(*dm.connection(), kBills);
  QString error;

  // Batch charging: best of three runs each way, the raw runs between the layer's.
  qint64 plain = 1 << 30, withBar = 1 << 30, raw = 1 << 30;
  double plainCpu = 1e9, rawCpu = 1e9;
  QProgressBar bar;
  bar.resize(600, 24);
  bar.show();
  for (int run = 0; run < 3; ++run) {
    reopen(h, ticked);
    if (run == 0) bench::startStatementProfile(h);
    double cpu = cpuMs();
    plain = std::min(plain, charge(dm, ticked, {}));
    plainCpu = std::min(plainCpu, cpuMs() - cpu);
    bench::printStatementProfile(h);
    reopen(h, ticked);
    cpu = cpuMs();
    raw = std::min(raw, rawCharge(h, ticked, dm.state.OperatorName));
    rawCpu = std::min(rawCpu, cpuMs() - cpu);
    reopen(h, ticked);
    bar.setRange(0, int(ticked.size()));
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    withBar = std::min(withBar, charge(dm, ticked, [&](int done, int total) {
                         if (done == total || sinceRepaint.elapsed() >= 50) {
                           bar.setValue(done);
                           QCoreApplication::processEvents();
                           sinceRepaint.restart();
                         }
                       }));
  }
  std::printf("batch charging of %d ticked bills          %6lld ms (target < 1500 ms: %s; the same statements on "
              "raw SQLite %lld ms, layer/raw %.2f, target <= 1.2: %s)\n",
              int(ticked.size()), static_cast<long long>(plain), plain < 1500 ? "met" : "NOT MET",
              static_cast<long long>(raw), raw > 0 ? double(plain) / raw : 0.0,
              raw > 0 && double(plain) / raw <= 1.2 ? "met" : "NOT MET");
  std::printf("  processor time: %.0f ms, raw %.0f ms, layer/raw %.2f\n", plainCpu, rawCpu,
              rawCpu > 0 ? plainCpu / rawCpu : 0.0);
  std::printf("  with the progress bar repainting          %6lld ms (%+.1f %%, target < +10 %%)\n",
              static_cast<long long>(withBar), plain > 0 ? 100.0 * (withBar - plain) / plain : 0.0);

  // Batch printing of 1,000 bills into one PDF.
  reopen(h, ticked);
  if (!report::installDefaultTemplates(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  constexpr int kPrinted = 1000;
  QElapsedTimer t;
  t.start();
  db::Query q;
  batch::OpenPrintDataset(*dm.connection(), q, ticked.mid(0, kPrinted), dm.state.OperatorName);
  report::SimplePrintEnvironment env;
  const auto prepared = report::prepareJob(batch::BatchPrintJob(false), report::QueryRowSource(q), env, &error);
  if (!prepared) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const qint64 laidOut = t.elapsed();
  if (!report::exportPdf(*prepared, dir.filePath(QStringLiteral("bills.pdf")), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const qint64 ms = t.elapsed();
  std::printf("batch printing of %d bills to PDF: %d pages %6lld ms (layout %lld ms), %.2f ms per page "
              "(target < 10 ms)\n",
              kPrinted, prepared->pageCount(), static_cast<long long>(ms), static_cast<long long>(laidOut),
              prepared->pageCount() > 0 ? double(ms) / prepared->pageCount() : 0.0);
  return 0;
}
