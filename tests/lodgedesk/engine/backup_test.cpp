/*
 * Checks that the data file can be backed up, plain or zipped, and restored, by direct calls and
 * through the WaitPas worker thread. The usual path is to build a Live installation, back it up
 * into a separate temporary folder, change the live data, restore, and read the note text in cs
 * and the number of filler rows to see which content stands. Refused or failed operations have to
 * leave that content as it was. Exact listings of both folders expose leftover work files. A
 * restore given no connection writes to the fw.mdb of the temporary installation, so that
 * installation has to exist first.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "common/engine/backup.h"
#include "common/engine/backup_worker.h"
#include "lodgedesk/engine/backup_sample_db.h"
#include "platform/db/schema.h"
#include "support/test_support.h"

using namespace backuptest;

namespace {

// Hidden files are included because the work files of a restore begin with a dot. Sorting by name
// lets callers compare the whole list, and folders are left out of it.
QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An unreadable file gives an empty array, just as an empty file does, so a comparison with
// non-empty content also shows that the file exists.
QByteArray bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, which has to return void for it; the calling test is
// marked as failed but goes on.
void writeBytes(const QString& file, const QByteArray& data) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// A zip archive holding the given entries.
void writeZip(const QString& file, const QList<QPair<QByteArray, QByteArray>>& entries) {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data] : entries) {
    // The last argument of zip_source_buffer, 1, hands the buffer to libzip, which releases it
    // with free(). It therefore has to come from malloc, and it must outlive this loop because the
    // data is read only when the archive is closed.
    auto* copy = static_cast<char*>(malloc(size_t(data.size())));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
    ASSERT_GE(zip_file_add(za, name.constData(), src, 0), 0);
  }
  // The archive is written to disk here; until this call the entries are only registered.
  ASSERT_EQ(zip_close(za), 0);
}

// An installation with a live data file and a folder for backups.
struct Live {
  // Declared before db on purpose: members are destroyed in reverse order, so the connection is
  // closed before the folder holding its file is removed.
  testsupport::TempInstall install;
  QTemporaryDir backups;
  Db db = create(install.file("fw.mdb"), QStringLiteral("live"));
  QString backupFile(const QString& name) const { return backups.filePath(name); }
  // Counts through the connection that was open before a restore, so it tells what a running
  // program would see and not merely what the file holds.
  int fillerRows() const { return text(db.get(), QStringLiteral("SELECT count(*) FROM filler")).toInt(); }
};

}  // namespace

TEST(Backup, FileNameTakesTheJbkExtension) {
  // The extension is replaced whatever its case, and added where there is none. In "/b.d/x" the
  // dot belongs to the folder, so the result is "/b.d/x.jbk" and not "/b.jbk".
  const std::pair<QString, QString> cases[] = {
      {"/b/x.jbk", "/b/x.jbk"}, {"/b/x.JBK", "/b/x.jbk"}, {"/b/x.mdb", "/b/x.jbk"},
      {"/b/x.db", "/b/x.jbk"},  {"/b/x", "/b/x.jbk"},     {"/b.d/x", "/b.d/x.jbk"},
  };
  for (const auto& [chosen, expected] : cases) EXPECT_EQ(backup::backupFileName(chosen), expected);
}

TEST(Backup, PlainBackupCopiesTheLiveDatabaseAndRestoresOverIt) {
  Live live;
  const QString target = live.backupFile("x.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), target, false, 0, &error)) << qPrintable(error);
  EXPECT_EQ(filesIn(live.backups.path()), QStringList{"x.jbk"}) << "no work file is left";
  // The SQLite header text is 15 characters and a zero byte. The length is passed explicitly
  // because the zero would otherwise end the expected value early.
  EXPECT_EQ(head(target, 16), QByteArray("SQLite format 3\0", 16));
  {
    // The scope closes this connection before the file is read for the later byte comparison.
    Db copy = open(target);
    EXPECT_EQ(marker(copy.get()), QStringLiteral("live"));
    EXPECT_EQ(text(copy.get(), "SELECT count(*) FROM filler"), QStringLiteral("50"));
  }

  // One table is updated and another loses rows, so the checks below pass only if the restore
  // brings back both.
  run(live.db.get(), "UPDATE cs SET note='changed'; DELETE FROM filler WHERE id>10");
  const QByteArray before = bytes(target);
  ASSERT_TRUE(backup::restoreDatabase(live.db.get(), target, &error)) << qPrintable(error);
  // The open connection sees the restored content; the backup file itself is left as it was.
  EXPECT_EQ(marker(live.db.get()), QStringLiteral("live"));
  EXPECT_EQ(live.fillerRows(), 50);
  EXPECT_EQ(bytes(target), before);
  // The -shm and -wal files belong to the live connection, which is still open; anything beyond
  // these three names would be a leftover of the restore.
  EXPECT_EQ(filesIn(live.install.path()), (QStringList{"fw.mdb", "fw.mdb-shm", "fw.mdb-wal"}));
}

TEST(Backup, PackedBackupIsAZipThatRestoresTheSameWay) {
  Live live;
  const QString target = live.backupFile("x.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), target, true, 2, &error)) << qPrintable(error);
  // These four bytes are the signature that starts the first entry of a zip file.
  EXPECT_EQ(head(target, 4), QByteArray("PK\x03\x04", 4));
  const QString plain = live.backupFile("plain.jbk");
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), plain, false, 0, &error));
  EXPECT_LT(QFileInfo(target).size(), QFileInfo(plain).size() / 4) << "the archive is compressed";
  // Removed so that the listing below shows only what the packed backup left behind.
  QFile::remove(plain);
  EXPECT_EQ(filesIn(live.backups.path()), QStringList{"x.jbk"});

  run(live.db.get(), "UPDATE cs SET note='changed'");
  // Without an open connection the restore goes into the installation's fw.mdb.
  ASSERT_TRUE(backup::restoreDatabase(nullptr, target, &error)) << qPrintable(error);
  // This connection was opened before the restore and was not handed to it, so the data file has
  // to change in a way that SQLite connections already open on it notice.
  EXPECT_EQ(marker(live.db.get()), QStringLiteral("live"));
}

TEST(Backup, AnExistingBackupIsReplacedOnlyByACompleteOne) {
  Live live;
  const QString target = live.backupFile("x.jbk");
  // The old content is no database, so finding the SQLite header afterwards proves that the file
  // was replaced.
  writeBytes(target, "an older backup");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), target, false, 0, &error));
  EXPECT_EQ(head(target, 6), QByteArray("SQLite"));

  // Failures are reported, leave what stood at the target and no work file behind.
  writeBytes(target, "an older backup");
  // A folder already has the target's name, so the finished backup cannot take its place.
  QDir(live.backups.path()).mkdir("folder.jbk");
  struct Case {
    QString target;
    const char* why;
  };
  const Case cases[] = {
      {live.backupFile("missing/x.jbk"), "folder does not exist"},
      {live.backupFile("folder.jbk"), "a folder stands at the name"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or the message of the previous failure would satisfy the check that
    // one was given.
    error.clear();
    EXPECT_FALSE(backup::backupDatabase(live.db.get(), c.target, false, 0, &error)) << c.why;
    EXPECT_FALSE(error.isEmpty()) << c.why;
  }
  EXPECT_TRUE(QFileInfo(live.backupFile("folder.jbk")).isDir());
  EXPECT_EQ(bytes(target), QByteArray("an older backup"));
  EXPECT_EQ(filesIn(live.backups.path()), QStringList{"x.jbk"});

  // The source connection is inside an open transaction. The backup has to refuse, so that the
  // uncommitted note never reaches a backup file.
  run(live.db.get(), "BEGIN; UPDATE cs SET note='half done'");
  EXPECT_FALSE(backup::backupDatabase(live.db.get(), target, false, 0, &error));
  run(live.db.get(), "ROLLBACK");
  EXPECT_EQ(bytes(target), QByteArray("an older backup"));
}

TEST(Backup, RestoreRefusesWhatIsNotAGoodBackupAndKeepsTheLiveDatabase) {
  Live live;
  QString error;
  const QString good = live.backupFile("good.jbk");
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), good, false, 0, &error));
  const QByteArray goodBytes = bytes(good);
  const QString packed = live.backupFile("packed.jbk");
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), packed, true, 2, &error));
  // Both backups hold 'live'. With the live note now 'current', a restore that reports failure but
  // has still written something is caught by the marker.
  run(live.db.get(), "UPDATE cs SET note='current'");

  const QString foreign = live.backupFile("foreign.jbk");
  create(foreign, "foreign", 1, 0);  // no schema version
  const QString newer = live.backupFile("newer.jbk");
  // One version above what this program knows, as a later program would write it.
  create(newer, "newer", 1, db::schemaVersion() + 1);
  const QString noTable = live.backupFile("notable.jbk");
  // The temporary connection lives until the end of this statement, so the file is closed before a
  // restore reads it.
  run(create(noTable, "x", 1).get(), "DROP TABLE maxvalue");

  struct Case {
    QString name;
    QByteArray content;  // written to the file unless empty
    QString expected;    // part of the error text
  };
  // The truncated file keeps a valid start, and 60 bytes are less than SQLite's 100-byte header
  // but include its opening text, so both count as damaged and not as foreign. Cutting 40 bytes
  // from the zip removes its 22-byte end record, without which the archive cannot be opened.
  const Case cases[] = {
      {"missing.jbk", {}, "不存在"},
      {"text.jbk", "这不是数据库，只是一段文字。 not a database at all, just some text here", "不是本程序的数据文件"},
      {"truncated.jbk", goodBytes.left(goodBytes.size() / 2), "损坏"},
      {"header.jbk", goodBytes.left(60), "损坏"},
      {"foreign.jbk", {}, "没有数据版本"},
      {"newer.jbk", {}, "新"},
      {"notable.jbk", {}, "maxvalue"},
      {"cutzip.jbk", bytes(packed).left(int(bytes(packed).size()) - 40), "压缩备份文件"},
  };
  for (const Case& c : cases) {
    // Cases without content use the file created above, or, for missing.jbk, no file at all.
    if (!c.content.isEmpty()) writeBytes(live.backupFile(c.name), c.content);
    error.clear();
    EXPECT_FALSE(backup::restoreDatabase(live.db.get(), live.backupFile(c.name), &error))
        << qPrintable(c.name);
    EXPECT_TRUE(error.contains(c.expected)) << qPrintable(c.name) << ": " << qPrintable(error);
    EXPECT_EQ(marker(live.db.get()), QStringLiteral("current")) << qPrintable(c.name);
    EXPECT_EQ(live.fillerRows(), 50) << qPrintable(c.name);
  }

  // Archives that hold no database of this program.
  writeZip(live.backupFile("empty.jbk"), {{"readme.txt", "hello"}, {"other.txt", "x"}});
  // The entry has the data file's name but not its content, so finding the name in the archive
  // must not be enough.
  writeZip(live.backupFile("zippedtext.jbk"), {{"fw.mdb", "not a database"}});
  for (const QString& name : {QStringLiteral("empty.jbk"), QStringLiteral("zippedtext.jbk")}) {
    EXPECT_FALSE(backup::restoreDatabase(live.db.get(), live.backupFile(name), &error));
    EXPECT_EQ(marker(live.db.get()), QStringLiteral("current"));
  }
  EXPECT_EQ(filesIn(live.install.path()), (QStringList{"fw.mdb", "fw.mdb-shm", "fw.mdb-wal"}));
}

TEST(Backup, BackupWhileAnotherConnectionWritesHoldsAConsistentPrefix) {
  Live live;
  // Each bill is tied to the totals row by its transaction, so a copy that caught only part of a
  // commit would show a mismatch between the two tables.
  run(live.db.get(),
      "CREATE TABLE bills(id INTEGER PRIMARY KEY, amount INTEGER, memo BLOB);"
      "CREATE TABLE totals(n INTEGER, amount INTEGER); INSERT INTO totals VALUES(0, 0)");
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    // The writer uses its own connection, as a second program would; the backup reads through
    // live.db.
    Db w = open(live.install.file("fw.mdb"));
    for (int i = 1; !stop; ++i) {
      // A bill and the running totals in one transaction.
      run(w.get(), QStringLiteral("BEGIN IMMEDIATE; INSERT INTO bills VALUES(%1, %1, randomblob(2000));"
                                  "UPDATE totals SET n=n+1, amount=amount+%1; COMMIT")
                       .arg(i));
      // Set after the COMMIT, so the bills counted here are already in the database when another
      // thread reads the number.
      written = i;
    }
  });
  while (written < 200) std::this_thread::yield();

  const QString target = live.backupFile("busy.jbk");
  // These bills were committed before the backup began, so the copy must hold at least this many.
  const int atStart = written;
  QString error;
  int steps = 0;
  // After the first step, let the writer commit more bills while the copy is half done.
  const bool ok = backup::backupDatabase(live.db.get(), target, false, 0, &error, [&](int, int) {
    // Only the first progress call waits; the later ones are just counted, so the copy can finish
    // while the writer goes on.
    if (steps++ > 0) return;
    const int now = written;
    // The ten-second limit turns a stalled writer into a failed check below instead of a test that
    // hangs.
    QElapsedTimer waited;
    waited.start();
    while (written < now + 20 && waited.elapsed() < 10000) std::this_thread::yield();
  });
  const int atEnd = written;
  // The writer is stopped and joined before the first ASSERT that follows the copy. An early
  // return with the thread still joinable would end the whole test program.
  stop = true;
  writer.join();
  ASSERT_TRUE(ok) << qPrintable(error);
  EXPECT_GT(steps, 1) << "the copy went in several steps";
  EXPECT_GE(atEnd, atStart + 20) << "the writer wrote while the copy ran";

  // Restored into a fresh installation, the copy opens and holds bills 1..n with their totals.
  testsupport::TempInstall other;
  Db fresh = create(other.file("fw.mdb"), "fresh", 1);
  ASSERT_TRUE(backup::restoreDatabase(fresh.get(), target, &error)) << qPrintable(error);
  // Bill ids run from 1 without gaps, so count, highest id and totals.n agree only if the copy
  // holds an unbroken start of the sequence. With n = 300 both amounts are 1 + 2 + ... + 300 =
  // 45150.
  const int n = text(fresh.get(), "SELECT count(*) FROM bills").toInt();
  EXPECT_GE(n, atStart);
  EXPECT_LE(n, atEnd);
  EXPECT_EQ(text(fresh.get(), "SELECT max(id) FROM bills").toInt(), n);
  EXPECT_EQ(text(fresh.get(), "SELECT n FROM totals").toInt(), n);
  EXPECT_EQ(text(fresh.get(), "SELECT amount FROM totals"),
            text(fresh.get(), "SELECT sum(amount) FROM bills"));
  EXPECT_EQ(text(fresh.get(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST(Backup, WorkerRunsOnItsOwnThreadAndReportsProgressAndFailure) {
  Live live;
  const QString target = live.backupFile("w.jbk");
  WaitPas backupWorker(live.db.get(), target, WaitPas::Backup, 0, 2);
  std::vector<std::pair<int, int>> progress;
  Qt::HANDLE workerThread = nullptr;
  // The direct connection runs the lambda in the emitting thread, which is how the worker's thread
  // id is obtained. A queued call would need an event loop in the test thread, and none runs here.
  // The plain variables are read only after wait() has returned.
  QObject::connect(
      &backupWorker, &WaitPas::progress, &backupWorker,
      [&](int done, int total) {
        workerThread = QThread::currentThreadId();
        progress.emplace_back(done, total);
      },
      Qt::DirectConnection);
  backupWorker.start();
  ASSERT_TRUE(backupWorker.wait(30000));
  EXPECT_TRUE(backupWorker.succeeded()) << qPrintable(backupWorker.errorText());
  EXPECT_NE(workerThread, QThread::currentThreadId());
  ASSERT_FALSE(progress.empty());
  // Without this check, a last report of 0 of 0 would pass the comparison below.
  EXPECT_GT(progress.back().second, 0);
  EXPECT_EQ(progress.back().first, progress.back().second) << "the last report is complete";

  run(live.db.get(), "UPDATE cs SET note='changed'");
  WaitPas restoreWorker(live.db.get(), target, WaitPas::Restore, 0, -1);
  restoreWorker.start();
  ASSERT_TRUE(restoreWorker.wait(30000));
  EXPECT_TRUE(restoreWorker.succeeded());
  EXPECT_EQ(marker(live.db.get()), QStringLiteral("live"));

  // No such file was made, so the restore fails inside the worker; the outcome is read from
  // succeeded() and errorText() once the thread has ended.
  WaitPas failing(live.db.get(), live.backupFile("nothing.jbk"), WaitPas::Restore, 0, -1);
  failing.start();
  ASSERT_TRUE(failing.wait(30000));
  EXPECT_FALSE(failing.succeeded());
  EXPECT_TRUE(failing.errorText().contains(QStringLiteral("不存在")));
}

TEST(Backup, ABackupOfAnotherPageSizeIsRestored) {
  Live live;
  const QString other = live.backupFile("pages8k.jbk");
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &h), SQLITE_OK);
    // Takes over the handle and closes it at the end of the scope, before the file is used as a
    // backup.
    Db db(h);
    // Has to come before the first table is created, because SQLite fixes the page size when it
    // first writes the database.
    run(h, "PRAGMA page_size=8192");
    QString error;
    ASSERT_TRUE(db::createSchema(h, &error)) << qPrintable(error);
    // The schema itself has neither the note column nor the filler table that the checks read, so
    // both are added by hand.
    run(h, "ALTER TABLE cs ADD COLUMN note TEXT; UPDATE cs SET note='eight'");
    run(h, "CREATE TABLE filler(id INTEGER PRIMARY KEY, payload BLOB); INSERT INTO filler VALUES(1, zeroblob(100))");
    ASSERT_EQ(text(h, "PRAGMA page_size"), "8192");
  }
  const QString livePageSize = text(live.db.get(), "PRAGMA page_size");
  // With equal page sizes the test would prove nothing.
  ASSERT_NE(livePageSize, "8192");
  QString error;
  ASSERT_TRUE(backup::restoreDatabase(live.db.get(), other, &error)) << qPrintable(error);
  EXPECT_EQ(marker(live.db.get()), QStringLiteral("eight"));
  EXPECT_EQ(live.fillerRows(), 1);
  // The live file keeps its own page size, so the 8192-byte pages cannot have been taken over one
  // for one.
  EXPECT_EQ(text(live.db.get(), "PRAGMA page_size"), livePageSize);
  EXPECT_EQ(text(live.db.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(filesIn(live.install.path()), (QStringList{"fw.mdb", "fw.mdb-shm", "fw.mdb-wal"}));
}

TEST(Backup, AFileMissingAnyTableOfTheSchemaIsRefusedNamingThem) {
  Live live;
  const QString partial = live.backupFile("partial.jbk");
  // Two tables are dropped to show that the check goes on after the first missing one and names
  // both.
  run(create(partial, "partial", 1).get(), "DROP TABLE dx; DROP TABLE Tf_yz");
  QString error;
  EXPECT_FALSE(backup::restoreDatabase(live.db.get(), partial, &error));
  EXPECT_TRUE(error.contains("dx") && error.contains("Tf_yz")) << qPrintable(error);
  EXPECT_EQ(marker(live.db.get()), QStringLiteral("live"));
}

TEST(Backup, WorkFilesOfKilledRestoresAreRemovedAndRunningOnesKept) {
  Live live;
  const QDir dir(live.install.path());
  // Creates a leftover under the naming pattern of restore work files; -wal and .lock companions
  // are made the same way or by hand below.
  auto workFile = [&](const QString& name) {
    writeBytes(dir.filePath(name), "half a copy");
    return dir.filePath(name);
  };
  const QString killed = workFile(".fw.mdb.restore.aaaa.part");
  workFile(".fw.mdb.restore.aaaa.part-wal");
  // A restore killed while it held its lock: the lock names a process that no longer runs.
  const QString killedLocked = workFile(".fw.mdb.restore.bbbb.part");
  // Laid out as QLockFile writes it: process id, program name and host name on separate lines. The
  // host has to be this machine, since a process id says nothing about processes elsewhere.
  writeBytes(killedLocked + ".lock", "999999999\nlodgedesk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  // A restore that still runs in this process.
  const QString running = workFile(".fw.mdb.restore.cccc.part");
  // A real lock held by this process, so the work file beside it counts as in use.
  QLockFile held(running + ".lock");
  ASSERT_TRUE(held.tryLock(0));

  const QString good = live.backupFile("good.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), good, false, 0, &error));
  ASSERT_TRUE(backup::restoreDatabase(live.db.get(), good, &error)) << qPrintable(error);
  // The ordinary calls above were enough to clear aaaa with its -wal file and bbbb with its lock;
  // only cccc, whose lock is held, remains.
  EXPECT_EQ(filesIn(live.install.path()),
            (QStringList{".fw.mdb.restore.cccc.part", ".fw.mdb.restore.cccc.part.lock", "fw.mdb", "fw.mdb-shm",
                         "fw.mdb-wal"}));
  // Once the lock is released the same work file counts as abandoned, and the clean-up call
  // removes it.
  held.unlock();
  backup::removeStaleWork();
  EXPECT_EQ(filesIn(live.install.path()), (QStringList{"fw.mdb", "fw.mdb-shm", "fw.mdb-wal"}));
}

// Two programs of one installation: one restores again and again while the other's restores
// clear what killed ones left. A restore under way is never taken for a killed one.
TEST(Backup, ARestoreKeepsItsWorkFileWhileAnotherProgramClearsStaleWork) {
  Live live;
  const QString good = live.backupFile("good.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), good, false, 0, &error));
  std::atomic<bool> restoring{true};
  std::thread other([&] {
    while (restoring) backup::removeStaleWork();
  });
  // Failures are collected rather than asserted in the loop, because leaving the test early would
  // destroy a thread that is still running.
  QStringList failures;
  for (int i = 0; i < 200; ++i)
    if (!backup::restoreDatabase(live.db.get(), good, &error)) failures << error;
  // Has to precede the join, as the other thread loops until it sees this.
  restoring = false;
  other.join();
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of 200 failed, first: " << qPrintable(failures.value(0));
}

TEST(Backup, WithoutAConnectionAnUnusableDataFileIsSetAsideAndReplaced) {
  Live live;
  const QString good = live.backupFile("good.jbk");
  QString error;
  ASSERT_TRUE(backup::backupDatabase(live.db.get(), good, false, 0, &error));
  // Closes the connection so that the data file can be spoiled and replaced with nobody holding it
  // open.
  live.db.reset();
  const QString data = live.install.file("fw.mdb");
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(data + suffix);
  // Without the SQLite header this cannot be opened as a database, so there is nothing to restore
  // into.
  writeBytes(data, QByteArray(8192, 'x'));
  ASSERT_TRUE(backup::restoreDatabase(nullptr, good, &error)) << qPrintable(error);
  EXPECT_EQ(marker(open(data).get()), QStringLiteral("live"));
  // The rest of the name is left open by the wildcard; what matters is that exactly one such file
  // exists and holds the old bytes unchanged.
  const QStringList aside = QDir(live.install.path()).entryList({"fw.mdb.damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1) << qPrintable(filesIn(live.install.path()).join(' '));
  EXPECT_EQ(bytes(live.install.file(aside[0])), QByteArray(8192, 'x'));

  // A missing data file is simply restored.
  QFile::remove(data);
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(data + suffix);
  ASSERT_TRUE(backup::restoreDatabase(nullptr, good, &error)) << qPrintable(error);
  EXPECT_EQ(marker(open(data).get()), QStringLiteral("live"));
}
