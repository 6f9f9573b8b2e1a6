/*
 * Runs ClearBusinessData on an in-memory database seeded with rows that must go, rows that must
 * stay and id counters set too high. Each test gets its own fixture and so its own database. One
 * checks the finished state; the other two compare a text snapshot taken before and after, to show
 * that a refused or failing call changes nothing.
 */
#include <gtest/gtest.h>

#include "common/engine/clearing.h"
#include "support/test_support.h"

namespace {

// Tables that must have no rows left after a successful clearing. SetUp puts one row in each, so a
// count of 0 proves a deletion. The table baseinfo is left out because only some of its rows go.
const QStringList kEmptied = {"cb",  "cb1", "client_into", "dz",  "dzday", "fwcz_wt",
                              "gz",  "log", "mon",         "sfyk", "tf",   "tf1",
                              "wcb", "wcb1", "bfy"};

// A data file with business rows in every table the clearing touches, kept rows of the kinds
// that stay, and id counters that run ahead of the rows.
class Clearing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The administrator (id 1, kind 9) comes with a new data file.
    for (const auto& [id, flag] : std::vector<std::pair<int, int>>{
             {2, 22}, {3, 13}, {40, 4}, {41, 2}, {42, 29}, {55, 9}})
      c->executeNative("INSERT INTO baseinfo(id, flag) VALUES(?1, ?2)", {id, flag});
    for (int id = 1; id <= 7; ++id) c->executeNative("INSERT INTO baseinfo1(id) VALUES(?1)", {id});
    for (const QString& t : kEmptied) c->executeNative("INSERT INTO " + t + " DEFAULT VALUES");
    c->executeNative("INSERT INTO log1(gn) VALUES('房屋信息')");
    c->executeNative("INSERT INTO client_into_yz(id) VALUES(3)");
    // Counters that are too high (baseinfo 60 against a top id of 55), one for a table about to be
    // emptied (cb), and two whose names match no table. The doubled quote is SQL escaping, so the
    // stored name holds a single one.
    c->executeNative(
        "INSERT INTO maxvalue(tablename, id) VALUES('baseinfo', 60), ('baseinfo1', 9), ('cb', 10),"
        "('client_into_yz', 3), ('x''); drop table cs; --', 4), ('nosuchtable', 5)");
  }
  int count(const QString& sql) { return c->scalar(sql).toInt(); }
  int rows(const QString& table) { return count("select count(*) from " + table); }
  QString counters() {
    db::Query q(c.get());
    q.open("select tablename, id from maxvalue order by tablename, id");
    QStringList out;
    for (q.first(); !q.eof(); q.next())
      out << q.asString("tablename") + "=" + q.asString("id");
    return out.join(' ');
  }
  // Everything the clearing could change, as one text.
  QString snapshot(const QString& missing = {}) {
    // Row counts and counters are compared, not row contents. A test that has dropped a table
    // names it in missing, since counting its rows would fail.
    QStringList parts{counters()};
    for (const QString& t : kEmptied)
      if (t != missing) parts << t + ":" + QString::number(rows(t));
    parts << "baseinfo:" + QString::number(rows("baseinfo"));
    return parts.join(' ');
  }

  std::unique_ptr<db::Connection> c = db::Connection::createInMemory();
};

}  // namespace

TEST_F(Clearing, EmptiesBusinessDataKeepsTheRestAndReseedsTheCounters) {
  const int cs = rows("cs");
  const ClearingResult r = ClearBusinessData(*c, true);
  ASSERT_TRUE(r.ok) << qPrintable(r.failedStatement) << " " << qPrintable(r.error);

  // Kinds 9, 22 and 13 stay (ids 1, 55, 2 and 3); kinds 4, 2 and 29 go (ids 40, 41 and 42).
  EXPECT_EQ(c->scalar("select group_concat(id) from (select id from baseinfo order by id)").toString(),
            QStringLiteral("1,2,3,55"));
  for (const QString& t : kEmptied) EXPECT_EQ(rows(t), 0) << qPrintable(t);
  EXPECT_EQ(rows("cs"), cs);
  EXPECT_EQ(rows("log1"), 1);
  EXPECT_EQ(rows("baseinfo1"), 7);
  EXPECT_EQ(rows("client_into_yz"), 1);

  // One counter per table that keeps rows, at its highest kept id; unsafe names are dropped.
  EXPECT_EQ(counters(), QStringLiteral("baseinfo=55 baseinfo1=7 client_into_yz=3"));
  // The next id follows the highest kept row, 55 + 1, and not the old counter of 60.
  EXPECT_EQ(count("select max(id) + 1 from maxvalue where tablename='baseinfo'"), 56);
}

TEST_F(Clearing, WithoutTheDataRightNothingChanges) {
  const QString before = snapshot();
  const ClearingResult r = ClearBusinessData(*c, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, QStringLiteral("你没数据操作权力，不能操作数据！"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Clearing, AFailingStatementIsReportedAndUndoesTheWholeClearing) {
  // Without this table its delete statement fails, and rows deleted by other statements of the
  // same call must come back.
  c->executeNative("DROP TABLE fwcz_wt");
  const QString before = snapshot("fwcz_wt");
  const ClearingResult r = ClearBusinessData(*c, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStatement, QStringLiteral("delete * from fwcz_wt"));
  EXPECT_TRUE(r.error.contains(QStringLiteral("fwcz_wt"))) << qPrintable(r.error);
  EXPECT_EQ(snapshot("fwcz_wt"), before);
}
