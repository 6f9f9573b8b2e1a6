// The restore offered at start, before any connection, into an installation whose data file is
// missing, empty, damaged or sound: a damaged file is set aside (never deleted), an empty or
// missing one replaced, a sound one restored into; in each case the file is the backup's again.
#include <QDir>
#include <QFile>

#include "common/engine/backup.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::restoreAtStart(const Command& c) {
  // A backup taken before, else one the backup window takes now.
  QString file, error;
  QString digest;
  if (!backups_.empty()) {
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
  if (state == 3 && !QFile::copy(dir_.filePath(QStringLiteral("fw.mdb")), data))
    return nothing(QStringLiteral("could not copy the data file"));
  const QString what = QStringLiteral("restore at start over a %1 data file").arg(QLatin1String(kStates[state]));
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
  // The data file is the backup's; a damaged one lies beside it as it was, nothing else does.
  {
    auto restoredFile = db::Connection::open(data);
    if (Snapshot::read(*restoredFile).digest != digest)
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
