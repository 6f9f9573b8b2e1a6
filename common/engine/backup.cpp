#include "common/engine/backup.h"

#include <sqlite3.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/paths.h"
#include "platform/db/schema.h"

namespace backup {
namespace {

// Pages copied per step, so progress can be reported on large files.
constexpr int kPagesPerStep = 64;
// How long a step waits for a lock held by another connection.
constexpr int kBusyRetries = 200;
constexpr int kBusySleepMs = 50;

// Work files of restores in the installation folder; each is locked while its restore runs.
const char* const kRestoreWorkPattern = ".fw.mdb.restore.*.part";
QString lockFileOf(const QString& work) { return work + QStringLiteral(".lock"); }

// A restore's new work file in the folder, made once its lock is held, so that another program's
// removeStaleWork never finds it unlocked. No name when the folder takes no file.
struct RestoreWork {
  QString file;
  std::unique_ptr<QLockFile> lock;
};
RestoreWork newRestoreWork(const QString& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString file = QDir(folder).filePath(QString::fromLatin1(kRestoreWorkPattern)
                                                   .replace(QLatin1Char('*'), QStringLiteral("%1"))
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    auto lock = std::make_unique<QLockFile>(lockFileOf(file));
    if (!lock->tryLock(0)) continue;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {file, std::move(lock)};
  }
  return {};
}

QString sqliteMessage(sqlite3* h) {
  return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
}

QByteArray nativeName(const QString& file) { return QFile::encodeName(file); }

// A raw connection that closes itself.
struct Handle {
  sqlite3* h = nullptr;
  ~Handle() {
    if (h) sqlite3_close_v2(h);
  }
  bool open(const QString& file, int flags, QString* error) {
    if (sqlite3_open_v2(nativeName(file).constData(), &h, flags, nullptr) == SQLITE_OK) return true;
    if (error) *error = sqliteMessage(h);
    return false;
  }
};

// The first column of the first row of a statement, or nullopt with *error.
std::optional<QString> scalarText(sqlite3* h, const char* sql, QString* error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
    if (error) *error = sqliteMessage(h);
    return std::nullopt;
  }
  const int rc = sqlite3_step(st);
  std::optional<QString> out;
  if (rc == SQLITE_ROW) {
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  } else if (rc == SQLITE_DONE) {
    out = QString();
  } else if (error) {
    *error = sqliteMessage(h);
  }
  sqlite3_finalize(st);
  return out;
}

bool exec(sqlite3* h, const char* sql, QString* error) {
  char* msg = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(h));
  sqlite3_free(msg);
  return false;
}

// Copies database "main" of src into dest with the online backup API, a few pages at a time.
// The destination is written in one transaction: on failure it keeps its content.
bool copyPages(sqlite3* src, sqlite3* dest, QString* error, const Progress& progress) {
  sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
  if (!b) {
    if (error) *error = sqliteMessage(dest);
    return false;
  }
  int rc = SQLITE_OK;
  int busy = 0;
  for (;;) {
    rc = sqlite3_backup_step(b, kPagesPerStep);
    if (rc == SQLITE_OK || rc == SQLITE_DONE) {
      busy = 0;
      const int total = sqlite3_backup_pagecount(b);
      if (progress) progress(total - sqlite3_backup_remaining(b), total);
      if (rc == SQLITE_DONE) break;
    } else if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy < kBusyRetries) {
      sqlite3_sleep(kBusySleepMs);
    } else {
      break;
    }
  }
  sqlite3_backup_finish(b);
  if (rc == SQLITE_DONE) return true;
  if (error) {
    *error = QString::fromUtf8(sqlite3_errstr(rc));
    if (sqlite3_errcode(dest) == rc) *error = sqliteMessage(dest);
  }
  return false;
}

