#include <gtest/gtest.h>

#include <QDate>

#include "common/shell/ukzt_tidy.h"
#include "support/test_support.h"
#include "ukzt_tidy_fixture.h"

using tidyfixture::text;
using tidyfixture::value;

namespace {

struct RecordedProgress : TidyProgress {
  int stageMax = -1, stage = -1, rowsDone = 0;
  void stageRange(int max) override { stageMax = max; }
  void stagePosition(int position) override { stage = position; }
  void rowRange(int) override {}
  void rowPosition(int) override {}
  void rowDone() override { ++rowsDone; }
};

// A statement and the text it reads after the tidy-up.
struct Expected {
  const char* sql;
  const char* expected;
};

// Writes the rows, runs the tidy-up once and reads each statement back.
template <size_t R, size_t N>
void expectAfterTidyUp(db::Connection& c, const char* const (&rows)[R], const Expected (&cases)[N]) {
  for (const char* sql : rows) c.execute(QString::fromUtf8(sql));
  DataTidyUp(c).Run();
  for (const Expected& k : cases) EXPECT_EQ(text(c, k.sql), QString::fromUtf8(k.expected)) << k.sql;
}

}  // namespace

TEST(DataTidyUp, RepairsTheLinksOfHousesTenanciesBillsAndClients) {
  auto c = tidyfixture::makeDatabase();
  RecordedProgress progress;
  DataTidyUp tidy(*c, &progress);
  EXPECT_TRUE(tidy.RepairLinks());
  tidy.RepairFinal();

  struct Case { const char* sql; const char* expected; };
  const Case cases[] = {
      // House types and let flags.
      {"select fwlx from baseinfo where id=201", "一室一厅"},
      {"select expand10 from baseinfo where id=202", "False"},
      {"select expand10 from baseinfo where id=203", "True"},
      // The renamed house's check-in and open bill carry its new code, inner code, order and
      // office (copied from expand7 at the end), and the tenant's current name and phone.
      {"select fw_code||'|'||fwcode||'|'||bm_id||'|'||glc from client_into where id=10", "1#101|A101|0|东区"},
      {"select zkhname||'|'||lxdh from client_into where id=10", "张三|13800000001"},
      {"select fw_code||'|'||fwcode||'|'||glc from cb where id=30", "1#101|A101|东区"},
      {"select lxr||'|'||lxdh from cb where id=30", "张三|13800000001"},
      // A check-in whose client record is gone loses its tenant name and phone.
      {"select zkhname||'|'||lxdh from client_into where id=12", "|"},
      // Clients' current house: as tenant, as co-tenant of an ended check-in, or none.
      {"select js_man||'|'||zjyxq||'|'||zdb from baseinfo where id=20", "1#101|2024-01-05|1#101"},
      {"select js_man||'|'||zjyxq from baseinfo where id=21", "1#102|2024-03-01"},
      {"select expand8||'|'||js_man from baseinfo where id=23", "0|"},
      // Closing repairs.
      {"select count(*) from baseinfo where id=22", "0"},
      {"select expand2 from baseinfo where id=20", "110101"},
      {"select bl1||'|'||bl2||'|'||bl3||'|'||bl4 from baseinfo where id=201", "1|1|1|1"},
      {"select bl1 from baseinfo where id=202", "3"},
      {"select expand24 from baseinfo where id=40", "40"},
      // Contract numbers: a check-in without one gets its id, which its tenant's bill takes.
      {"select hth from client_into where id=10", "10"},
      {"select hth from cb where id=30", "10"},
      {"select hth from client_into where id=11", "H-11"},
      // A house without an office gives its tenancies, check-outs and extra fees an empty one.
      {"select expand30 from baseinfo where id=202", ""},
      {"select glc from client_into where id=11", ""},
      {"select glc from tf where id=50", ""},
      {"select glc from bfy where id=60", ""},
      {"select expand30 from baseinfo where id=203", "西区"},
  };
  for (const Case& k : cases) EXPECT_EQ(text(*c, k.sql), QString::fromUtf8(k.expected)) << k.sql;

  EXPECT_EQ(progress.stageMax, 5);
  EXPECT_EQ(progress.stage, 5);
  EXPECT_GT(progress.rowsDone, 0);
}

// The let flag is decided before the check-ins take the new code, so a renamed house shows
// let only from the next tidy-up on.
TEST(DataTidyUp, ARenamedHouseIsLetAfterTheNextRun) {
  auto c = tidyfixture::makeDatabase();
  DataTidyUp(*c).Run();
  DataTidyUp(*c).Run();
  EXPECT_EQ(text(*c, "select expand10 from baseinfo where id=201"), QStringLiteral("True"));
}

