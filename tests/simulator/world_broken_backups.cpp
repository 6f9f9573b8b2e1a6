// The restore window given a file that is no backup of this program (a text file, another
// program's database, one of a newer version, one without the tables) or a backup broken on the
// way (cut short, plain or packed; an archive without the data file), and the backup window
// pointed at a folder that does not exist: each refused with its reason, the live file unchanged.
#include <sqlite3.h>
#include <zip.h>

#include <QFile>

#include "common/engine/backup.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// A database file made by `sql` (run on a new file), with its data version.
bool makeDatabase(const QString& file, const char* sql, int version) {
  QFile::remove(file);
  sqlite3* h = nullptr;
  if (sqlite3_open(file.toLocal8Bit().constData(), &h) != SQLITE_OK) {
    sqlite3_close(h);
    return false;
  }
  const QByteArray all = QByteArray(sql) + "; PRAGMA user_version=" + QByteArray::number(version);
  const bool ok = sqlite3_exec(h, all.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

// Sets a database file's data version to 0, as a file no program of ours made.
bool clearVersion(const QString& file) {
  sqlite3* h = nullptr;
  const bool ok = sqlite3_open(file.toLocal8Bit().constData(), &h) == SQLITE_OK &&
                  sqlite3_exec(h, "PRAGMA user_version=0", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

// Keeps the first `fraction` of a file: a copy cut short.
bool cutShort(const QString& file, double fraction) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return false;
  return f.resize(static_cast<qint64>(f.size() * fraction));
}

// An archive of two files, neither of them the data file.
bool archiveWithoutData(const QString& file) {
  QFile::remove(file);
  int err = 0;
  zip_t* za = zip_open(file.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  static const char text[] = "not a database";
  for (const char* name : {"readme.txt", "notes.txt"}) {
    zip_source_t* src = zip_source_buffer(za, text, sizeof text - 1, 0);
    if (!src || zip_file_add(za, name, src, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
  }
  return zip_close(za) == 0;
}

}  // namespace

Outcome World::restoreBrokenBackup(const Command& c) {
  const QString file = dir_.filePath(QStringLiteral("foreign.jbk"));
  QString error;
  QString what;
  bool made = true;
  switch (c.a % 8) {
    case 0: {
      QFile f(file);
      made = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("这不是备份文件\n") > 0;
      what = QStringLiteral("a text file");
      break;
    }
    case 1:
      // Another program's database; now and then one that holds every table of ours but no data
      // version (a copy of the live file with its version cleared).
      if (c.b % 2) {
        made = backup::backupDatabase(conn(), file, false, 0, &error) && clearVersion(file);
        what = QStringLiteral("a database of our tables without a data version");
      } else {
        made = makeDatabase(file, "CREATE TABLE t(x)", 0);
        what = QStringLiteral("another program's database");
      }
      break;
    case 2:
      made = makeDatabase(file, "CREATE TABLE cb(id)", db::schemaVersion() + 1);
      what = QStringLiteral("a database of a newer version");
      break;
    case 3:
      made = makeDatabase(file, "CREATE TABLE cb(id); CREATE TABLE baseinfo(id)", db::schemaVersion());
      what = QStringLiteral("a database without the tables");
      break;
    case 4:
    case 5: {
      // A backup of the live file, cut short on the way: the packed one's archive or the plain
      // one's pages are broken.
      const bool packed = c.a % 8 == 5;
      made = backup::backupDatabase(conn(), file, packed, c.b % 10, &error) && cutShort(file, packed ? 0.5 : 0.6);
      what = packed ? QStringLiteral("a packed backup cut short") : QStringLiteral("a backup cut short");
      break;
    }
    case 6:
      made = archiveWithoutData(file);
      what = QStringLiteral("an archive without the data file");
      break;
    default: {
      // The backup window pointed at a folder that is gone.
      beforeSave();
      const QString target = dir_.filePath(QStringLiteral("gone/backup.jbk"));
      if (backup::backupDatabase(conn(), target, c.b % 2, 5, &error))
        otherViolations_.push_back({QStringLiteral("a backup into a folder that does not exist is refused"), target,
                                    QStringLiteral("refused"), QStringLiteral("taken")});
      if (QFile::exists(target))
        otherViolations_.push_back({QStringLiteral("a refused backup writes no file"), target, QStringLiteral("no file"),
                                    QStringLiteral("a file")});
      return refused(error);
    }
  }
  if (!made) return nothing(QStringLiteral("could not make ") + what);
  // The other operator works on; the restore must leave the file as they left it.
  beforeSave();
  if (backup::restoreDatabase(conn(), file, &error)) {
    otherViolations_.push_back({QStringLiteral("a broken or foreign backup is never restored"), what,
                                QStringLiteral("refused"), QStringLiteral("restored")});
    return done(what + QStringLiteral(" restored"));
  }
  if (error.isEmpty())
    otherViolations_.push_back({QStringLiteral("a refused restore says why"), what, QStringLiteral("a reason"),
                                QStringLiteral("none")});
  return refused(what + QStringLiteral(": ") + error);
}

}  // namespace sim
