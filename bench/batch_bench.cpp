// Times batch charging of 10,000 ticked open bills (one transaction per bill, each with its
// house), without and with the window's progress bar repainting, and batch printing of 1,000
// bills into one PDF, one page per bill.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdio>

#include "lodgedesk/billing/batch_charge.h"
#include "lodgedesk/billing/batch_print.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"
#include "sqlite_insert.h"

namespace {

// This count also sets the bar's range and the number of bills charge() insists on, while the
// printing part uses only bills 1 to 1,000 of them.
constexpr int kHouses = 10000;
// House ids start away from the bill ids: bill 1 belongs to house 100 and bill 10000 to house
// 10099, so the two id ranges are offset by 99.
constexpr int kFirstHouseId = 100;

// kHouses let houses with their tenancy and one open bill each (ids 1..kHouses), for round r.
void generate(sqlite3* h, int round) {
  // One transaction holds the deletes and all inserts, as SQLite would otherwise commit every row
  // on its own. The old rows go first because each round inserts the same ids again.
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
    // The house, its tenancy and its bill take code and name from the same object, so the three
    // rows agree.
    const GeneratedHouse g(i);
    house.i(houseId).t(g.code).i(i).run();
    tenancy.i(i + 1).i(houseId).t(g.code).t(g.name).run();
    // Values are bound in the order of the placeholders. The two amounts fill zj and ysje, while
    // ssje starts at 0: round 2 with i = 10 gives 800 + 2 + 3 = 805.
    bill.i(i + 1).i(houseId).t(g.code).t(g.name).f(800 + round + i % 7).f(800 + round + i % 7).i(i).run();
  }
  exec(h, "COMMIT");
  // Gathers the planner's statistics from the filled tables, so it has to follow the inserts.
  exec(h, "ANALYZE");
}

QList<qlonglong> allBills(int n) {
  QList<qlonglong> ids;
  for (int i = 1; i <= n; ++i) ids << i;
  return ids;
}

// Needs freshly generated open bills on each call. Building the id list falls inside the timing. A
// batch that charged fewer bills or reported a failure ends the program, since its shorter time
// would otherwise win as the best run.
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

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
  // the bar then needs no display.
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
  // Taken before the connection is moved into dm, as the local pointer is empty afterwards.
  // generate() goes on using this handle while dm holds the connection.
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
    // The plain run has closed the bills, so they are made again, with the same round number so
    // that both ways charge equal amounts.
    generate(h, run);
    bar.setRange(0, kHouses);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    withBar = std::min(withBar, charge(dm, [&](int done, int total) {
                         // Repaints at most once every 50 ms, plus the last call so that the bar
                         // ends full. A run of 1,000 ms thus repaints about 20 times, not 10,000.
                         if (done == total || sinceRepaint.elapsed() >= 50) {
                           bar.setValue(done);
                           QCoreApplication::processEvents();
                           sinceRepaint.restart();
                         }
                       }));
  }
  std::printf("batch charging of %d ticked bills          %6lld ms (target < 2000 ms)\n", kHouses,
              static_cast<long long>(plain));
  // The percentage compares the two best times: 1000 ms plain and 1080 ms with the bar print +8.0
  // %. A plain time of 0 prints 0 instead of dividing.
  std::printf("  with the progress bar repainting          %6lld ms (%+.1f %%, target < +10 %%)\n",
              static_cast<long long>(withBar), plain > 0 ? 100.0 * (withBar - plain) / plain : 0.0);

  // Batch printing of 1,000 bills into one PDF.
  generate(h, 0);
  if (!report::installDefaultTemplates(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  constexpr int kPrinted = 1000;
  // The clock starts after the templates are installed, so it covers the query, the layout and the
  // PDF export.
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
  // The clock is not restarted here, so the later total includes the layout: 3000 ms at this point
  // and 8000 ms at the end over 1,000 pages print as 8.00 ms per page.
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
