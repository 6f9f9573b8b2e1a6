// Times lodgehome's batches: the reading of 5,000 let houses on monthly, two-monthly and quarterly
// cycles (the month's list with each stay's previous readings, the sheet written, filled in,
// read back and billed, bills found by id without document numbers), then 10,000 open bills
// charged in one batch with their houses found by id. Prints each step and the totals against
// the targets (import and bills < 5 s, charging < 2 s).
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "common/billing/fees/batch_charge.h"
#include "common/billing/readings/batch_reading.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "bench_dm.h"
#include "reading_sheet.h"
#include "sqlite_insert.h"

namespace {

constexpr int kReadHouses = 5000;
constexpr int kChargedBills = 10000;
constexpr int kFirstHouseId = 100;
// Runs parallel to kCycleMonths: the same index, i % 3, picks the cycle's name for the tenancy and
// its length in months for the bills.
const char* const kCycles[] = {"月交租", "双月交租", "季度交租"};
constexpr int kCycleMonths[] = {1, 2, 3};

// Let houses whose rent runs to January 2024, each with the bills of 2023 its cycle made.
void generateReadings(sqlite3* h) {
  // Every cycle length divides 12, so after the bills of 2023 all houses come due together in
  // January 2024, whichever cycle they have. That is why readAndBill can expect one bill per
  // house.
  exec(h, "BEGIN");
  Insert house(h, "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30,zjyxq,yskye,z1,z2,z3,z4,bm_id) "
                  "VALUES(?,4,?,?,1,'一区',?,0,12,3,0.6,4,?)");
  Insert tenancy(h, "INSERT INTO client_into(id,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,jznum,tq_ts,startdate,"
                    "enddate,cs_cb_date,rs,ls,df,mq,fwzj,istrue) VALUES(?,?,?,0,?,?,?,1,5,?,?,?,0,0,0,0,?,1)");
  Insert bill(h, "INSERT INTO cb(id,fw_id,fw_code,lxr,thismonth,cb_year,cb_month,cbdatetime,rs,ls,df,mq,fwzj,zj,"
                 "ysje,ssje,isover,istrue,iscb,bm_id) VALUES(?,?,?,?,?,'2023',?,?,?,?,?,?,?,?,?,?,1,1,1,?)");
  const QDate start(2023, 1, 1);
  // Counts on across houses because they have 12, 6 or 4 bills each, so a bill id can't be worked
  // out from i. The 5,000 houses get 36,670 bills in all.
  int billId = 0;
  for (int i = 0; i < kReadHouses; ++i) {
    const int houseId = kFirstHouseId + i;
    const GeneratedHouse g(i);
    const int cycle = i % 3;
    house.i(houseId).t(g.code).t(QString::number(g.rent)).d(QDate(2024, 1, g.settleDay)).i(i).run();
    // The stay runs three years from 1 January 2023, so it still covers the month being billed.
    // The start date is bound again as cs_cb_date.
    tenancy.i(i + 1).i(houseId).t(g.code).t(g.name).t(QString::fromUtf8(kCycles[cycle])).i(g.settleDay)
        .d(start).d(start.addYears(3)).d(start).f(g.rent).run();
    // Steps by the cycle's length: a two-monthly house gets January, March and so on to November,
    // a quarterly one January, April, July and October.
    for (int m = 0; m < 12; m += kCycleMonths[cycle]) {
      // The readings grow with the month, so a house's last bill has its highest ones: December
      // gives 12, 120, 1200 and 12, October 10, 100, 1000 and 10. The four rents after them make
      // ysje equal ssje, a bill paid in full.
      const QDate month = start.addMonths(m);
      bill.i(++billId).i(houseId).t(g.code).t(g.name).t(month.toString(QStringLiteral("yyyyMM")))
          .t(QString::number(month.month())).d(QDate(2023, month.month(), g.settleDay))
          .f(m + 1).f(10.0 * (m + 1)).f(100.0 * (m + 1)).f(m + 1).f(g.rent).f(g.rent).f(g.rent).f(g.rent).i(i).run();
    }
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

// kChargedBills let houses with one open bill of May 2024 each (bill ids 1..kChargedBills).
void generateOpenBills(sqlite3* h) {
  // Writes no client_into rows, only houses and bills. The bills differ from those of
  // generateReadings in being open: isover and ssje are 0, and the rent is in zj and ysje.
  exec(h, "BEGIN");
  Insert house(h, "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30,zjyxq,yskye,bm_id) "
                  "VALUES(?,4,?,800,1,'一区','2024-05-20',0,?)");
  Insert bill(h, "INSERT INTO cb(id,fw_id,fw_code,lxr,thismonth,cb_year,cb_month,fwzj,zj,ysje,ssje,up_yskye,zjyxq,"
                 "isover,istrue,iscb,bm_id) VALUES(?,?,?,?,'202405','2024','05',800,?,?,0,0,'2024-06-20',0,1,1,?)");
  for (int i = 0; i < kChargedBills; ++i) {
    const GeneratedHouse g(i);
    house.i(kFirstHouseId + i).t(g.code).i(i).run();
    bill.i(i + 1).i(kFirstHouseId + i).t(g.code).t(g.name).f(g.rent).f(g.rent).i(i).run();
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

void step(const char* what, qint64 ms) { std::printf("%-56s %8lld ms\n", what, static_cast<long long>(ms)); }

// Has to run before the reading list and the sheet are made, as both are given dm.settings.
void homeModule(TDM& dm) {
  dm.state.Product = ProductKind::Home;
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.RightDataOperation = true;
  dm.settings.MeterNames = BenchMeterNames();
  dm.settings.BillIncludesRent = QStringLiteral("1");
  dm.settings.UtilitiesMonthly = QStringLiteral("0");
}

// The reading of January 2024; false when a step failed or a bill was not made.
bool readAndBill(const QTemporaryDir& dir) {
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generateReadings);
  homeModule(dm);
  std::printf("readings: %d let houses (monthly, two-monthly, quarterly), generated in %lld ms\n", kReadHouses,
              static_cast<long long>(generated));
  db::Connection& c = *dm.connection();
  QElapsedTimer t;
  t.start();
  // The list is made through c, and the export and import below get the same connection but no
  // list, so these steps must keep their order.
  const int listed = reading::FillReadingList(c, QStringLiteral("202401"),
                                              reading::ListsEveryLetHouse(dm.settings, ProductKind::Home));
  // The text behind qPrintable lives only until the end of this statement, which is enough because
  // step() prints it at once.
  step(qPrintable(QStringLiteral("reading list of 202401 (%1 houses)").arg(listed)), t.elapsed());
  const QString sheet = dir.filePath(QStringLiteral("readings.xlsx"));
  QString error;
  t.restart();
  if (!reading::ExportReadingSheet(c, sheet, dm.settings.MeterNames, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  step("sheet written", t.elapsed());
  // Stands in for the person typing the readings. It works on the file just written and runs
  // before total starts, so it counts in no figure.
  FillInReadingSheet(sheet);

  QElapsedTimer total;
  // Two clocks run from here: total spans the import and the billing together, while t is
  // restarted for each step.
  total.start();
  t.restart();
  const reading::ImportResult imported = reading::ImportReadingSheet(c, sheet);
  if (!imported.ok) {
    std::fprintf(stderr, "%s\n", qPrintable(imported.message));
    return false;
  }
  step(qPrintable(QStringLiteral("sheet imported (%1 rows)").arg(imported.rows)), t.elapsed());
  t.restart();
  const reading::BatchResult made = reading::MakeBatchBills(dm, dir.filePath(QStringLiteral("cb_error.txt")));
  step(qPrintable(QStringLiteral("bills made (%1 made, %2 rejected)").arg(made.made).arg(made.errors.size())),
       t.elapsed());
  // Shows at most three reasons, and none when nothing was rejected. The explicit int lets
  // std::min take a size of another integer type.
  for (int i = 0; i < std::min<int>(3, made.errors.size()); ++i) std::printf("  %s\n", qPrintable(made.errors[i]));
  const qint64 ms = total.elapsed();
  std::printf("import and bills: %lld ms (target < 5000 ms)\n", static_cast<long long>(ms));
  // Rejected bills don't stop the run: the times are printed first, and only the result tells that
  // fewer than 5,000 were made.
  return made.made == kReadHouses;
}

// The ids 1 to kChargedBills match those generateOpenBills gives, and the list is built before the
// clock starts. A batch that falls short still prints its time and then returns false.
bool chargeAll(const QTemporaryDir& dir) {
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generateOpenBills);
  homeModule(dm);
  std::printf("charging: %d open bills, generated in %lld ms\n", kChargedBills, static_cast<long long>(generated));
  QList<qlonglong> ids;
  for (int i = 1; i <= kChargedBills; ++i) ids << i;
  QElapsedTimer t;
  t.start();
  const batch::ChargeResult r = batch::ChargeBills(dm, ids);
  const qint64 ms = t.elapsed();
  // Prints only the first line of the summary, so that a list of failures would not bury the time.
  std::printf("%s\nbatch charging: %lld ms (target < 2000 ms)\n", qPrintable(r.summary().section('\n', 0, 0)),
              static_cast<long long>(ms));
  return r.charged == kChargedBills;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Each part needs its own folder, because AttachGeneratedFile names the data file fw.mdb both
  // times and would open the first part's file again, with its rows still in it.
  QTemporaryDir readingDir, chargingDir;
  const bool read = readAndBill(readingDir);
  const bool charged = chargeAll(chargingDir);
  // Both parts have already run here, so a failed reading doesn't skip the charging. The exit code
  // reflects completeness alone: a missed time target still gives 0, and 2 stays distinct from the
  // 1 used when the data file can't be made.
  return read && charged ? 0 : 2;
}
