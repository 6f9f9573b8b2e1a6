// SQL text on a caller's dataset: open, row test, execute, and the day's log of failures.
#include <QDir>
#include <QFile>

#include "cs_library/csDataType.h"
#include "platform/core/clock.h"
#include "tests/platform/db/jet_fixture.h"

namespace {

// Runs the SQL helpers of TclassDataType against the fixture's connection and checks the dataset
// they leave behind and the day's log of failed statements. The clock is fixed before each test
// because the log's file name carries the date, and logText reads that file back from the
// temporary installation.
class DataType : public dbtest::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    Clock::setFixed(QDate(2025, 1, 5));
  }
  void TearDown() override { Clock::reset(); }
  QString logText(const char* day) {
    QFile f(install.file(QString::fromLatin1(day) + "Log.Txt"));
    // A marker instead of empty text, so a log that was never written differs from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<no log>");
    return QString::fromUtf8(f.readAll());
  }
  testsupport::TempInstall install;
  TclassDataType dt;
};

TEST_F(DataType, OpenSqlOpensOnTheFirstRowAndReplacesTheText) {
  db::Query q(conn.get());
  q.open("select * from tf");
  dt.OpenSQL("select id from cb\r\nwhere isover=false\norder by id desc", q);
  EXPECT_TRUE(q.isOpen());
  EXPECT_EQ(q.recNo(), 0);
  // The text sorts by id descending, so row 0 holds the highest id not over, 4.
  EXPECT_EQ(q.asInt("id"), 4);
  EXPECT_TRUE(dt.HasRows("select * from cb where id=1", q));
  EXPECT_FALSE(dt.HasRows("select * from cb where id=0", q));
  // A result without rows still leaves the dataset open.
  EXPECT_TRUE(q.isOpen());
  EXPECT_EQ(logText("2025-01-05"), "<no log>");
}

TEST_F(DataType, FailedOpenLogsEachStatementOfTheDayAndRaisesWithTheText) {
  db::Query q(conn.get());
  q.open("select * from cb");
  const QString bad = "select * from nosuch where code='1#101'";
  try {
    dt.OpenSQL(bad, q);
    FAIL() << "no error";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sql(), bad);
  }
  EXPECT_FALSE(q.isOpen());
  EXPECT_EQ(q.recordCount(), 0);
  EXPECT_THROW(dt.HasRows("select from", q), db::Error);
  // HasRows logs its failure too: both statements stand in order, each ended by CR LF.
  EXPECT_EQ(logText("2025-01-05"), bad + "\r\nselect from\r\n");
  // The next day gets its own file, holding just the statement that failed on it.
  Clock::setFixed(QDate(2025, 1, 6));
  EXPECT_THROW(dt.OpenSQL(bad, q), db::Error);
  EXPECT_EQ(logText("2025-01-06"), bad + "\r\n");
}

TEST_F(DataType, ALogThatCannotBeWrittenDoesNotHideTheSqlError) {
  // A folder in place of the day's log file: the write fails, the statement's error still comes.
  ASSERT_TRUE(QDir(install.path()).mkdir("2025-01-05Log.Txt"));
  db::Query q(conn.get());
  const QString bad = "select nosuch from cb";
  try {
    dt.OpenSQL(bad, q);
    FAIL() << "no error";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sql(), bad);
    // The message names the unknown column, so it comes from the statement and not from the log
    // write.
    EXPECT_TRUE(e.message().contains("nosuch"));
  }
  EXPECT_FALSE(q.isOpen());
}

TEST_F(DataType, ExecuteSqlReportsOnlyTrueOrFalse) {
  db::Query q(conn.get());
  q.open("select * from cb");
  EXPECT_TRUE(dt.ExecuteSQL("delete * from cb where id=1", q));
  EXPECT_FALSE(q.isOpen());
  EXPECT_EQ(conn->scalar("select count(*) from cb").toInt(), 3);
  EXPECT_FALSE(dt.ExecuteSQL("update cb set nosuch=1", q));
  EXPECT_FALSE(dt.ExecuteSQL("delete from", q));
  EXPECT_FALSE(q.isOpen());
  // Unlike OpenSQL, a failed ExecuteSQL returns false and logs nothing.
  EXPECT_EQ(logText("2025-01-05"), "<no log>");
}

}  // namespace
