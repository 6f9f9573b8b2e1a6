// A database dataset printed through the report engine: values as the database layer gives
// them (dates, REAL amounts, NULL) reach the boxes in their printed form.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/layout.h"
#include "platform/report/printing.h"
#include "platform/report/query_source.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;

// Runs database queries through the report engine and compares the text of the prepared page. A
// query is opened on an in-memory connection and wrapped as a row source; prepare or prepareJob
// then merges it with a template. The first test uses a table and bands of its own to pin down
// formatting, the second the application's tables and the shipped receipt. Connection and query
// are declared before the source and outlive it.
TEST(QuerySource, PrintsTheRowsOfAnOpenDataset) {
  auto c = db::Connection::createInMemory();
  c->executeNative(QStringLiteral("create table t_print (id integer primary key, fw_code text, fwzj real, kdrq text, memo text)"));
  c->executeNative(QStringLiteral("insert into t_print values (1, '3#201', 1500, '2026-03-05', null)"));
  c->executeNative(QStringLiteral("insert into t_print values (2, 'O''Neil#1', 880.5, '2026-03-06', '现金')"));
  db::Query q(c.get());
  q.open(QStringLiteral("select * from t_print order by id"));

  ReportTemplate t = reportfixture::shaped({100, 0, 0, 0, 10, 10});
  // The upper-case field name still has to find the column fw_code. The closing bar makes the null
  // memo visible: row one ends in a space and the bar, with nothing between.
  ReportObject line = reportfixture::text(QStringLiteral("[FW_CODE] [fwzj] [kdrq] [memo]|"));
  line.numberFormat = QStringLiteral("0.00");
  ReportObject total = reportfixture::text(QStringLiteral("[COUNT()]笔 [SUM(fwzj)]"));
  // The format shapes the sum, 1500 + 880.5 = 2380.50, while the count still prints as plain 2.
  total.numberFormat = QStringLiteral("0.00");
  t.band(BandKind::MasterData)->objects << line;
  t.band(BandKind::ReportSummary)->objects << total;

  const QueryRowSource rows(q);
  EXPECT_EQ(rows.rowCount(), 2);
  const PreparedReport r = prepare(t, rows);
  EXPECT_EQ(r.pageText(0), QStringLiteral("3#201 1500.00 2026-03-05 |\nO'Neil#1 880.50 2026-03-06 现金|\n2笔 2380.50"));

  db::Query closed(c.get());
  // A query that was not opened counts as having no rows.
  EXPECT_EQ(QueryRowSource(closed).rowCount(), 0);
}

// The check-in receipt as the home page prints it: its query on the real tables, the shipped
// template, the amount in capitals and the fee captions filled by the convention.
TEST(QuerySource, CheckInReceiptFromTheTenancyQuery) {
  testsupport::TempInstall install;
  ASSERT_TRUE(installDefaultTemplates());
  auto c = db::Connection::createInMemory();
  // No table is created first, because the in-memory connection already comes with the
  // application's tables.
  c->execute(QStringLiteral("insert into baseinfo (id, flag, name, expand4) values (7, 2, '李四', '13900139000')"));
  c->execute(QStringLiteral("insert into baseinfo (id, flag, code, expand13, expand14) values (9, 4, '3#201', '30', '10')"));
  c->execute(QStringLiteral(
      "insert into client_into (id, dj_h, fw_id, kh_id, zkhname, lxdh, jzlx, fwzj, yj1, sbyj, yjfy, rzds, ysje, hj, yskye, startdate, enddate, kdrq, kdr) "
      "values (1, 'Rzd0000001', 9, 7, '李四', '13900139000', '月交租', 1500, 3000, 3000, 1500, 30, 4530, 4530, 0, #2026-03-01#, #2027-02-28#, #2026-03-01#, '管理员')"));
  db::Query q(c.get());
  // dxze1 is the total without the deposit: 4530 - 3000 = 1530. The flag conditions pick the
  // tenant and the house out of the one baseinfo table.
  q.open(QStringLiteral(
      "select (a.hj-a.sbyj) as dxze1,a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,c.expand13 as dsf,c.expand14 as qtf "
      "from client_into a,baseinfo b,baseinfo c where a.istrue=true and a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and c.flag=4 and a.fw_id = 9"));
  // A second row would add to the receipt, so the join must give exactly one.
  ASSERT_EQ(q.recordCount(), 1);

  SimplePrintEnvironment env;
  env.settings().feeNameTv = QStringLiteral("有线电视费");
  env.settings().landlordName = QStringLiteral("青禾物业");
  env.settings().landlordTel = QStringLiteral("0571-88886666");
  PrintJob job;
  job.templateName = QStringLiteral("report\\receipt.frf");
  job.noticeMemo = false;
  // The memo has the same name as the query's amount column, yet both must appear: 1530.00 from
  // the column and the amount in words from here.
  job.memos.insert(QStringLiteral("dxze1"), QStringLiteral("壹仟伍佰叁拾元整"));
  QString error;
  const auto r = prepareJob(job, QueryRowSource(q), env, &error);
  ASSERT_TRUE(r) << error.toStdString();
  ASSERT_EQ(r->pageCount(), 1);
  const QString text = r->pageText(0);
  for (const char* expected : {"青禾物业", "0571-88886666", "房号：3#201", "租户：李四", "合同期：2026-03-01 至 2027-02-28", "有线电视费：",
                               "1500.00", "3000.00", "收款(不含押金)：1530.00", "壹仟伍佰叁拾元整"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}
