/*
 * Runs one backup or restore on the worker thread, passing page progress on as a signal and
 * keeping the outcome for succeeded() and errorText().
 */
#include "common/engine/backup_worker.h"

WaitPas::WaitPas(sqlite3* connection, const QString& fileName, int mode, int packed, int level,
                 QObject* parent)
    : QThread(parent),
      connection_(connection),
      fileName_(fileName),
      mode_(mode),
      packed_(packed),
      level_(level) {}

void WaitPas::run() {
  succeeded_ = false;
  error_.clear();
  // Emitted on the worker thread, so default connections to window objects are queued.
  const backup::Progress report = [this](int done, int total) { Q_EMIT progress(done, total); };
  switch (mode_) {
    case Backup:
      succeeded_ = backup::backupDatabase(connection_, fileName_, packed_ == 1, level_, &error_, report);
      break;
    case Restore:
      succeeded_ = backup::restoreDatabase(connection_, fileName_, &error_, report);
      break;
    // An unknown mode ends as failed with an empty error text.
    default:
      break;
  }
}
