// Times batch charging of 10,000 ticked open bills (one transaction per bill, each with its
// house), without and with the window's progress bar repainting, and batch printing of 1,000
// bills into one PDF, one page per bill.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdio>

#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/batch_print.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"
#include "sqlite_insert.h"

namespace {

constexpr int kHouses = 10000;
constexpr int kFirstHouseId = 100;

// kHouses let houses with their tenancy and one open bill each (ids 1..kHouses), for round r.
void generate(sqlite3* h, int round) {
  exec(h, "BEGIN");
  exec(h, "DELETE FROM baseinfo WHERE flag=4");
  exec(h, "DELETE FROM client_into");
  exec(h, "DELETE FROM cb");
  Insert house(h, "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30,zjyxq,yskye,bm_id) "
                  "VALUES(?,4,?,800,1,'总公司','2024-05-20',0,?)");
  Insert tenancy(h, "INSERT INTO client_into(id,fw_id,fw_code,zkhname,jzlx,startdate,enddate,istrue) "
                    "VALUES(?,?,?,?,'月交租','2024-01-20','2025-01-19',1)");
  Insert bill(h, "INSERT INTO cb(id,fw_id,fw_code,lxr,thismonth,cb_year,cb_month,fwzj,zj,ysje,ssje,up_yskye,"
                 "zjyxq,cb_update,up_cbdatetime,cbdatetime,isover,istrue,iscb,bm_id) "
                 "VALUES(?,?,?,?,'202405','2024','05',800,?,?,0,0,'2024-06-20','2024-05-21','2024-04-20',"
                 "'2024-05-20',0,1,1,?)");
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = kFirstHouseId + i;
    const GeneratedHouse g(i);
    house.i(houseId).t(g.code).i(i).run();
    tenancy.i(i + 1).i(houseId).t(g.code).t(g.name).run();
    bill.i(i + 1).i(houseId).t(g.code).t(g.name).f(800 + round + i % 7).f(800 + round + i % 7).i(i).run();
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

QList<qlonglong> allBills(int n) {
  QList<qlonglong> ids;
  for (int i = 1; i <= n; ++i) ids << i;
  return ids;
}

qint64 charge(TDM& dm, const std::function<void(int, int)>& progress) {
  QElapsedTimer t;
  t.start();
  const batch::ChargeResult r = batch::ChargeBills(dm, allBills(kHouses), progress);
  const qint64 ms = t.elapsed();
  if (r.charged != kHouses || !r.failures.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(r.summary()));
    std::exit(1);
  }
  return ms;
}

// The same work written by hand for SQLite: the same bills read, the same two updates and the
// audit row per bill with bound values, each bill in a savepoint, 250 bills to a transaction.
qint64 rawCharge(sqlite3* h) {
  QElapsedTimer t;
  t.start();
  sqlite3_stmt *list = nullptr, *bill = nullptr, *house = nullptr, *log = nullptr;
  sqlite3_prepare_v2(h, "SELECT id,fw_code,zjyxq,zjyxq_sd,fwzj_new,ysje,up_yskye FROM cb WHERE id BETWEEN 1 AND ?1 "
                        "ORDER BY bm_id,id", -1, &list, nullptr);
  sqlite3_prepare_v2(h, "UPDATE cb SET ssje=ysje,yskye=0,cldate=?1,oprman_sf=?2,dxze=?3,isover=1 WHERE isover=0 AND id=?4",
                     -1, &bill, nullptr);
  sqlite3_prepare_v2(h, "UPDATE baseinfo SET zjyxq=coalesce(?1,zjyxq),zjyxq_sd=coalesce(?4,zjyxq_sd),"
                        "yskye=coalesce(yskye,0)-?2 WHERE flag=4 AND code=?3", -1, &house, nullptr);
  sqlite3_prepare_v2(h, "INSERT INTO log1(gn,dz,fw_code,zkhname,czr,czdate) VALUES('批量收费','收费',?1,'',?2,"
                        "'2024-05-18 10:00:00')", -1, &log, nullptr);
  sqlite3_bind_int(list, 1, kHouses);
  const QByteArray op = QStringLiteral("王五").toUtf8(), capitals = QStringLiteral("捌佰元整").toUtf8();
  int inChunk = 0;
  while (sqlite3_step(list) == SQLITE_ROW) {
    if (inChunk == 0) exec(h, "BEGIN IMMEDIATE");
    exec(h, "SAVEPOINT b");
    sqlite3_bind_text(bill, 1, "2024-05-18", -1, SQLITE_STATIC);
    sqlite3_bind_text(bill, 2, op.constData(), int(op.size()), SQLITE_STATIC);
    sqlite3_bind_text(bill, 3, capitals.constData(), int(capitals.size()), SQLITE_STATIC);
    sqlite3_bind_int64(bill, 4, sqlite3_column_int64(list, 0));
    sqlite3_step(bill);
    sqlite3_reset(bill);
    sqlite3_bind_value(house, 1, sqlite3_column_value(list, 2));
    sqlite3_bind_double(house, 2, sqlite3_column_double(list, 6));
    sqlite3_bind_value(house, 3, sqlite3_column_value(list, 1));
    sqlite3_bind_value(house, 4, sqlite3_column_value(list, 3));
    sqlite3_step(house);
    sqlite3_reset(house);
    sqlite3_bind_value(log, 1, sqlite3_column_value(list, 1));
    sqlite3_bind_text(log, 2, op.constData(), int(op.size()), SQLITE_STATIC);
    sqlite3_step(log);
    sqlite3_reset(log);
    exec(h, "RELEASE b");
    if (++inChunk == 250) {
      exec(h, "COMMIT");
      inChunk = 0;
    }
  }
  if (inChunk) exec(h, "COMMIT");
  sqlite3_finalize(list);
  sqlite3_finalize(bill);
  sqlite3_finalize(house);
  sqlite3_finalize(log);
  return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  paths::setInstallDir(dir.path());
  QString error;
  auto connection = db::Connection::openOrCreate(dir.filePath(QStringLiteral("fw.mdb")), &error);
  if (!connection) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  sqlite3* h = connection->handle();
  TDM dm;
  dm.AttachConnection(std::move(connection));
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.RightDataOperation = true;

  // Batch charging: best of three runs each way.
  qint64 plain = 1 << 30, withBar = 1 << 30;
  QProgressBar bar;
  bar.resize(600, 24);
  bar.show();
  for (int run = 0; run < 3; ++run) {
    generate(h, run);
    plain = std::min(plain, charge(dm, {}));
    generate(h, run);
    bar.setRange(0, kHouses);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    withBar = std::min(withBar, charge(dm, [&](int done, int total) {
                         if (done == total || sinceRepaint.elapsed() >= 50) {
                           bar.setValue(done);
                           QCoreApplication::processEvents();
                           sinceRepaint.restart();
                         }
                       }));
  }
  qint64 raw = 1 << 30;
  for (int run = 0; run < 3; ++run) {
    generate(h, run);
    raw = std::min(raw, rawCharge(h));
  }
  std::printf("batch charging of %d ticked bills          %6lld ms (target < 1500 ms: %s; raw SQLite %lld ms, "
              "layer/raw %.1f)\n",
              kHouses, static_cast<long long>(plain), plain < 1500 ? "met" : "NOT MET", static_cast<long long>(raw),
              raw > 0 ? double(plain) / raw : 0.0);
  std::printf("  with the progress bar repainting          %6lld ms (%+.1f %%, target < +10 %%)\n",
              static_cast<long long>(withBar), plain > 0 ? 100.0 * (withBar - plain) / plain : 0.0);

  // Batch printing of 1,000 bills into one PDF.
  generate(h, 0);
  if (!report::installDefaultTemplates(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  constexpr int kPrinted = 1000;
  QElapsedTimer t;
  t.start();
  db::Query q;
  batch::OpenPrintDataset(*dm.connection(), q, allBills(kPrinted), dm.state.OperatorName);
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
