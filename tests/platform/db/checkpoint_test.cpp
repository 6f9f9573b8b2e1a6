// Copying the write-ahead log back into the data file while saves go on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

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

// One save per row, each row filling most of a page.
void saveRows(db::Connection& c, int from, int count) {
  const QString pad(3000, QLatin1Char('x'));
  for (int i = from; i < from + count; ++i)
    c.executeNative(QStringLiteral("INSERT INTO pad(id, t) VALUES(?1, ?2)"), {i, pad});
}

}  // namespace

TEST(DbCheckpoint, TheThreadCopiesTheLogBackWhileTheSavingConnectionGoesOn) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  auto c = db::Connection::openOrCreate(file);
  ASSERT_NE(c, nullptr);
  c->executeNative(QStringLiteral("CREATE TABLE pad(id INTEGER PRIMARY KEY, t TEXT)"));
  c->executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const LogFile log{file, c->scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong()};
  const qint64 fileBefore = QFileInfo(file).size();

  // Past the bound that wakes the thread, short of the one where the saving connection copies.
  int rows = 0;
  while (log.pages() < db::Checkpointer::kBackgroundPages + 10) {
    saveRows(*c, rows, 1);
    ++rows;
  }
  ASSERT_LT(log.pages(), db::Checkpointer::kForegroundPages);
  // Nothing but the thread copies pages into the file now.
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(file).size() < fileBefore + rows * log.pageSize && waited.elapsed() < 20000) QThread::msleep(10);
  EXPECT_GE(QFileInfo(file).size(), fileBefore + rows * log.pageSize);
}

TEST(DbCheckpoint, AStreamOfSavesKeepsTheLogBoundedAndLosesNothing) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  constexpr int kRows = 6000;
  {
    auto c = db::Connection::openOrCreate(file);
    ASSERT_NE(c, nullptr);
    c->executeNative(QStringLiteral("CREATE TABLE pad(id INTEGER PRIMARY KEY, t TEXT)"));
    const LogFile log{file, c->scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong()};
    saveRows(*c, 0, kRows);
    // However far the thread fell behind, the saving connection copied back at its bound.
    EXPECT_LE(log.pages(), db::Checkpointer::kForegroundPages + 10);
    // Closed while the thread may still be copying.
  }
  auto again = db::Connection::open(file);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->scalarNative(QStringLiteral("SELECT count(*) FROM pad")).toInt(), kRows);
  EXPECT_EQ(again->scalarNative(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
}
