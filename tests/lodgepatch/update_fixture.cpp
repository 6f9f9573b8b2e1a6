#include "update_fixture.h"

#include <QFile>

namespace updatetest {

QList<ProcessInfo> FakeProcesses::Processes() const {
  QList<ProcessInfo> list;
  for (const Proc& p : procs)
    if (p.running) list.append({p.pid, p.exe});
  return list;
}

bool FakeProcesses::RequestClose(qint64 pid) {
  closeRequests.append(pid);
  for (Proc& p : procs)
    if (p.pid == pid && p.closes) p.running = false;
  return true;
}

bool FakeProcesses::Terminate(qint64 pid) {
  terminations.append(pid);
  for (Proc& p : procs) {
    if (p.pid != pid) continue;
    if (p.killable) p.running = false;
    return p.killable;
  }
  return false;
}

bool FakeProcesses::IsRunning(qint64 pid) const {
  for (const Proc& p : procs)
    if (p.pid == pid) return p.running;
  return false;
}

QByteArray programBytes(const QByteArray& payload) {
  QFile self(QStringLiteral("/proc/self/exe"));
  if (!self.open(QIODevice::ReadOnly)) return {};
  return self.read(64) + payload;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

}  // namespace updatetest
