// Copying the write-ahead log back into the data file while saves go on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "platform/db/checkpointer.h"
#include "platform/db/db.h"
#include "support/test_support.h"

namespace {

struct LogFile {
  QString file;
  qint64 pageSize = 4096;
  // Pages the log holds from its beginning (a log that started again keeps its length).
  qint64 pages() const {
    const qint64 size = QFileInfo(file + "-wal").size();
    return size <= 32 ? 0 : (size - 32) / (pageSize + 24);
  }
};

// A new data file with a table of rows that each fill most of a page.
struct PadFile {
  testsupport::TempInstall install;
  QString file = install.file("fw.mdb");
  std::unique_ptr<db::Connection> c = db::Connection::openOrCreate(file);
  LogFile log() const { return {file, c->scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong()}; }
  PadFile() { c->executeNative(QStringLiteral("CREATE TABLE pad(id INTEGER PRIMARY KEY, t TEXT)")); }
  // The file as the next login finds it: every row there and nothing damaged.
  void expectWholeAfterClosing(int rows) {
    c.reset();
    auto again = db::Connection::open(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->scalarNative(QStringLiteral("SELECT count(*) FROM pad")).toInt(), rows);
    EXPECT_EQ(again->scalarNative(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
  }
};

// One save per row.
void saveRows(db::Connection& c, int from, int count) {
  const QString pad(3000, QLatin1Char('x'));
  for (int i = from; i < from + count; ++i)
    c.executeNative(QStringLiteral("INSERT INTO pad(id, t) VALUES(?1, ?2)"), {i, pad});
}

}  // namespace

TEST(DbCheckpoint, TheThreadCopiesTheLogBackWhileTheSavingConnectionGoesOn) {
  PadFile f;
  f.c->executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const LogFile log = f.log();
  const qint64 fileBefore = QFileInfo(f.file).size();

  // Past the bound that wakes the thread, short of the one where the saving connection copies.
  int rows = 0;
  while (log.pages() < db::Checkpointer::kBackgroundPages + 10) {
    saveRows(*f.c, rows, 1);
    ++rows;
  }
  ASSERT_LT(log.pages(), db::Checkpointer::kForegroundPages);
  // Nothing but the thread copies pages into the file now.
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(f.file).size() < fileBefore + rows * log.pageSize && waited.elapsed() < 20000) QThread::msleep(10);
  EXPECT_GE(QFileInfo(f.file).size(), fileBefore + rows * log.pageSize);
}

TEST(DbCheckpoint, AStreamOfSavesKeepsTheLogBoundedAndLosesNothing) {
  PadFile f;
  saveRows(*f.c, 0, 6000);
  // However far the thread fell behind, the saving connection copied back at its bound.
  EXPECT_LE(f.log().pages(), db::Checkpointer::kForegroundPages + 10);
  // Closed while the thread may still be copying.
  f.expectWholeAfterClosing(6000);
}

TEST(DbCheckpoint, TwoOperatorsSavingInTurnKeepTheLogBoundedAndLoseNothing) {
  PadFile f;
  auto other = db::Connection::open(f.file);
  ASSERT_NE(other, nullptr);
  const LogFile log = f.log();
  qint64 longest = 0;
  for (int i = 0; i < 3000; ++i) {
    saveRows(*f.c, 2 * i, 1);
    saveRows(*other, 2 * i + 1, 1);
    longest = std::max(longest, log.pages());
  }
  // Each operator's own copy may meet the other's thread copying; a later save copies back.
  EXPECT_LE(longest, db::Checkpointer::kForegroundPages + 100);
  other.reset();
  f.expectWholeAfterClosing(6000);
}