TEST(DataTidyUp, AFailingStatementIsSkipped) {
  auto c = tidyfixture::makeDatabase();
  c->executeNative(QStringLiteral("drop table tf"));
  DataTidyUp tidy(*c);
  EXPECT_TRUE(tidy.RepairLinks());
  tidy.RepairFinal();
  EXPECT_EQ(text(*c, "select hth from cb where id=30"), QStringLiteral("10"));
  EXPECT_EQ(text(*c, "select glc from bfy where id=60"), QString());
}

TEST(DataTidyUp, AListThatCannotBeReadEndsTheRepairStagesButNotTheClosingOnes) {
  testsupport::TempInstall install;  // the failed query goes to the day's log there
  auto c = tidyfixture::makeDatabase();
  c->executeNative(QStringLiteral("drop table cb"));
  DataTidyUp tidy(*c);
  EXPECT_FALSE(tidy.RepairLinks());
  // Stages before the open bills ran; the house data of tenancies did not.
  EXPECT_EQ(text(*c, "select zkhname from client_into where id=10"), QStringLiteral("张三"));
  EXPECT_EQ(text(*c, "select fw_code from client_into where id=10"), QStringLiteral("1#100"));
  tidy.RepairFinal();
  EXPECT_EQ(text(*c, "select count(*) from baseinfo where id=22"), QStringLiteral("0"));
  EXPECT_EQ(text(*c, "select glc from client_into where id=12"), QStringLiteral("西区"));
}

TEST(DataTidyUp, QuotesInCodesAndNamesNeitherBreakNorChangeStatements) {
  auto c = tidyfixture::makeDatabase();
  c->execute(QStringLiteral("update baseinfo set expand7='O''Neil 区' where id=201"));
  c->execute(QStringLiteral("update baseinfo set name='O''Brien' where id=20"));
  DataTidyUp(*c).Run();
  EXPECT_EQ(text(*c, "select glc from cb where id=30"), QStringLiteral("O'Neil 区"));
  EXPECT_EQ(text(*c, "select hth from cb where id=30"), QStringLiteral("10"));
  EXPECT_EQ(text(*c, "select count(*) from baseinfo where expand30='O''Neil 区'"), QStringLiteral("1"));
}

// 张三 checks out of 3#301 (contract H-1) and signs H-2 for it the same day: the repair carries
// H-2 into the new stay's rows only; the rows dated up to the check-out keep H-1, a bill without
// payment date by its reading date.
TEST(DataTidyUp, ContractNumbersGoOnlyToTheRowsOfTheActiveStay) {
  auto c = tidyfixture::makeDatabase();
  const char* const rows[] = {
      "insert into baseinfo(id,flag,code,name,expand8,istrue) values(25,2,'C25','张三',999,true)",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,istrue,startdate,tfdate,hth)"
      " values(13,999,'3#301',25,'张三',false,'2024-01-01','2024-06-01','H-1')",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,istrue,startdate,hth)"
      " values(14,999,'3#301',25,'张三',true,'2024-06-01','H-2')",
      "insert into cb(id,fw_code,lxr,isover,cldate,cbdatetime,hth) values(31,'3#301','张三',true,'2024-06-01','2024-05-31','H-1')",
      "insert into cb(id,fw_code,lxr,isover,cbdatetime,hth) values(32,'3#301','张三',true,'2024-05-31','H-1')",
      "insert into cb(id,fw_code,lxr,isover,cldate,cbdatetime,hth) values(33,'3#301','张三',true,'2024-07-05','2024-06-30','H-1')",
      "insert into cb(id,fw_code,lxr,isover,cbdatetime) values(34,'3#301','张三',false,'2024-07-31')",
      "insert into tf(id,fw_code,lxr,tfdate,hth) values(51,'3#301','张三','2024-06-01','H-1')",
      "insert into bfy(id,code,khname,expand9,hth) values(61,'3#301','张三','2024-05-20','H-1')",
      "insert into bfy(id,code,khname,expand9) values(62,'3#301','张三','2024-06-15')",
  };
  const Expected cases[] = {
      {"select hth from cb where id=31", "H-1"},   // paid on the check-out day
      {"select hth from cb where id=32", "H-1"},   // no payment date, read before the check-out
      {"select hth from cb where id=33", "H-2"},   // paid after it
      {"select hth from cb where id=34", "H-2"},   // open bill of the new stay
      {"select hth from tf where id=51", "H-1"},   // the check-out itself
      {"select hth from bfy where id=61", "H-1"},
      {"select hth from bfy where id=62", "H-2"},
      {"select hth from client_into where id=13", "H-1"},
  };
  expectAfterTidyUp(*c, rows, cases);
}

