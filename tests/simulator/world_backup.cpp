// The backup window and the restore: a backup of the live file taken (plain or packed), or one
// taken earlier restored into the live file while both operators have it open. What the simulator
// knew of the file when the backup was taken comes back with it.
#include <zip.h>

#include <QFile>

#include "common/engine/backup.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {
constexpr size_t kBackupsKept = 4;

// Renames the only file of a packed backup; a plain backup is left alone.
bool renameInArchive(const QString& file, const QString& name) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.read(4) != QByteArray("PK\x03\x04", 4)) return true;
  f.close();
  int err = 0;
  zip_t* za = zip_open(file.toLocal8Bit().constData(), 0, &err);
  if (!za) return false;
  if (zip_get_num_entries(za, 0) != 1 || zip_file_rename(za, 0, name.toUtf8().constData(), 0) != 0) {
    zip_discard(za);
    return false;
  }
  return zip_close(za) == 0;
}
}

Outcome World::backupRestore(const Command& c) {
  QString error;
  if (backups_.empty() || c.b % 2) {
    // The name typed in the save dialog, now and then with a suffix of its own, which gives way to ".jbk".
    static const char* const kSuffixes[] = {"", ".JBK", ".db", ".bak2", ".b"};
    const QString base = QStringLiteral("backup%1").arg(c.a % kBackupsKept);
    const QString named = backup::backupFileName(base + QLatin1String(kSuffixes[(c.d / 7) % 5]));
    if (named != base + QStringLiteral(".jbk"))
      otherViolations_.push_back({QStringLiteral("a backup's file is named as typed, with the suffix .jbk"),
                                  base + QLatin1String(kSuffixes[(c.d / 7) % 5]), base + QStringLiteral(".jbk"), named});
    const QString file = dir_.filePath(base + QStringLiteral(".jbk"));
    const bool packed = c.c % 2;
    // The folder is there and the file sound: the backup window always takes the backup.
    ProgressSeen seen;
    if (!backup::backupDatabase(conn(), file, packed, c.c % 10, &error, watchProgress(&seen))) {
      otherViolations_.push_back({QStringLiteral("a backup of a sound file into a folder that exists is taken"),
                                  file + (packed ? QStringLiteral(" (packed)") : QString()), QStringLiteral("taken"), error});
      return refused(error);
    }
    checkProgress(QStringLiteral("a backup"), file, seen);
    const Snapshot now = Snapshot::read(conn());
    // Taking a backup changes nothing in the file.
    if (now.digest != last_.digest)
      otherViolations_.push_back({QStringLiteral("a backup leaves the live file as it was"), file, QStringLiteral("unchanged"),
                                  QStringLiteral("changed")});
    Backup b{file, now, history_, otherBook_, clients_};
    const auto same = std::find_if(backups_.begin(), backups_.end(), [&](const Backup& x) { return x.file == file; });
    if (same != backups_.end()) *same = std::move(b);
    else backups_.push_back(std::move(b));
    return done(QStringLiteral("backup %1 taken%2").arg(QFileInfo(file).fileName(), packed ? QStringLiteral(" (packed)") : QString()));
  }
  const size_t picked = c.c % backups_.size();
  // The other operator works on until the restore replaces the file under them; a backup they take
  // meanwhile may grow the list or take the picked file again: the backup is read after it.
  beforeSave();
  const Backup b = backups_[picked];
  // One packed backup in three had its data file renamed in the archive (by a zip tool, on the
  // way): the archive's only file is the data file all the same.
  if (c.d % 3 == 0 && !renameInArchive(b.file, QStringLiteral("fw-%1.mdb").arg(c.d % 7)))
    return nothing(QStringLiteral("could not rename in ") + b.file);
  // Now and then the plain backup comes from an installation whose pages have another size.
  if (c.d % 4 == 1) rewritePageSize(b.file, c.d / 4);
  // A backup this program took, whole, always restores.
  ProgressSeen seen;
  if (!backup::restoreDatabase(conn(), b.file, &error, watchProgress(&seen))) {
    otherViolations_.push_back({QStringLiteral("a backup the backup window took restores"), b.file,
                                QStringLiteral("restored"), error});
    return refused(error);
  }
  checkProgress(QStringLiteral("a restore"), b.file, seen);
  const Snapshot now = Snapshot::read(conn());
  if (now.digest != b.snapshot.digest)
    otherViolations_.push_back({QStringLiteral("a restore gives back the file as its backup took it"), b.file,
                                QStringLiteral("the file at the backup"), QStringLiteral("another file")});
  // The documents, their history and the other income and expenses are the backup's again: the
  // checks after the restore read on from them.
  last_ = b.snapshot;
  history_ = b.history;
  otherBook_ = b.otherBook;
  clients_ = b.clients;
  planted_.reset();
  plantedLeft_.reset();
  return done(QStringLiteral("backup %1 restored").arg(QFileInfo(b.file).fileName()));
}

}  // namespace sim