// A fresh file name in a folder, for work that is put in place by renaming.
QString temporaryName(const QString& folder, const QString& stem) {
  QTemporaryFile t(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.part").arg(stem)));
  t.setAutoRemove(false);
  if (!t.open()) return {};
  return t.fileName();
}

// Removes a database file with the journal files SQLite may leave beside it.
void removeDatabaseFile(const QString& file) {
  if (file.isEmpty()) return;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    QFile::remove(file + QString::fromLatin1(suffix));
}

// Puts from in place of to, replacing it in one step.
bool replaceFile(const QString& from, const QString& to, QString* error) {
  std::error_code ec;
  std::filesystem::rename(nativeName(from).toStdString(), nativeName(to).toStdString(), ec);
  if (!ec) return true;
  if (error) *error = QString::fromLocal8Bit(ec.message().c_str());
  return false;
}

// Packs a database file into a new zip archive as "fw.mdb".
bool packFile(const QString& database, const QString& archive, int level, QString* error) {
  int zerr = 0;
  zip_t* za = zip_open(nativeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  auto fail = [&](const QString& what) {
    if (error) *error = what;
    if (za) zip_discard(za);
    return false;
  };
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    const QString msg = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return fail(msg);
  }
  zip_source_t* src = zip_source_file(za, nativeName(database).constData(), 0, -1);
  if (!src) return fail(QString::fromUtf8(zip_strerror(za)));
  const zip_int64_t index = zip_file_add(za, "fw.mdb", src, ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(src);
    return fail(QString::fromUtf8(zip_strerror(za)));
  }
  if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                               zip_uint32_t(level >= 1 && level <= 9 ? level : 0)) != 0)
    return fail(QString::fromUtf8(zip_strerror(za)));
  if (zip_close(za) != 0) return fail(QString::fromUtf8(zip_strerror(za)));
  return true;
}

bool isZip(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

// Writes the database held in a zip archive ("fw.mdb", else its only entry) to a file.
bool unpackFile(const QString& archive, const QString& database, QString* error) {
  int zerr = 0;
  zip_t* za = zip_open(nativeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    if (error) *error = QStringLiteral("压缩备份文件已损坏: ") + QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return false;
  }
  zip_int64_t index = zip_name_locate(za, "fw.mdb", ZIP_FL_NOCASE);
  if (index < 0 && zip_get_num_entries(za, 0) == 1) index = 0;
  if (index < 0) {
    zip_discard(za);
    if (error) *error = QStringLiteral("压缩备份文件中没有数据文件");
    return false;
  }
  QFile out(database);
  zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(index), 0);
  bool ok = zf && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QString why = zf ? out.errorString() : QString::fromUtf8(zip_strerror(za));
  char buffer[64 * 1024];
  while (ok) {
    const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
    if (n < 0) {
      why = QString::fromUtf8(zip_file_strerror(zf));
      ok = false;
    } else if (n == 0) {
      break;
    } else if (out.write(buffer, n) != n) {
      why = out.errorString();
      ok = false;
    }
  }
  if (zf && zip_fclose(zf) != 0 && ok) {
    why = QStringLiteral("CRC error");
    ok = false;
  }
  zip_discard(za);
  if (ok && !out.flush()) {
    why = out.errorString();
    ok = false;
  }
  out.close();
  if (!ok && error) *error = QStringLiteral("无法解开压缩备份文件: ") + why;
  return ok;
}

// Copies a file byte for byte, checking every read and write.
bool copyFile(const QString& from, const QString& to, QString* error) {
  QFile in(from);
  QFile out(to);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("无法读取备份文件: ") + in.errorString();
    return false;
  }
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = QStringLiteral("无法写入临时文件: ") + out.errorString();
    return false;
  }
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      if (error) *error = QStringLiteral("无法读取备份文件: ") + in.errorString();
      return false;
    }
    if (out.write(chunk) != chunk.size()) {
      if (error) *error = QStringLiteral("无法写入临时文件: ") + out.errorString();
      return false;
    }
  }
  if (!out.flush()) {
    if (error) *error = QStringLiteral("无法写入临时文件: ") + out.errorString();
    return false;
  }
  return true;
}

