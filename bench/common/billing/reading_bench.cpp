// Times the batch reading of a whole portfolio: 5,000 let houses with a year of bills each; the
// month's reading list is filled and written as a sheet, the sheet is filled in with the current
// readings by the workbook library, read back into the work table, and the 5,000 bills are made.
// Prints each step's time, the progress reports seen and the total against the 5 s target.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "common/billing/readings/batch_reading.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "bench_dm.h"
#include "raw_replay.h"
#include "reading_sheet.h"
#include "sqlite_insert.h"

namespace {

// The run succeeds only if exactly this many bills are made, so every generated house must end up
// in the reading list.
constexpr int kHouses = 5000;
constexpr int kMonths = 12;
const QDate kFirst(2023, 1, 1);  // bills of 2023; the sheet reads January 2024

// Fills the file through three prepared inserts inside one transaction. Each chain of binders
// below follows the order of the question marks in its VALUES list; the literals there take no
// binder, so a column added with a question mark needs its binder at the same place in the chain.
void generatePortfolio(sqlite3* h) {
  exec(h, "BEGIN");
  Insert house(h,
               "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30,zjyxq,yskye,tq_ts,"
               "z1,z2,z3,z4,rssh,lssh,dbsh,mqsh,bl1,bl2,bl3,bl4,bm_id) "
               "VALUES(?,4,?,?,1,'总公司',?,0,5,12,3,0.6,4,0,0,0,0,1,1,1,1,?)");
  Insert tenancy(h,
                 "INSERT INTO client_into(id,dj_h,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,jznum,tq_ts,"
                 "startdate,enddate,cs_cb_date,rs,ls,df,mq,fwzj,istrue) "
                 "VALUES(?,?,?,?,?,?,'月交租',?,1,5,?,?,?,0,0,0,0,?,1)");
  Insert bill(h,
              "INSERT INTO cb(id,dj_h,fw_id,fw_code,kh_id,lxr,thismonth,cb_year,cb_month,cbdatetime,rs,ls,df,mq,"
              "fwzj,zj,ysje,ssje,isover,istrue,iscb) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,1,1)");
  int billId = 0;
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = 100 + i;
    const GeneratedHouse g(i);
    // The date falls in January 2024, the month right after the last generated bill and the one
    // the reading list is filled for.
    house.i(houseId).t(g.code).t(QString::number(g.rent)).d(QDate(2024, 1, g.settleDay)).i(i).run();
    tenancy.i(i + 1).t(docNumber("Rzd", i + 1)).i(houseId).t(g.code).i(0)
        .t(g.name).i(g.settleDay).d(kFirst).d(kFirst.addYears(3)).d(kFirst).f(g.rent).run();
    // Readings climb evenly: January holds 1, 10, 100 and 1, December (m = 11) holds 12, 120, 1200
    // and 12. All these bills go in with isover set, so the history holds no open bill.
    for (int m = 0; m < kMonths; ++m) {
      const QDate month = kFirst.addMonths(m);
      ++billId;
      bill.i(billId).t(docNumber("Sfd", billId)).i(houseId).t(g.code).i(0)
          .t(g.name).t(month.toString(QStringLiteral("yyyyMM"))).t(QString::number(month.year()))
          .t(QString::number(month.month())).d(QDate(month.year(), month.month(), g.settleDay))
          .f(m + 1).f(10.0 * (m + 1)).f(100.0 * (m + 1)).f(m + 1).f(g.rent).f(g.rent + 100).f(g.rent + 100)
          .f(g.rent + 100).run();
    }
  }
  exec(h, "COMMIT");
  // Run after the load, so that SQLite's planner statistics describe the full tables: 5,000
  // houses, 5,000 tenancies and 60,000 bills.
  exec(h, "ANALYZE");
}

void step(const char* what, qint64 ms) { std::printf("%-52s %8lld ms\n", what, static_cast<long long>(ms)); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generatePortfolio);
  std::printf("portfolio: %d let houses, %d bills, generated in %lld ms\n", kHouses, kHouses * kMonths,
              static_cast<long long>(generated));
  QElapsedTimer t;
  t.start();
  QString error;
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.RightDataOperation = true;
  dm.settings.MeterNames = BenchMeterNames();
  db::Connection& c = *dm.connection();

  t.restart();
  const int listed = reading::FillReadingList(c, QStringLiteral("202401"), false);
  step(qPrintable(QStringLiteral("reading list of 202401 (%1 houses)").arg(listed)), t.elapsed());

  const QString sheet = dir.filePath(QStringLiteral("readings.xlsx"));
  t.restart();
  if (!reading::ExportReadingSheet(c, sheet, dm.settings.MeterNames, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  step("sheet written", t.elapsed());

  // Left out of every timing, as it falls between the last elapsed() and the next restart(). It
  // rewrites the same file the import reads; columns 4, 6, 8 and 10 become the column before plus
  // 4, 6, 8 and 10, so a previous 12 in column 3 gives 16 in column 4.
  FillInReadingSheet(sheet);

  // Counts the calls from the two timed steps only: the raw runs are given an empty callback.
  int progressReports = 0;
  const reading::Progress progress = [&](int, int) { ++progressReports; };
  // The raw figures of both steps (their statements only: reading the sheet is not SQL).
  const double rawImport = bench::rawFigureMs(c.handle(), [&] { reading::ImportReadingSheet(c, sheet, {}); });
  t.restart();
  const reading::ImportResult imported = reading::ImportReadingSheet(c, sheet, progress);
  // The bills are made from what this import leaves in the work table, so a failed import ends the
  // run here.
  if (!imported.ok) {
    std::fprintf(stderr, "%s\n", qPrintable(imported.message));
    return 1;
  }
  const qint64 importMs = t.elapsed();
  step(qPrintable(QStringLiteral("sheet imported (%1 rows)").arg(imported.rows)), importMs);
  bench::printRaw(importMs, rawImport);
  // The raw run names an error file of its own, keeping its output apart from that of the timed
  // run.
  const double rawBills = bench::rawFigureMs(
      c.handle(), [&] { reading::MakeBatchBills(dm, dir.filePath(QStringLiteral("cb_error_raw.txt")), {}); });
  t.restart();
  const reading::BatchResult made = reading::MakeBatchBills(dm, dir.filePath(QStringLiteral("cb_error.txt")), progress);
  const qint64 billsMs = t.elapsed();
  step(qPrintable(QStringLiteral("bills made (%1 made, %2 rejected)").arg(made.made).arg(made.errors.size())), billsMs);
  bench::printRaw(billsMs, rawBills);
  for (int i = 0; i < std::min<int>(3, made.errors.size()); ++i) std::printf("  %s\n", qPrintable(made.errors[i]));
  // The target covers the import and the bills; filling the list and writing the sheet are printed
  // but not added.
  const qint64 ms = importMs + billsMs;
  // The rate is bills times 1000 over milliseconds: 5,000 bills in 2,500 ms print as 2000 bills/s.
  // A total of 0 ms prints 0 instead of dividing by it.
  std::printf("import and bills: %lld ms (target < 5000 ms), %.0f bills/s, %d progress reports\n",
              static_cast<long long>(ms), ms > 0 ? made.made * 1000.0 / ms : 0.0, progressReports);
  // Exit code 2 means a bill short or a total of 5,000 ms or more; 1 is kept for a step that
  // failed outright.
  return made.made == kHouses && ms < 5000 ? 0 : 2;
}
