#pragma once
#include <QList>
#include <QString>

// One running process: its id and the full path of its program file.
struct ProcessInfo {
  qint64 pid = 0;
  QString exePath;
};

// The running processes and what can be done to them. The system's table reads /proc; tests put
// a table of their own in its place.
class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  // Every live process but this one.
  virtual QList<ProcessInfo> Processes() const = 0;
  // Asks the process to close its windows and end as a user would (SIGTERM).
  virtual bool RequestClose(qint64 pid) = 0;
  // Ends the process at once (SIGKILL).
  virtual bool Terminate(qint64 pid) = 0;
  // False once the process has ended (also while it waits to be reaped).
  virtual bool IsRunning(qint64 pid) const = 0;
};

// The processes of this machine.
ProcessTable& SystemProcessTable();

// True when the program file name of the process (without its folder), or with pathToo also its
// full path, equals the name; letters compared without regard to case.
bool ProcessNameMatches(const ProcessInfo& process, const QString& name, bool pathToo);

class TclassSystemBase {
 public:
  // The computer's name as a NetBIOS-style name: the host name without its domain, in capitals,
  // at most 15 characters; the empty text when the system gives none.
  QString GetComputerNameStr();

  // The first process whose program file name equals the name; its id in *pid.
  bool FindProcessByName(const QString& name, qint64* pid);
  // Ends the first process of that name, waits up to waitMs for it to be gone and lets pending
  // events run; true when such a process was found and has ended.
  bool TerminateProcessByName(const QString& name, int waitMs = 5000);

  // The table the process operations work on: the system's unless one is set (nullptr restores it).
  ProcessTable& Processes();
  void SetProcessTable(ProcessTable* table) { processes_ = table; }

 private:
  ProcessTable* processes_ = nullptr;
};