// Copies the live database into a new database file.
bool snapshotTo(sqlite3* live, const QString& file, QString* error, const Progress& progress) {
  if (!sqlite3_get_autocommit(live)) {
    if (error) *error = QStringLiteral("数据库正有未完成的事务");
    return false;
  }
  Handle dest;
  if (!dest.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
  // One read transaction for the whole copy: every step reads the same snapshot, so writes of
  // other connections neither tear the copy nor make it start over.
  if (!exec(live, "BEGIN", error)) return false;
  bool ok = scalarText(live, "SELECT count(*) FROM sqlite_master", error).has_value() &&
            copyPages(live, dest.h, error, progress);
  exec(live, "COMMIT", nullptr);
  if (ok) {
    const auto check = scalarText(dest.h, "PRAGMA quick_check", error);
    ok = check && *check == QLatin1String("ok");
    if (check && !ok && error) *error = QStringLiteral("备份的副本未通过检查: ") + *check;
  }
  if (sqlite3_close(dest.h) != SQLITE_OK) {
    if (ok && error) *error = sqliteMessage(dest.h);
    ok = false;
    sqlite3_close_v2(dest.h);
  }
  dest.h = nullptr;
  return ok;
}

}  // namespace

QString backupFileName(const QString& chosen) {
  const QFileInfo info(chosen);
  const QString suffix = info.suffix();
  if (suffix.compare(QLatin1String("jbk"), Qt::CaseInsensitive) == 0)
    return chosen.left(chosen.size() - 3) + QStringLiteral("jbk");
  if (!suffix.isEmpty()) return chosen.left(chosen.size() - suffix.size()) + QStringLiteral("jbk");
  return chosen + QStringLiteral(".jbk");
}

bool backupDatabase(sqlite3* live, const QString& target, bool packed, int level, QString* error,
                    const Progress& progress) {
  if (!live) {
    if (error) *error = QStringLiteral("数据库没有连接");
    return false;
  }
  const QFileInfo info(target);
  if (!info.dir().exists()) {
    if (error) *error = QStringLiteral("文件夹不存在: ") + info.absolutePath();
    return false;
  }
  const QString copy = temporaryName(info.absolutePath(), info.fileName());
  if (copy.isEmpty()) {
    if (error) *error = QStringLiteral("无法在该文件夹中写文件: ") + info.absolutePath();
    return false;
  }
  QString why;
  bool ok = snapshotTo(live, copy, &why, progress);
  QString archive;
  if (ok && packed) {
    archive = temporaryName(info.absolutePath(), info.fileName());
    ok = !archive.isEmpty() && packFile(copy, archive, level, &why);
    if (ok) ok = replaceFile(archive, target, &why);
  } else if (ok) {
    ok = replaceFile(copy, target, &why);
  }
  removeDatabaseFile(copy);
  if (!archive.isEmpty() && !ok) QFile::remove(archive);
  if (!ok && error) *error = why;
  return ok;
}

bool verifyDatabaseFile(const QString& file, QString* error) {
  const QString notOurs = QStringLiteral("不是本程序的数据文件");
  Handle h;
  QString why;
  if (!h.open(file, SQLITE_OPEN_READWRITE, &why)) {
    if (error) *error = notOurs + QStringLiteral(": ") + why;
    return false;
  }
  const auto check = scalarText(h.h, "PRAGMA quick_check", &why);
  if (!check) {
    const bool damaged = (sqlite3_extended_errcode(h.h) & 0xff) == SQLITE_CORRUPT;
    if (error) *error = (damaged ? QStringLiteral("备份文件已损坏") : notOurs) + QStringLiteral(": ") + why;
    return false;
  }
  if (*check != QLatin1String("ok")) {
    if (error) *error = QStringLiteral("备份文件已损坏: ") + *check;
    return false;
  }
  const int version = scalarText(h.h, "PRAGMA user_version", &why).value_or(QString()).toInt();
  if (version < 1) {
    if (error) *error = notOurs + QStringLiteral("（没有数据版本）");
    return false;
  }
  if (version > db::schemaVersion()) {
    if (error)
      *error = QStringLiteral("备份文件的数据版本 %1 比本程序的版本 %2 新")
                   .arg(version)
                   .arg(db::schemaVersion());
    return false;
  }
  QStringList missing;
  for (const QString& table : db::schemaTables()) {
    const QByteArray sql = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + table.toUtf8() +
                           "' COLLATE NOCASE";
    if (scalarText(h.h, sql.constData(), &why).value_or(QString()).toInt() != 1) missing << table;
  }
  if (!missing.isEmpty()) {
    if (error) *error = notOurs + QStringLiteral("（缺少数据表 %1）").arg(missing.join(QStringLiteral("、")));
    return false;
  }
  return true;
}

