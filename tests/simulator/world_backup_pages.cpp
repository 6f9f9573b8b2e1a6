// A backup's and a restore's progress, and a backup another installation took with pages of
// another size, which a restore rewrites with the live file's page size.
#include <sqlite3.h>

#include <QFile>

#include "simulator/world.h"

namespace sim {

std::function<void(int, int)> World::watchProgress(ProgressSeen* seen) {
  return [seen](int done, int total) { seen->push_back({done, total}); };
}

void World::checkProgress(const QString& what, const QString& file, const ProgressSeen& seen) {
  // The pages done run up from 0 to all the pages, never past them nor back, and end with all.
  QStringList steps;
  bool sound = !seen.empty() && seen.back().first == seen.back().second;
  int before = 0;
  for (const auto& [done, total] : seen) {
    steps << QStringLiteral("%1/%2").arg(done).arg(total);
    if (done < before || done < 0 || done > total) sound = false;
    before = done;
  }
  if (!sound)
    otherViolations_.push_back({what + QStringLiteral(" shows its progress from 0 up to all its pages"), file,
                                QStringLiteral("done rising to total"), steps.join(QLatin1Char(' '))});
}

bool World::rewritePageSize(const QString& file, int choice) {
  // Only a plain backup: a packed one would be unpacked and packed again as the same file.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.read(4) == QByteArray("PK\x03\x04", 4)) return false;
  f.close();
  sqlite3* h = nullptr;
  bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  const QByteArray sql = "PRAGMA journal_mode=DELETE; PRAGMA page_size=" + QByteArray::number(choice % 2 ? 1024 : 8192) +
                         "; VACUUM; PRAGMA journal_mode=WAL";
  ok = ok && sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

}  // namespace sim
