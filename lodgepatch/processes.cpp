#include "lodgepatch/processes.h"

#include <QDeadlineTimer>
#include <QThread>

#include "cs_library/csSystemBase.h"

namespace lodgepatch {

namespace {

bool anyRunning(const QString& name, ProcessTable& table) {
  for (const ProcessInfo& p : table.Processes())
    if (ProcessNameMatches(p, name, true)) return true;
  return false;
}

bool anyAlive(const QList<qint64>& pids, ProcessTable& table) {
  for (qint64 pid : pids)
    if (table.IsRunning(pid)) return true;
  return false;
}

// Waits until no process of that name is left and each one asked to stop has exited; true when so.
// A process on its way out no longer shows its program file, so the name alone would let it pass.
bool waitUntilGone(const QString& name, const QList<qint64>& pids, ProcessTable& table, int ms,
                   int pollMs, const std::function<void()>& idle) {
  const QDeadlineTimer deadline(ms);
  while (anyRunning(name, table) || anyAlive(pids, table)) {
    if (deadline.hasExpired()) return false;
    if (idle) idle();
    QThread::msleep(pollMs);
  }
  return true;
}

}  // namespace

bool KillProcessByName(const QString& name, ProcessTable& table) {
  bool result = false;
  for (const ProcessInfo& p : table.Processes())
    if (ProcessNameMatches(p, name, true)) result = table.Terminate(p.pid);
  return result;
}

bool StopProgram(const QString& name, TclassSystemBase& system, const StopTimes& times,
                 const std::function<void()>& idle) {
  ProcessTable& table = system.Processes();
  QList<qint64> asked;
  for (const ProcessInfo& p : table.Processes()) {
    if (ProcessNameMatches(p, name, true)) {
      table.RequestClose(p.pid);
      asked.append(p.pid);
    }
  }
  if (asked.isEmpty()) return true;
  if (waitUntilGone(name, asked, table, times.closeMs, times.pollMs, idle)) return true;
  KillProcessByName(name, table);
  return waitUntilGone(name, asked, table, times.killMs, times.pollMs, idle);
}

}  // namespace lodgepatch
