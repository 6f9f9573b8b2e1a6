/*
 * Finds and ends processes through a ProcessTable and derives a short computer name. The system's
 * table keeps no state and reads /proc afresh on each call, so a pid found a moment ago may
 * already be gone. TerminateProcessByName joins the parts: it looks the name up, kills the pid,
 * then polls IsRunning until the process has ended or the time is up.
 */
#include "cs_library/csSystemBase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace {

// A file that cannot be opened, as when the process has just ended, gives an empty array, which
// procState turns into 0.
QByteArray readProcFile(qint64 pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

// The state letter of /proc/<pid>/stat; the command name before it may hold blanks and ")".
char procState(qint64 pid) {
  const QByteArray stat = readProcFile(pid, "stat");
  // In "12 (a) b) S 1" the last ")" closes the command name, and the state letter S stands two
  // places after it.
  const int close = stat.lastIndexOf(')');
  return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

class ProcTable final : public ProcessTable {
 public:
  QList<ProcessInfo> Processes() const override {
    QList<ProcessInfo> list;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
      bool number = false;
      const qint64 pid = entry.toLongLong(&number);
      if (!number || pid == self || !IsRunning(pid)) continue;
      // The program file; a replaced file reads "<path> (deleted)". Another user's process hides
      // it, so the first word of its command line stands in.
      QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
      if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
      if (exe.isEmpty()) exe = QString::fromLocal8Bit(readProcFile(pid, "cmdline").split('\0').value(0));
      if (exe.isEmpty()) continue;  // a kernel thread
      list.append({pid, exe});
    }
    return list;
  }
  bool RequestClose(qint64 pid) override { return ::kill(pid_t(pid), SIGTERM) == 0; }
  bool Terminate(qint64 pid) override { return ::kill(pid_t(pid), SIGKILL) == 0; }
  bool IsRunning(qint64 pid) const override {
    const char state = procState(pid);
    // Z is a zombie, X a dead process, and 0 means that no state could be read.
    return state != 0 && state != 'Z' && state != 'X';
  }
};

}  // namespace

ProcessTable& SystemProcessTable() {
  static ProcTable table;
  return table;
}

bool ProcessNameMatches(const ProcessInfo& process, const QString& name, bool pathToo) {
  // Without this an empty name would equal the empty file name of a path that ends in a slash.
  if (name.isEmpty()) return false;
  if (QFileInfo(process.exePath).fileName().compare(name, Qt::CaseInsensitive) == 0) return true;
  return pathToo && process.exePath.compare(name, Qt::CaseInsensitive) == 0;
}

QString TclassSystemBase::GetComputerNameStr() {
  // "frontdesk-station-2.lan" loses its domain and is cut to "FRONTDESK-STATI".
  const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).trimmed();
  return host.left(15).toUpper();
}

ProcessTable& TclassSystemBase::Processes() { return processes_ ? *processes_ : SystemProcessTable(); }

bool TclassSystemBase::FindProcessByName(const QString& name, qint64* pid) {
  for (const ProcessInfo& p : Processes().Processes()) {
    if (ProcessNameMatches(p, name, false)) {
      if (pid) *pid = p.pid;
      return true;
    }
  }
  return false;
}

bool TclassSystemBase::TerminateProcessByName(const QString& name, int waitMs) {
  qint64 pid = 0;
  if (!FindProcessByName(name, &pid)) return false;
  ProcessTable& table = Processes();
  table.Terminate(pid);
  // A waitMs of 0 has expired at once, so the loop does not wait; -1 never expires.
  const QDeadlineTimer deadline(waitMs);
  while (table.IsRunning(pid) && !deadline.hasExpired()) {
    // Pending events run between the pauses of 20 ms, so other code of the program may run before
    // this method returns.
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  QCoreApplication::processEvents();
  return !table.IsRunning(pid);
}
