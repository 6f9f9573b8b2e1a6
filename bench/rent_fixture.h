#pragma once
// The rent fixture of the report benchmarks: houses (one in ten vacant), each let house with a
// tenancy since July 2019 and sixty paid monthly bills, written with bound statements.
#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <vector>

#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace bench {

inline void populateRentFixture(db::Connection& c, int houses) {
  db::Transaction t(c);
  int bill = 0;
  for (int h = 1; h <= houses; ++h) {
    const QString code = QStringLiteral("%1#%2").arg(h / 100 + 1).arg(h % 100 + 101);
    const bool let = h % 10 != 0;
    c.executeNative("insert into baseinfo(id,flag,code,expand30,bm_id,expand1,expand5,expand10,yskye,zjyxq,tq_ts) "
                    "values(?1,4,?2,'总公司',?1,'20','1000',?3,0,?4,5)",
                    {h + 100, code, let, let ? QVariant(QDate(2024, 6 + h % 4, 10)) : QVariant()});
    if (!let) continue;
    c.executeNative("insert into client_into(id,fw_id,fw_code,zkhname,jzlx,hth,startdate,enddate,zjyxq_zx,yjfy,bszj,"
                    "istrue,kdrq,hj,dj_h) values(?1,?1,?2,'租户','月交租',?3,'2019-07-01','2025-06-30','2019-07-31',"
                    "1000,72000,1,'2019-07-01',3000,?4)",
                    {h, code, QStringLiteral("HT%1").arg(h), QStringLiteral("Rzd%1").arg(h, 7, 10, QLatin1Char('0'))});
    for (int m = 0; m < 60; ++m) {
      const QDate from = QDate(2019, 8, 1).addMonths(m);
      c.executeNative("insert into cb(id,fw_id,fw_code,hth,thismonth,isover,istrue,fwzj,ysje,ssje,cb_update,zjyxq,"
                      "cldate,cbdatetime,lxr,dj_h) values(?1,?2,?3,?4,?5,1,1,1000,1000,1000,?6,?7,?8,?8,'租户',?9)",
                      {++bill, h, code, QStringLiteral("HT%1").arg(h), from.toString("yyyyMM"), from,
                       from.addMonths(1).addDays(-1), from.addDays(h % 9),
                       QStringLiteral("Sfd%1").arg(bill, 7, 10, QLatin1Char('0'))});
    }
  }
  t.commit();
}

// The report benchmarks' start: the clock on 15 July 2024 and an in-memory data file holding the
// rent fixture, with as many houses as the first argument says (5,000 without one); prints its size.
inline auto openRentFixture(int argc, char** argv) {
  const int houses = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
  Clock::setFixed(QDate(2024, 7, 15));
  auto c = db::Connection::createInMemory();
  QElapsedTimer t;
  t.start();
  populateRentFixture(*c, houses);
  std::printf("fixture: %d houses, %s bills, %lld ms\n", houses,
              qPrintable(c->scalar("select count(*) from cb").toString()), t.elapsed());
  return c;
}

// The window benchmarks' start: the data file fw.mdb in `dir` holding the rent fixture with the
// settings done (no settings window at start); prints its size. False, with the error printed,
// when the file cannot be made.
inline bool writeSettledRentFile(const QString& dir, int houses) {
  QString error;
  auto c = db::Connection::openOrCreate(dir + QStringLiteral("/fw.mdb"), &error);
  if (!c) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  QElapsedTimer t;
  t.start();
  populateRentFixture(*c, houses);
  c->execute(QStringLiteral("update cs set iszc=1"));
  std::printf("fixture: %d houses, %s bills, %lld ms\n", houses,
              qPrintable(c->scalar("select count(*) from cb").toString()), t.elapsed());
  return true;
}

// The reads and writes both report rebuilds start with: the reminder dates, the lines of the
// houses (the columns the rebuilds insert), their contracts' history and the booking deposits.
inline std::vector<const char*> rawLineStatements() {
  return {
      "delete from start_month_yw",
      "update baseinfo set zjyxq_ys=date(zjyxq,'-'||tq_ts||' days') where flag=4 and expand10=1",
      "insert into start_month_yw(tfdate,mj,jfdate,hth,hj,fw_id,nbbm,fw_code,glc,yskye,zjyxq,bm_id,startdate,enddate,"
      "jzlx,yj,khname,zj,zlq,htze,expand10,tp,zjyxq_ys,month1,month2,month3,month4,month5,month6,month7,month8,"
      "month9,month10,month11,month12) select a.expand9,coalesce(a.expand1,0),b.jfdate,b.hth,b.yjfy,a.id,a.dxze,"
      "a.code,a.expand30,coalesce(a.yskye,0),a.zjyxq,a.bm_id,b.startdate,b.enddate,b.jzlx,b.sbyj,b.zkhname,a.expand5,"
      "(strftime('%Y',b.enddate)-strftime('%Y',b.startdate))*12+strftime('%m',b.enddate)-strftime('%m',b.startdate),"
      "b.bszj,a.expand10,a.tp,a.zjyxq_ys,0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo a join client_into b on "
      "a.code=b.fw_code and b.istrue=1 where a.flag=4 order by a.bm_id",
      "insert into start_month_yw(tfdate,mj,fw_id,nbbm,fw_code,glc,bm_id,expand10,tp,month1,month2,month3,month4,"
      "month5,month6,month7,month8,month9,month10,month11,month12) select expand9,coalesce(expand1,0),id,dxze,code,"
      "expand30,bm_id,expand10,tp,0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo where flag=4 and expand10=0",
      "select fw_code,hth,sum(fwzj),sum(julianday(cldate)-julianday(cb_update)) from cb where isover=1 group by fw_code,hth",
      "select fw_code,hth,fwzj,cb_update,zjyxq from cb where isover=1 and zjyxq>='2024-01-01' and cb_update<'2025-01-01' "
      "order by thismonth,id",
      "select fw_code,hth,yjfy,startdate,zjyxq_zx from client_into where hth is not null order by id",
      "select code,sum(expand12) from baseinfo where flag=29 group by code",
  };
}

// Runs the statements (reading every column of every row), then the update once per line and
// pass with every parameter 1, in one transaction on raw SQLite; returns the milliseconds.
inline double runRaw(sqlite3* h, const std::vector<const char*>& statements, const char* update, int passes) {
  QElapsedTimer t;
  t.start();
  sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
  for (const char* s : statements) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, s, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) sqlite3_column_text(st, i);
    sqlite3_finalize(st);
  }
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(h, update, -1, &up, nullptr);
  for (int pass = 0; pass < passes; ++pass)
    for (int r = 1; r <= 5000; ++r) {
      for (int i = 1; i <= 6; ++i) sqlite3_bind_int(up, i, 1);
      sqlite3_bind_int(up, 7, r);
      sqlite3_step(up);
      sqlite3_reset(up);
    }
  sqlite3_finalize(up);
  sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
  return t.elapsed();
}

}  // namespace bench
