// A database dataset printed through the report engine: values as the database layer gives
// them (dates, REAL amounts, NULL) reach the boxes in their printed form.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/report/layout.h"
#include "platform/report/query_source.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;

TEST(QuerySource, PrintsTheRowsOfAnOpenDataset) {
  auto c = db::Connection::createInMemory();
  c->executeNative(QStringLiteral("create table t_print (id integer primary key, fw_code text, fwzj real, kdrq text, memo text)"));
  c->executeNative(QStringLiteral("insert into t_print values (1, '3#201', 1500, '2026-03-05', null)"));
  c->executeNative(QStringLiteral("insert into t_print values (2, 'O''Neil#1', 880.5, '2026-03-06', '现金')"));
  db::Query q(c.get());
  q.open(QStringLiteral("select * from t_print order by id"));

  ReportTemplate t = reportfixture::shaped({100, 0, 0, 0, 10, 10});
  ReportObject line = reportfixture::text(QStringLiteral("[FW_CODE] [fwzj] [kdrq] [memo]|"));
  line.numberFormat = QStringLiteral("0.00");
  ReportObject total = reportfixture::text(QStringLiteral("[COUNT()]笔 [SUM(fwzj)]"));
  total.numberFormat = QStringLiteral("0.00");
  t.band(BandKind::MasterData)->objects << line;
  t.band(BandKind::ReportSummary)->objects << total;

  const QueryRowSource rows(q);
  EXPECT_EQ(rows.rowCount(), 2);
  const PreparedReport r = prepare(t, rows);
  EXPECT_EQ(r.pageText(0), QStringLiteral("3#201 1500.00 2026-03-05 |\nO'Neil#1 880.50 2026-03-06 现金|\n2笔 2380.50"));

  db::Query closed(c.get());
  EXPECT_EQ(QueryRowSource(closed).rowCount(), 0);
}
