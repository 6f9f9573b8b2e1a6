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

// Waits until no process of that name is left; true when none is.
bool waitUntilGone(const QString& name, ProcessTable& table, int ms, int pollMs,
                   const std::function<void()>& idle) {
  const QDeadlineTimer deadline(ms);
  while (anyRunning(name, table)) {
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
  bool any = false;
  for (const ProcessInfo& p : table.Processes()) {
    if (ProcessNameMatches(p, name, true)) {
      table.RequestClose(p.pid);
      any = true;
    }
  }
  if (!any) return true;
  if (waitUntilGone(name, table, times.closeMs, times.pollMs, idle)) return true;
  KillProcessByName(name, table);
  return waitUntilGone(name, table, times.killMs, times.pollMs, idle);
}

}  // namespace lodgepatch
