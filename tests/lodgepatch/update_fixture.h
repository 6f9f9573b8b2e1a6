#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include "cs_library/csSystemBase.h"

namespace updatetest {

// A process list of our own: each process may close when asked, or only when terminated, or not
// at all; every request is recorded.
class FakeProcesses final : public ProcessTable {
 public:
  struct Proc {
    qint64 pid = 0;
    QString exe;
    bool closes = true;    // ends when asked to close
    bool killable = true;  // ends when terminated
    bool running = true;
  };

  void add(qint64 pid, const QString& exe, bool closes = true, bool killable = true) {
    procs.append({pid, exe, closes, killable, true});
  }
  QList<ProcessInfo> Processes() const override;
  bool RequestClose(qint64 pid) override;
  bool Terminate(qint64 pid) override;
  bool IsRunning(qint64 pid) const override;

  QList<Proc> procs;
  QList<qint64> closeRequests;
  QList<qint64> terminations;
};

// A program file of this machine: the ELF header of the running test, then the payload.
QByteArray programBytes(const QByteArray& payload);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);

}  // namespace updatetest
