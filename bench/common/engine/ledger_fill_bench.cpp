// Times the charge-ledger fill by document date on a generated portfolio (5,000 houses, five
// years of bills, tenancies, check-outs, extra fees, other income, expenses and bookings),
// over one year and over five years, against the same fill written by hand as raw SQLite
// statements, and prints the ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "common/engine/ledger_fill.h"
#include "sqlite_insert.h"
#include "platform/db/db.h"

namespace {

constexpr int kBuildings = 50;
constexpr int kRooms = 100;  // 5,000 houses
const QDate kFirst(2020, 1, 1);
constexpr int kMonths = 60;

QString code(int house) {
  return QStringLiteral("%1#%2").arg(house / kRooms + 1).arg(house % kRooms + 101);
}

void generate(sqlite3* h) {
  std::mt19937 rng(20240101);
  auto day = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const QString branch = QStringLiteral("总公司");
  exec(h, "BEGIN");
  Insert house(h, "INSERT INTO baseinfo(id,flag,code,expand5,expand10,expand30) VALUES(?,4,?,?,1,?)");
  Insert checkin(h,
                 "INSERT INTO client_into(id,dj_h,fw_id,fw_code,glc,zkhname,kdrq,startdate,enddate,"
                 "zjyxq_zx,jzlx,jzlx_old,fwzj,sbyj,yj1,yj2,yjfy,rzds,rzqt,ysje,hj,yskye,kdr,sflx_type,"
                 "istrue) VALUES(?,?,?,?,?,?,?,?,?,?,'月交租','月交租',?,?,?,?,?,?,?,?,?,0,'王',1,?)");
  Insert checkout(h,
                  "INSERT INTO tf(id,dj_h,fw_id,fw_code,glc,lxr,tfdate,thfz,yj,yj1,yj2,tfje,wyj,"
                  "lsfy,ydfy,yskye,sfr,sflx_type) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,0,'王',1)");
  Insert bill(h,
              "INSERT INTO cb(id,dj_h,fw_id,fw_code,glc,lxr,thismonth,cb_update,zjyxq,cbdatetime,"
              "cldate,cb_thisdate,enddate,jzlx,fwzj,fwzj_new,lsfy,rsfy,ydfy,mqfy,dsf,swf,znj,"
              "up_yskye,ysje,ssje,yskye,oprman_sf,isover,sflx_type) "
              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,'月交租',?,?,?,?,?,0,10,5,0,0,?,?,0,'王',?,1)");
  Insert fee(h,
             "INSERT INTO bfy(id,dj_h,fw_id,code,glc,khname,expand9,expand20,fwzj,yj,yj1,yj2,yj3,"
             "hj,up_yskye,yskye,sfr,sflx_type) VALUES(?,?,?,?,?,?,?,'补费',?,?,0,0,0,?,0,0,'王',1)");
  Insert record(h,
                "INSERT INTO baseinfo(id,flag,code,name,expand3,expand9,expand12,expand20,expand30,"
                "zdb,dj_h) VALUES(?,?,?,?,?,?,?,?,?,'王',?)");

  int checkinId = 0, checkoutId = 0, billId = 0, feeId = 0, recordId = 10000;
  for (int hIdx = 0; hIdx < kBuildings * kRooms; ++hIdx) {
    const int houseId = 100 + hIdx;
    const QString c = code(hIdx);
    const double rent = 800 + (hIdx % 20) * 50;
    house.i(houseId).t(c).t(QString::number(rent)).t(branch).run();
    // Two tenancies over the five years, the first ended by a check-out after 30 months.
    const QDate start1 = kFirst.addDays(day(0, 27));
    const QDate end1 = kFirst.addMonths(30).addDays(-1);
    const QDate start2 = end1.addDays(1);
    for (int t = 0; t < 2; ++t) {
      const QDate s = t == 0 ? start1 : start2;
      const QString tenant = QStringLiteral("客户%1-%2").arg(hIdx).arg(t);
      ++checkinId;
      checkin.i(checkinId).t(QStringLiteral("Rzd%1").arg(checkinId, 7, 10, QLatin1Char('0'))).i(houseId).t(c)
          .t(branch).t(tenant).d(s.addDays(day(0, 2))).d(s).d(s.addYears(3)).d(s.addMonths(1).addDays(-1))
          .f(rent).f(2 * rent).f(rent).f(rent).f(rent).f(10).f(5).f(3 * rent + 15).f(3 * rent + 15)
          .i(t == 1 ? 1 : 0).run();
    }
    ++checkoutId;
    const double owed = (hIdx % 3 == 0) ? -100 : 50;
    checkout.i(checkoutId).t(QStringLiteral("Tfd%1").arg(checkoutId, 7, 10, QLatin1Char('0'))).i(houseId).t(c)
        .t(branch).t(QStringLiteral("客户%1-0").arg(hIdx)).d(end1).f(owed).f(2 * rent).f(rent).f(rent)
        .f(2 * rent - owed).f(20).f(60).run();
    for (int m = 0; m < kMonths; ++m) {
      const QDate month = kFirst.addMonths(m);
      const QDate reading = QDate(month.year(), month.month(), 20);
      const bool paid = m < kMonths - 1;
      QDate cldate = reading.addDays(day(0, 5));
      if (day(0, 19) == 0) cldate = QDate();  // a paid bill now and then without a payment date
      ++billId;
      const double water = day(10, 60), power = day(30, 200);
      const double due = rent + water + power + 15;
      bill.i(billId).t(QStringLiteral("Sfd%1").arg(billId, 7, 10, QLatin1Char('0'))).i(houseId).t(c).t(branch)
          .t(QStringLiteral("客户%1").arg(hIdx)).t(month.toString(QStringLiteral("yyyyMM")))
          .d(month).d(month.addMonths(1).addDays(-1)).d(reading).d(paid ? cldate : QDate())
          .d(month.addMonths(1)).d(start1.addYears(3)).f(rent).f(rent).f(water).f(0).f(power)
          .f(due).f(paid ? due : 0).i(paid ? 1 : 0).run();
    }
    for (int k = 0; k < 2; ++k) {
      ++feeId;
      const double amount = (k == 1 && hIdx % 4 == 0) ? -80 : 120;
      fee.i(feeId).t(QStringLiteral("Bfd%1").arg(feeId, 7, 10, QLatin1Char('0'))).i(houseId).t(c).t(branch)
          .t(QStringLiteral("客户%1").arg(hIdx)).d(kFirst.addDays(day(0, 1825))).f(amount > 0 ? amount : 0)
          .f(amount > 0 ? 0 : 0).f(amount).run();
    }
  }
  // Other income, expenses and bookings: 2,000 each over the five years.
  const int flags[] = {8, 23, 29};
  for (int flag : flags) {
    for (int k = 0; k < 2000; ++k) {
      const int hIdx = day(0, kBuildings * kRooms - 1);
      const double amount = flag == 29 && k % 5 == 0 ? -200 : 50 + k % 7 * 10;
      ++recordId;
      record.i(recordId).i(flag).t(flag == 23 ? QStringLiteral("维修") : code(hIdx))
          .t(flag == 23 ? QStringLiteral("维修%1").arg(k % 30) : QStringLiteral("客户%1").arg(hIdx))
          .t(QStringLiteral("客户%1").arg(hIdx)).d(kFirst.addDays(day(0, 1825))).f(amount)
          .t(QStringLiteral("说明%1").arg(k % 9)).t(branch).t(QStringLiteral("Srd%1").arg(recordId)).run();
    }
  }
  exec(h, "COMMIT");
}

// The same fill as raw SQLite statements: dates are stored as 'yyyy-mm-dd' text.
void rawFill(sqlite3* h, const QString& from, const QString& to) {
  const QString lo = QDate::fromString(from, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd"));
  const QString hi = QDate::fromString(to, QStringLiteral("yyyyMMdd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  auto range = [&](const QString& col) {
    return QStringLiteral("%1>='%2' AND %1<'%3'").arg(col, lo, hi);
  };
  auto ymd = [](const QString& col) { return QStringLiteral("replace(substr(%1,1,10),'-','')").arg(col); };
  const QString common = QStringLiteral("thismonth,czy,dh,is_scxz,scxz_rq,dj_dir,js_man,js_date");
  const QString feeCols = QStringLiteral("field1,field2,field3,field4,field5,field6");
  const QString fees = feeCols;  // one ledger row per document: its own values
  QStringList sql;
  sql << QStringLiteral("DELETE FROM dzday");
  sql << QStringLiteral(
             "INSERT INTO dzday(%1,fw_id,fw_code,memo1,glc,khname,cqgf,%2,yj,zj,dsf,qtf,ssje,ysje,czf,gz,"
             "zjyxq,enddate,jzlx,fwzj_new,sfr,srxm,yj1,yj2,yj3,yj4) SELECT %3,'入住',dj_h,is_scxz,scxz_rq,"
             "dj_dir,js_man,js_date,sflx_type,fw_code,startdate||'至'||zjyxq_zx||'租金、'||coalesce(memo,''),"
             "glc,zkhname,sbyj,%4,sbyj,yjfy,rzds,rzqt,hj,ysje,czje,"
             "yskye,zjyxq_zx,enddate,jzlx_old,fwzj,kdr,hj,yj1,yj2,yj3,yj4 "
             "FROM client_into WHERE %5")
             .arg(common, feeCols, ymd(QStringLiteral("kdrq")), fees, range(QStringLiteral("kdrq")));
  sql << QStringLiteral(
             "INSERT INTO dzday(%1,fw_code,memo1,wh,ssje,ysje,sfr,zcxm) SELECT %2,'其他支出',dj_h,is_scxz,"
             "scxz_rq,dj_dir,js_man,js_date,name,expand20,sum(expand12),-sum(expand12),-sum(expand12),zdb,"
             "sum(expand12) FROM baseinfo WHERE flag=23 AND %3 GROUP BY is_scxz,scxz_rq,dj_dir,dj_h,zdb,"
             "expand24,js_man,js_date,expand20,name,expand2,expand9")
             .arg(common, ymd(QStringLiteral("expand9")), range(QStringLiteral("expand9")));
  sql << QStringLiteral(
             "INSERT INTO dzday(%1,fw_code,memo1,khname,glc,pcf,ssje,ysje,sfr,srxm) SELECT %2,'其他收入',dj_h,"
             "is_scxz,scxz_rq,dj_dir,js_man,js_date,code,expand20,expand3,expand30,sum(expand12),"
             "sum(expand12),sum(expand12),zdb,sum(expand12) FROM baseinfo WHERE flag=8 AND %3 GROUP BY "
             "is_scxz,scxz_rq,dj_dir,dj_h,zdb,expand24,js_man,js_date,expand20,expand3,code,expand30,expand9")
             .arg(common, ymd(QStringLiteral("expand9")), range(QStringLiteral("expand9")));
  for (int taken = 1; taken >= 0; --taken)
    sql << QStringLiteral(
               "INSERT INTO dzday(%1,fw_code,memo1,khname,glc,dj,ssje,ysje,sfr,%2) SELECT %3,'定金',dj_h,"
               "is_scxz,scxz_rq,dj_dir,js_man,js_date,code,expand20,name,expand30,sum(expand12),"
               "sum(expand12),sum(expand12),zdb,%4 FROM baseinfo WHERE flag=29 AND expand12%5 AND %6 "
               "GROUP BY is_scxz,scxz_rq,dj_dir,dj_h,zdb,expand24,js_man,js_date,expand20,code,name,"
               "expand30,%3")
               .arg(common, taken ? QStringLiteral("srxm") : QStringLiteral("zcxm"),
                    ymd(QStringLiteral("expand9")),
                    taken ? QStringLiteral("sum(expand12)") : QStringLiteral("-sum(expand12)"),
                    taken ? QStringLiteral(">=0") : QStringLiteral("<0"), range(QStringLiteral("expand9")));
  for (int owed = 1; owed >= 0; --owed)
    sql << QStringLiteral(
               "INSERT INTO dzday(%1,fw_id,fw_code,memo1,khname,glc,cqgf,wyj,%2,yj,ssje,ysje,lsf,rsf,df,mqf,"
               "zj,dsf,qtf,wsfy,sfr,srxm,zcxm,yj1,yj2,yj3,yj4) SELECT %3,'退房',dj_h,is_scxz,scxz_rq,dj_dir,"
               "js_man,js_date,sflx_type,fw_code,memo,lxr,glc,-yj,wyj,%4,0,-tfje,-tfje,"
               "lsfy,rsfy,ydfy,mqfy,thfz,dsf,swf,yskye,sfr,%5,%6,"
               "-yj1,-yj2,-yj3,-yj4 FROM tf WHERE thfz%7 AND %8")
               .arg(common, feeCols, ymd(QStringLiteral("tfdate")), fees,
                    owed ? QStringLiteral("(yj-tfje)") : QStringLiteral("(yj-thfz-tfje)"),
                    owed ? QStringLiteral("yj") : QStringLiteral("(yj-thfz)"),
                    owed ? QStringLiteral(">=0") : QStringLiteral("<0"), range(QStringLiteral("tfdate")));
  sql << QStringLiteral(
             "INSERT INTO dzday(%1,fw_id,fw_code,memo1,khname,wsfy,glc,%2,ssje,ysje,lsf,rsf,df,mqf,zj,dsf,qtf,"
             "znj,gz,zjyxq,enddate,jzlx,fwzj_new,sfr,srxm) SELECT %3,'收租水电',dj_h,is_scxz,scxz_rq,dj_dir,"
             "js_man,js_date,sflx_type,fw_code,cb_update||'至'||zjyxq||'租金',lxr,up_yskye,glc,%4,"
             "ssje,ysje,lsfy,rsfy,ydfy,mqfy,fwzj,dsf,swf,"
             "znj,yskye,zjyxq,enddate,jzlx,fwzj_new,oprman_sf,ssje FROM cb WHERE "
             "isover=1 AND %5")
             .arg(common, feeCols, ymd(QStringLiteral("coalesce(cldate,cbdatetime)")), fees,
                  range(QStringLiteral("coalesce(cldate,cbdatetime)")));
  for (int received = 1; received >= 0; --received)
    sql << QStringLiteral(
               "INSERT INTO dzday(%1,fw_id,fw_code,memo1,khname,glc,%2,ssje,ysje,lsf,rsf,df,mqf,zj,cqgf,dsf,"
               "qtf,znj,wsfy,gz,sfr,yj1,yj2,yj3,yj4,%3) SELECT %4,'中途补费',dj_h,is_scxz,scxz_rq,dj_dir,"
               "js_man,js_date,sflx_type,code,expand20,khname,glc,%5,hj,hj,lsfy,rsfy,"
               "ydfy,mqfy,fwzj,(yj+yj1+yj2+yj3),dsf,swf,znj,"
               "up_yskye,yskye,sfr,yj,yj1,yj2,yj3,%6 FROM bfy WHERE hj%7 "
               "AND %8")
               .arg(common, feeCols, received ? QStringLiteral("srxm") : QStringLiteral("zcxm"),
                    ymd(QStringLiteral("expand9")), fees,
                    received ? QStringLiteral("hj") : QStringLiteral("-hj"),
                    received ? QStringLiteral(">=0") : QStringLiteral("<0"), range(QStringLiteral("expand9")));
  exec(h, "BEGIN");
  for (const QString& s : sql) exec(h, s.toUtf8().constData());
  exec(h, "COMMIT");
}

long long rows(db::Connection& c) { return c.scalar(QStringLiteral("select count(*) from dzday")).toLongLong(); }

template <typename F>
double bestOf(int runs, F&& f) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // An optional argument names the data file to create (kept for inspection).
  QTemporaryDir dir;
  const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("fw.mdb"));
  QString error;
  auto conn = db::Connection::openOrCreate(file, &error);
  if (!conn) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  if (qEnvironmentVariableIsSet("LEDGER_BENCH_SQL")) {  // show what the fill runs as
    for (const QString& jet : ledger::LedgerFillStatements(ledger::DateBasis::Document, QStringLiteral("20240101"),
                                                           QStringLiteral("20241231"), QString()))
      std::printf("%s\n\n", qPrintable(conn->translated(jet)));
  }
  QElapsedTimer t;
  t.start();
  generate(conn->handle());
  std::printf("portfolio: 5000 houses, %lld bills, %lld check-ins, %lld check-outs, %lld extra fees, "
              "%lld income/expense/booking records (generated in %.0f ms)\n",
              conn->scalar(QStringLiteral("select count(*) from cb")).toLongLong(),
              conn->scalar(QStringLiteral("select count(*) from client_into")).toLongLong(),
              conn->scalar(QStringLiteral("select count(*) from tf")).toLongLong(),
              conn->scalar(QStringLiteral("select count(*) from bfy")).toLongLong(),
              conn->scalar(QStringLiteral("select count(*) from baseinfo where flag in (8,23,29)")).toLongLong(),
              t.nsecsElapsed() / 1e6);

  struct Span {
    const char* name;
    QString from, to;
  };
  const Span spans[] = {{"one year", QStringLiteral("20240101"), QStringLiteral("20241231")},
                        {"five years", QStringLiteral("20200101"), QStringLiteral("20241231")}};
  const int runs = 3;
  for (const Span& s : spans) {
    ledger::FillLedgerByDocDate(*conn, s.from, s.to, QString());  // warm the translation cache
    const double engine = bestOf(runs, [&] { ledger::FillLedgerByDocDate(*conn, s.from, s.to, QString()); });
    const long long engineRows = rows(*conn);
    const double raw = bestOf(runs, [&] { rawFill(conn->handle(), s.from, s.to); });
    const long long rawRows = rows(*conn);
    std::printf("%-10s FillLedgerByDocDate %8.1f ms  raw SQLite %8.1f ms  ratio %.2f  rows %lld / %lld%s\n",
                s.name, engine, raw, engine / raw, engineRows, rawRows,
                engineRows == rawRows ? "" : "  (ROW COUNTS DIFFER)");
  }
  return 0;
}
