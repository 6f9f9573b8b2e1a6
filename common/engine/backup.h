#pragma once
#include <QString>
#include <functional>

#include "platform/db/db.h"

struct sqlite3;

// Backups of the data file and restores from them.
//
// A backup is a consistent copy of the live database taken with SQLite's online backup API (a
// plain file copy of a database in WAL mode can be torn), written as ".jbk": either the database
// file itself or, packed, a zip archive that holds it as "fw.mdb". A restore reads either kind,
// checks that it holds a database of this program and only then copies it into the live
// database in one transaction; on any failure the live database keeps its content.
namespace backup {

// Pages copied so far and pages in all; called from the thread doing the work.
using Progress = std::function<void(int done, int total)>;

// The file a backup is written to: the chosen name with the extension "jbk" (replacing the
// chosen extension, or added when there is none).
QString backupFileName(const QString& chosen);

// Copies the database of the open handle to target. The copy is written beside target under a
// temporary name and put in place only when it is complete and checked, so a failure leaves an
// existing target as it was. packed: a zip archive, deflated at level (1 to 9; 0 the default).
// False with *error on failure.
bool backupDatabase(sqlite3* live, const QString& target, bool packed, int level, QString* error,
                    const Progress& progress = {});
inline bool backupDatabase(db::Connection& live, const QString& target, bool packed, int level,
                           QString* error, const Progress& progress = {}) {
  return backupDatabase(live.handle(), target, packed, level, error, progress);
}

// Checks that a file is a sound database of this program: it opens, passes SQLite's quick
// check, carries a schema version from 1 up to this program's and holds every table of it.
bool verifyDatabaseFile(const QString& file, QString* error);

// Restores a backup (plain or packed) into the database of the open handle; with no handle, into
// the installation's data file "fw.mdb" (a data file that cannot be used is renamed to
// "fw.mdb.damaged-<date>-<time>" and the backup takes its place). The backup is first copied
// into a temporary file of the installation folder and verified; the source file is never
// changed. A backup of another page size is rewritten with the live one. False with *error
// naming what failed; the live database is then unchanged.
bool restoreDatabase(sqlite3* live, const QString& source, QString* error,
                     const Progress& progress = {});
inline bool restoreDatabase(db::Connection& live, const QString& source, QString* error,
                            const Progress& progress = {}) {
  return restoreDatabase(live.handle(), source, error, progress);
}

// Removes the work files that restores killed part-way left in the installation folder.
void removeStaleWork();

}  // namespace backup
