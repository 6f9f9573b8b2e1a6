#pragma once
#include <QString>
#include <QThread>

#include "common/engine/backup.h"

struct sqlite3;

// The worker that backs up or restores the data file on its own thread, so the window that
// waits for it stays responsive. It serves one backup or restore; start() runs it.
class WaitPas : public QThread {
  Q_OBJECT

 public:
  enum Mode { Backup = 1, Restore = 2 };

  // connection: the program's open database (not owned); fileName: the file chosen in the
  // dialog; packed: 1 for a zip archive (backups only; a restore recognises an archive by its
  // content); level: the archive's compression level.
  WaitPas(sqlite3* connection, const QString& fileName, int mode, int packed, int level,
          QObject* parent = nullptr);
  WaitPas(db::Connection& connection, const QString& fileName, int mode, int packed, int level,
          QObject* parent = nullptr)
      : WaitPas(connection.handle(), fileName, mode, packed, level, parent) {}

  // False until the work has ended well.
  bool succeeded() const { return succeeded_; }
  // What failed, when the work did not succeed.
  QString errorText() const { return error_; }

 Q_SIGNALS:
  // Pages copied so far and pages in all.
  void progress(int done, int total);

 protected:
  void run() override;

 private:
  sqlite3* connection_;
  QString fileName_;
  int mode_;
  int packed_;
  int level_;
  bool succeeded_ = false;
  QString error_;
};