void removeStaleWork() {
  const QDir dir(paths::installDir());
  for (const QString& name : dir.entryList({QString::fromLatin1(kRestoreWorkPattern)}, QDir::Files | QDir::Hidden)) {
    const QString work = dir.filePath(name);
    // A restore that still runs holds the lock; a killed one left it stale.
    QLockFile lock(lockFileOf(work));
    if (!lock.tryLock(0)) continue;
    removeDatabaseFile(work);
    lock.unlock();
  }
}

bool restoreDatabase(sqlite3* live, const QString& source, QString* error,
                     const Progress& progress) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo(source).isFile()) return fail(QStringLiteral("备份文件不存在: ") + source);

  // Work files of restores that were killed are removed first.
  removeStaleWork();
  const RestoreWork held = newRestoreWork(paths::installDir());
  const QString work = held.file;
  if (work.isEmpty()) return fail(QStringLiteral("无法在程序文件夹中写临时文件"));
  struct Cleanup {
    QString file;
    ~Cleanup() { removeDatabaseFile(file); }
  } cleanup{work};

  QString why;
  const bool unpacked = isZip(source) ? unpackFile(source, work, &why) : copyFile(source, work, &why);
  if (!unpacked) return fail(why);
  if (!verifyDatabaseFile(work, &why)) return fail(why);

  Handle own;
  if (!live) {
    const QString dataFile = paths::installFile(QStringLiteral("fw.mdb"));
    // A data file that cannot be used (missing, empty, damaged, not ours) is set aside, never
    // deleted, and the checked copy takes its place.
    if (!verifyDatabaseFile(dataFile, &why)) {
      if (QFileInfo(dataFile).exists() && QFileInfo(dataFile).size() > 0) {
        const QString aside =
            dataFile + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (const char* suffix : {"", "-wal", "-shm"}) {
          const QString from = dataFile + QString::fromLatin1(suffix);
          if (QFileInfo::exists(from) && !replaceFile(from, aside + QString::fromLatin1(suffix), &why))
            return fail(QStringLiteral("无法移开损坏的数据文件: ") + why);
        }
      } else {
        removeDatabaseFile(dataFile);
      }
      if (progress) progress(1, 1);
      if (!replaceFile(work, dataFile, &why)) return fail(QStringLiteral("无法写入数据文件: ") + why);
      return true;
    }
    if (!own.open(dataFile, SQLITE_OPEN_READWRITE, &why)) return fail(QStringLiteral("无法打开数据文件: ") + why);
    sqlite3_busy_timeout(own.h, 5000);
    live = own.h;
  }
  if (!sqlite3_get_autocommit(live)) return fail(QStringLiteral("数据库正有未完成的事务"));
  Handle src;
  if (!src.open(work, SQLITE_OPEN_READWRITE, &why)) return fail(why);
  // A database in WAL mode keeps its page size: a backup of another page size is first
  // rewritten with the live one.
  const QString livePageSize = scalarText(live, "PRAGMA page_size", &why).value_or(QString());
  const QString backupPageSize = scalarText(src.h, "PRAGMA page_size", &why).value_or(QString());
  if (!livePageSize.isEmpty() && livePageSize != backupPageSize) {
    const QByteArray resize = "PRAGMA journal_mode=DELETE; PRAGMA page_size=" + livePageSize.toLatin1() + "; VACUUM";
    if (!exec(src.h, resize.constData(), &why)) return fail(QStringLiteral("无法转换备份文件: ") + why);
  }
  if (!copyPages(src.h, live, &why, progress))
    return fail(QStringLiteral("无法写入数据文件: ") + why);
  return true;
}

}  // namespace backup
