// The restore offered at start, before any connection, into an installation whose data file is
// missing, empty, damaged or sound: a damaged file is set aside (never deleted), an empty or
// missing one replaced, a sound one restored into; in each case the file is the backup's again.
// Now and then the backup is one of the program's first data version, which restores and opens.
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include "common/engine/backup.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// A plain backup taken back to the first data version: the indexes and the columns the later
// versions added are taken away and the file says version 1.
bool makeFirstVersion(const QString& file) {
  sqlite3* h = nullptr;
  if (sqlite3_open(file.toLocal8Bit().constData(), &h) != SQLITE_OK) {
    sqlite3_close(h);
    return false;
  }
  QStringList steps;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1, &st, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      steps << QStringLiteral("DROP INDEX \"%1\"").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  const auto drop = [&](const char* table, const QStringList& columns) {
    for (const QString& column : columns) steps << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(table), column);
  };
  drop("mon", QStringLiteral("thismonth xm sl je yj zj rsfy lsfy ydfy mqfy dsf swf field1 field2 field3 field4 field5 field6 znj")
                  .split(QLatin1Char(' ')));
  drop("yb", {QStringLiteral("thismonth"), QStringLiteral("xm"), QStringLiteral("je")});
  drop("gz", {QStringLiteral("thismonth"), QStringLiteral("name"), QStringLiteral("je")});
  for (const char* table : {"cb", "cb_zj", "cb_yz", "bfy", "bfy_yz"}) drop(table, {QStringLiteral("close_seq"), QStringLiteral("stay_deleted")});
  for (const char* table : {"client_into", "client_into_yz"})
    drop(table, {QStringLiteral("moved_to"), QStringLiteral("jfdate_old"), QStringLiteral("enddate_old")});
  steps << QStringLiteral("PRAGMA user_version=1");
  bool ok = true;
  for (const QString& step : steps) ok = ok && sqlite3_exec(h, step.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

}  // namespace

Outcome World::restoreAtStart(const Command& c) {
  // A backup taken before, else one the backup window takes now; now and then one of the first
  // data version.
  QString file, error;
  QString digest;
  const bool firstVersion = (c.c >> 3) % 4 == 0;
  if (firstVersion) {
    file = dir_.filePath(QStringLiteral("first.jbk"));
    QFile::remove(file);
    if (!backup::backupDatabase(conn(), file, false, 0, &error) || !makeFirstVersion(file))
      return nothing(QStringLiteral("could not make a backup of the first data version"));
  } else if (!backups_.empty()) {
    file = backups_[c.a % backups_.size()].file;
    digest = backups_[c.a % backups_.size()].snapshot.digest;
  } else {
    file = dir_.filePath(QStringLiteral("start.jbk"));
    if (!backup::backupDatabase(conn(), file, c.c % 2, 2, &error)) return refused(error);
    digest = Snapshot::read(conn()).digest;
  }
  QDir install(dir_.filePath(QStringLiteral("install")));
  if (!install.mkpath(QStringLiteral("."))) return nothing(QStringLiteral("no installation folder"));
  for (const QString& f : install.entryList(QDir::Files)) install.remove(f);
  const QString data = install.filePath(QStringLiteral("fw.mdb"));
  static const char* const kStates[] = {"missing", "empty", "damaged", "sound"};
  const int state = c.b % 4;
  // Damaged: a line of text, or a single byte, which is no empty file either.
  const QByteArray damaged = c.d % 2 ? QByteArray("x") : QByteArray("这不是数据文件\n");
  {
    QFile f(data);
    if (state == 1 && !f.open(QIODevice::WriteOnly)) return nothing(QStringLiteral("could not make the data file"));
    if (state == 2 && !(f.open(QIODevice::WriteOnly) && f.write(damaged) == damaged.size()))
      return nothing(QStringLiteral("could not make the data file"));
  }
  // A sound data file is a whole one, as a program closed leaves it: a copy of the live file's main
  // part alone misses what its write-ahead log still holds.
  if (state == 3 && !backup::backupDatabase(conn(), data, false, 0, &error))
    return nothing(QStringLiteral("could not copy the data file: ") + error);
  const QString what = QStringLiteral("restore at start of a%1 backup over a %2 data file")
                           .arg(firstVersion ? QStringLiteral(" first-version") : QString(), QLatin1String(kStates[state]));
  auto violation = [&](const QString& invariant, const QString& expected, const QString& actual) {
    otherViolations_.push_back({QStringLiteral("restore at start: ") + invariant, QLatin1String(kStates[state]), expected, actual});
  };
  const QString installed = paths::installDir();
  paths::setInstallDir(install.path());
  const bool restored = backup::restoreDatabase(nullptr, file, &error);
  paths::setInstallDir(installed);
  if (!restored) {
    violation(QStringLiteral("a backup the backup window took restores"), QStringLiteral("restored"), error);
    return refused(what + QStringLiteral(": ") + error);
  }
  // The data file is the backup's (one of the first version opens, brought up to this version); a
  // damaged one lies beside it as it was, nothing else does.
  {
    QString why;
    auto restoredFile = db::Connection::open(data, &why);
    if (!restoredFile)
      violation(QStringLiteral("a restored backup opens"), QStringLiteral("opened"), why);
    else if (firstVersion ? restoredFile->scalarNative(QStringLiteral("PRAGMA user_version")).toInt() != db::schemaVersion()
                          : Snapshot::read(*restoredFile).digest != digest)
      violation(QStringLiteral("the data file is the backup's"), QStringLiteral("the file at the backup"),
                QStringLiteral("another file"));
  }
  const QStringList aside = install.entryList({QStringLiteral("fw.mdb.damaged-*")}, QDir::Files);
  if (aside.size() != (state == 2 ? 1 : 0))
    violation(QStringLiteral("only a damaged data file is set aside"), QString::number(state == 2 ? 1 : 0),
              aside.join(QLatin1Char(',')));
  if (state == 2 && aside.size() == 1) {
    QFile f(install.filePath(aside.first()));
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != damaged)
      violation(QStringLiteral("the damaged file is set aside as it was"), QStringLiteral("its bytes"),
                QStringLiteral("others"));
  }
  return done(what);
}

}  // namespace sim