// 张三's check-out from 3#301 (contract H-1) was saved on 2024-06-01 with its day typed back to
// 2024-05-25; he signed H-2 for the house on 2024-06-03. The rows of H-1 dated up to the day the
// check-out was saved keep H-1; a check-out record added by hand later, which ended no stay,
// moves no day.
TEST(DataTidyUp, ContractNumbersGoOnlyToRowsAfterTheDayTheEarlierCheckOutWasSaved) {
  auto c = tidyfixture::makeDatabase();
  const char* const rows[] = {
      "insert into baseinfo(id,flag,code,name,expand8,istrue) values(25,2,'C25','张三',999,true)",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,istrue,startdate,tfdate,hth)"
      " values(13,999,'3#301',25,'张三',false,'2024-01-01','2024-05-25','H-1')",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,istrue,startdate,hth)"
      " values(14,999,'3#301',25,'张三',true,'2024-06-03','H-2')",
      "insert into tf(id,fw_id,fw_code,lxr,tfdate,cldate,client_into_id,hth)"
      " values(51,999,'3#301','张三','2024-05-25','2024-06-01',13,'H-1')",
      "insert into tf(id,fw_id,fw_code,lxr,tfdate,cldate,hth) values(52,999,'3#301','补录','2024-01-01','2024-07-01','H-0')",
      "insert into cb(id,fw_code,lxr,isover,cldate,cbdatetime,hth) values(31,'3#301','张三',true,'2024-05-28','2024-05-27','H-1')",
      "insert into cb(id,fw_code,lxr,isover,cldate,cbdatetime,hth) values(32,'3#301','张三',true,'2024-06-20','2024-06-19','H-1')",
      "insert into bfy(id,code,khname,expand9,hth) values(61,'3#301','张三','2024-05-28','H-1')",
      "insert into bfy(id,code,khname,expand9,hth) values(62,'3#301','张三','2024-06-01','H-1')",
      "insert into bfy(id,code,khname,expand9) values(63,'3#301','张三','2024-06-15')",
  };
  const Expected cases[] = {
      {"select hth from cb where id=31", "H-1"},   // paid after the day typed, before the save
      {"select hth from cb where id=32", "H-2"},   // paid after the save
      {"select hth from bfy where id=61", "H-1"},  // taken after the day typed
      {"select hth from bfy where id=62", "H-1"},  // taken on the day of the save
      {"select hth from bfy where id=63", "H-2"},
      {"select hth from tf where id=51", "H-1"},
  };
  expectAfterTidyUp(*c, rows, cases);
}

// After a room change the client's house and start date are those of his active stay, even where
// he is only a co-tenant there; without an active stay, those of his newest ended one.
TEST(DataTidyUp, AClientsCurrentHouseIsThatOfHisActiveOrElseNewestStay) {
  auto c = tidyfixture::makeDatabase();
  const char* const rows[] = {
      "insert into baseinfo(id,flag,code,name,expand8,istrue) values(26,2,'C26','孙七',999,true)",
      "insert into baseinfo(id,flag,code,name,expand8,istrue) values(27,2,'C27','周八',999,true)",
      "insert into client_into(id,fw_id,fw_code,kh_id,istrue,startdate,tfdate) values(15,998,'5#102',26,false,'2024-02-01','2024-05-01')",
      "insert into client_into(id,fw_id,fw_code,kh_id2,istrue,startdate) values(16,999,'5#201',26,true,'2024-05-01')",
      "insert into client_into(id,fw_id,fw_code,kh_id,istrue,startdate,tfdate) values(17,998,'4#102',27,false,'2023-01-01','2023-12-31')",
      "insert into client_into(id,fw_id,fw_code,kh_id,istrue,startdate,tfdate) values(18,998,'4#101',27,false,'2024-03-01','2024-04-01')",
  };
  for (const char* sql : rows) c->execute(QString::fromUtf8(sql));
  DataTidyUp tidy(*c);
  EXPECT_TRUE(tidy.RepairLinks());
  EXPECT_EQ(text(*c, "select js_man||'|'||zjyxq from baseinfo where id=26"), QStringLiteral("5#201|2024-05-01"));
  EXPECT_EQ(text(*c, "select js_man||'|'||zjyxq from baseinfo where id=27"), QStringLiteral("4#101|2024-03-01"));
}

TEST(DataTidyUp, NumbersPastedIntoStatements) {
  EXPECT_EQ(TidySqlNumber(QVariant(qlonglong(12))), QStringLiteral("12"));
  EXPECT_EQ(TidySqlNumber(QVariant(QStringLiteral("7"))), QStringLiteral("7"));
  EXPECT_EQ(TidySqlNumber(QVariant()), QString());
  EXPECT_EQ(TidySqlNumber(QVariant(QStringLiteral("1 or 1=1"))), QString());
}
