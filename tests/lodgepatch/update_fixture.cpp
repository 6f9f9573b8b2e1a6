/*
 * Supplies the updater tests with process tables and with program files to swap. The fake table
 * keeps its entries for good: ending a process clears its running flag, which drops it from the
 * next listing, while the request logs go on growing. The other table passes calls to the real
 * system, but just for pids the test has adopted. The file helpers report failure through their
 * result, except the writer, which stays silent.
 */
#include "update_fixture.h"

#include <QFile>
#include <QProcess>

namespace updatetest {

QList<ProcessInfo> FakeProcesses::Processes() const {
  QList<ProcessInfo> list;
  for (const Proc& p : procs)
    if (p.running) list.append({p.pid, p.exe});
  return list;
}

// Returns true even for an unknown pid or a process that ignores the request, so a caller learns
// the effect from IsRunning.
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

QList<ProcessInfo> OwnProcesses::Processes() const {
  QList<ProcessInfo> list;
  for (const ProcessInfo& p : SystemProcessTable().Processes())
    if (pids_.contains(p.pid)) list.append(p);
  return list;
}

bool OwnProcesses::RequestClose(qint64 pid) { return pids_.contains(pid) && SystemProcessTable().RequestClose(pid); }

bool OwnProcesses::Terminate(qint64 pid) { return pids_.contains(pid) && SystemProcessTable().Terminate(pid); }

bool OwnProcesses::IsRunning(qint64 pid) const { return pids_.contains(pid) && SystemProcessTable().IsRunning(pid); }

// Bytes after the program's image do not stop it from running, so different payloads give files
// that differ but behave alike.
QByteArray programBytes(const QByteArray& payload) {
  QFile program(QStringLiteral(FAKE_LODGEDESK));
  if (!program.open(QIODevice::ReadOnly)) return {};
  return program.readAll() + payload;
}

QString sharedLibraryPath() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return {};
  // A mapped line ends with the file's path, so everything from the first slash on is the path.
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const int at = line.indexOf('/');
    if (at >= 0 && line.contains("/libm.so")) return QString::fromLocal8Bit(line.mid(at));
  }
  return {};
}

QString versionOf(const QString& program) {
  QProcess p;
  p.start(program, {QStringLiteral("--version")});
  if (!p.waitForFinished(5000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  // The marker keeps an unreadable file distinct from an empty one in comparisons.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

}  // namespace updatetest
