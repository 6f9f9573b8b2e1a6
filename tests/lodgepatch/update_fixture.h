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

// The processes this test started, as the system shows them: stopping a program by name never
// reaches another program of that name on the machine.
class OwnProcesses final : public ProcessTable {
 public:
  void adopt(qint64 pid) { pids_.append(pid); }
  QList<ProcessInfo> Processes() const override;
  bool RequestClose(qint64 pid) override;
  bool Terminate(qint64 pid) override;
  bool IsRunning(qint64 pid) const override;

 private:
  QList<qint64> pids_;
};

// A program of this machine that answers "--version" as lodgedesk does (the environment variable
// FAKE_LODGEDESK makes it misbehave: "hang", "fail", "other"), then the payload.
QByteArray programBytes(const QByteArray& payload);
// The file of a shared library this test has loaded (libm).
QString sharedLibraryPath();
// Runs a program with "--version" and gives its first output line, empty when it failed.
QString versionOf(const QString& program);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);

}  // namespace updatetest
