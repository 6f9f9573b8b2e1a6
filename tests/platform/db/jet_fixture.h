/*
 * Builds the data the database tests run on and turns results into text that can be compared.
 * DbFixture opens an in-memory connection for each test, puts smaller tables in place of the
 * schema's through native SQL, then fills them through the Jet layer, so the inserts are
 * translated like other statements. The order is fixed, as the rows are written for the small
 * tables. Tests read back through rows(), which shows values as a field displays them, or through
 * stored(), which asks SQLite for the storage class.
 */
#pragma once
// A small data file for the database layer's tests: a few tables declared the way the schema
// declares them (yes/no, date, text, whole number and amount columns), with a handful of rows.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/db/db.h"
#include "tests/support/test_support.h"

namespace dbtest {

// Writing NULL to such a column stores the default instead of failing, so a yes/no value is never
// NULL. #def turns the argument into text: LODGE_BOOL(1) ends in DEFAULT 1, and the literal joins
// those beside it.
#define LODGE_BOOL(def) " BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT " #def
// NOCASE folds only the ASCII letters and works where the column itself is compared; an expression
// such as iif(...) carries no collation of its own.
#define LODGE_TEXT " TEXT COLLATE NOCASE"

inline void createFixtureTables(db::Connection& c) {
  // Each entry has to start with CREATE TABLE and the name, with one blank between the words,
  // since the loop below cuts the name out by position.
  const char* const ddl[] = {
      "CREATE TABLE baseinfo (id INTEGER PRIMARY KEY, flag INTEGER, bm_id INTEGER, code" LODGE_TEXT
      ", name" LODGE_TEXT ", expand1" LODGE_TEXT ", expand2" LODGE_TEXT ", expand4" LODGE_TEXT
      ", expand5" LODGE_TEXT ", expand7" LODGE_TEXT ", dxze" LODGE_TEXT ", expand10" LODGE_BOOL(0)
      ", istrue" LODGE_BOOL(1) ", expand9 DATETIME, expand15 DATETIME, zjyxq DATETIME, zjyxq_sd DATETIME,"
      " zjyxq_ys DATETIME, tq_ts INTEGER, yskye REAL)",
      "CREATE TABLE client_into (id INTEGER PRIMARY KEY, fw_id INTEGER, kh_id INTEGER, fw_code" LODGE_TEXT
      ", zkhname" LODGE_TEXT ", memo" LODGE_TEXT ", jzlx" LODGE_TEXT ", istrue" LODGE_BOOL(1)
      ", startdate DATETIME, enddate DATETIME, kdrq DATETIME, zjdzrq DATETIME, tfdate DATETIME,"
      " jfdate INTEGER, tq_ts INTEGER)",
      "CREATE TABLE cb (id INTEGER PRIMARY KEY, fw_code" LODGE_TEXT ", lxr" LODGE_TEXT ", thismonth" LODGE_TEXT
      ", cb_year" LODGE_TEXT ", cb_month" LODGE_TEXT ", isover" LODGE_BOOL(0) ", istrue" LODGE_BOOL(1)
      ", fwzj REAL, ysje REAL, ssje REAL, cb_update DATETIME, zjyxq DATETIME, cldate DATETIME)",
      "CREATE TABLE dzday (thismonth" LODGE_TEXT ", glc" LODGE_TEXT ", fw_code" LODGE_TEXT
      ", ysje REAL DEFAULT 0, ssje REAL DEFAULT 0, wsfy REAL DEFAULT 0, dh NUMERIC, zjyxq DATETIME,"
      " is_scxz" LODGE_BOOL(0) ")",
      "CREATE TABLE wcb (ts NUMERIC, fw_code" LODGE_TEXT ", zkhname" LODGE_TEXT
      ", jfdate INTEGER, fw_id INTEGER, zjyxq DATETIME, kdrq DATETIME, zjyxq_ys DATETIME, is_cb" LODGE_BOOL(0) ")",
      "CREATE TABLE start_month (glc" LODGE_TEXT ", fw_code" LODGE_TEXT
      ", month1 REAL DEFAULT 0, month2 REAL DEFAULT 0, month3 REAL DEFAULT 0)",
      "CREATE TABLE stat_bt (je REAL, je1 REAL)",
      "CREATE TABLE log1 (id INTEGER PRIMARY KEY, gn" LODGE_TEXT ", dz" LODGE_TEXT ", czr" LODGE_TEXT
      ", czdate DATETIME)",
      "CREATE TABLE tf (id INTEGER PRIMARY KEY, fw_code" LODGE_TEXT ", tfdate DATETIME, tfje REAL)",
      "CREATE TABLE strict_t (id INTEGER PRIMARY KEY, code TEXT NOT NULL)",
  };
  // The small fixture tables replace those of the full schema: a work table is dropped twice,
  // once as the connection's own copy and once as the file's table.
  for (const char* s : ddl) {
    const QString text = QString::fromUtf8(s);
    // Word 2, counted from 0, is the table name: the first entry gives DROP TABLE IF EXISTS
    // baseinfo.
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS ") + text.section(QLatin1Char(' '), 2, 2);
    // SQLite resolves a bare name to the temporary table first, so a single drop would leave the
    // other copy in place. IF EXISTS lets the second drop pass where there was only one table.
    c.executeNative(drop);
    c.executeNative(drop);
    c.executeNative(text);
  }
}

inline void seedFixture(db::Connection& c) {
  // The ids tie the rows together and are named by the tests: client_into.fw_id points to the
  // houses 1 to 3, kh_id to the clients 5 and 6, and expand7 'A1' of a house matches expand4 of
  // building 4. A changed or added row shifts the counts and sums the Jet tests expect.
  const char* const rows[] = {
      // houses (flag 4), a building (flag 16), clients (flag 2)
      "insert into baseinfo(id,flag,bm_id,code,expand1,expand5,expand7,expand10,zjyxq,zjyxq_sd,tq_ts,yskye,dxze)"
      " values(1,4,2,'1#101','35.5','1200','A1',true,'2025-01-31','2025-01-15',3,0,'N1')",
      "insert into baseinfo(id,flag,bm_id,code,expand1,expand5,expand7,expand10,zjyxq,zjyxq_sd,tq_ts,yskye,dxze)"
      " values(2,4,1,'1#102',null,'800.5','A1',false,null,null,0,12.5,'N2')",
      "insert into baseinfo(id,flag,bm_id,code,expand1,expand5,expand7,expand10,zjyxq,tq_ts,yskye)"
      " values(3,4,3,'2#201','20','1000','B2',true,'2024-12-05',5,0)",
      "insert into baseinfo(id,flag,code,expand4,name) values(4,16,'一号楼','A1','building A')",
      "insert into baseinfo(id,flag,name,expand2,expand9,expand15) values(5,2,'张三','110','1990-01-31','2025-01-02')",
      "insert into baseinfo(id,flag,name,expand2,expand9,expand15) values(6,2,'O''Neil','120','1985-03-15','2025-02-10')",
      "insert into client_into(id,fw_id,kh_id,fw_code,zkhname,istrue,startdate,enddate,kdrq,zjdzrq,jfdate,memo,jzlx,tq_ts)"
      " values(1,1,5,'1#101','张三',true,'2024-06-01','2025-05-31','2024-06-01 09:30:00',null,15,'押一付三','月交租',3)",
      "insert into client_into(id,fw_id,kh_id,fw_code,zkhname,istrue,startdate,enddate,kdrq,zjdzrq,jfdate,memo,tq_ts)"
      " values(2,3,6,'2#201','O''Neil',true,'2024-12-20','2025-12-19','2024-12-20','2025-02-01',0,null,5)",
      "insert into client_into(id,fw_id,kh_id,fw_code,zkhname,istrue,startdate,enddate,tfdate,jfdate)"
      " values(3,2,5,'1#102','张三',false,'2023-01-01','2023-12-31','2023-12-31',1)",
      "insert into cb(id,fw_code,lxr,thismonth,cb_year,cb_month,isover,fwzj,ysje,ssje,cb_update,zjyxq,cldate)"
      " values(1,'1#101','张三','202412','2024','12',true,1200,1500,1500,'2024-12-01','2024-12-31','2024-12-03')",
      "insert into cb(id,fw_code,lxr,thismonth,cb_year,cb_month,isover,fwzj,ysje,ssje,cb_update,zjyxq)"
      " values(2,'1#101','张三','202501','2025','1',false,1200,1300,0,'2025-01-01','2025-01-31')",
      "insert into cb(id,fw_code,lxr,thismonth,cb_year,cb_month,isover,fwzj,ysje,ssje,cb_update,zjyxq)"
      " values(3,'2#201','O''Neil','202501','2025','1',false,1000,1000,0,'2025-01-05','2025-02-04')",
      "insert into cb(id,fw_code,lxr,thismonth,cb_year,cb_month,isover,fwzj,ysje,ssje,cb_update,zjyxq)"
      " values(4,'2#201','O''Neil','202502','2025','2',false,-1,200,0,'2025-02-05',null)",
      "insert into tf(id,fw_code,tfdate,tfje) values(1,'1#102','2023-12-31',300)",
      "insert into stat_bt(je,je1) values(1,2.5)",
      "insert into stat_bt(je,je1) values(2,3.5)",
      "insert into stat_bt(je,je1) values(3,-2.5)",
  };
  for (const char* s : rows) c.execute(QString::fromUtf8(s));
}

// Every row of a dataset as "a|b;c|d", values as a field shows them as text ("" for NULL).
inline QString rowsOf(db::Query& q) {
  // No rows at all and a single empty or NULL cell both come out as an empty string, so a check
  // that must tell them apart needs recordCount() or stored().
  QStringList rows;
  for (int r = 0; r < q.recordCount(); ++r) {
    QStringList cells;
    for (int i = 0; i < q.fieldCount(); ++i) cells << db::displayText(q.valueAt(r, i));
    rows << cells.join(QLatin1Char('|'));
  }
  return rows.join(QLatin1Char(';'));
}

class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db::Connection::createInMemory();
    createFixtureTables(*conn);
    seedFixture(*conn);
  }
  QString rows(const QString& jet) {
    db::Query q(conn.get());
    q.open(jet);
    return rowsOf(q);
  }
  // The value exactly as stored, with its storage class: "text:2025-01-05", "integer:1".
  QString stored(const QString& nativeSql) {
    // The inner statement has to name its column x. coalesce keeps the joined text from becoming
    // NULL, so a NULL value reads as "null:" with nothing after the colon.
    const QVariant v = conn->scalarNative("SELECT typeof(x) || ':' || coalesce(x,'') FROM (" + nativeSql + ")");
    return v.toString();
  }
  // Datasets are given only the raw pointer; those local to a test body end before the fixture
  // releases the connection.
  std::unique_ptr<db::Connection> conn;
};

}  // namespace dbtest
