#include "platform/db/change_mark.h"

#include <sqlite3.h>

#include "platform/db/db.h"

namespace db {

ChangeMark CurrentChangeMark(Connection& connection) {
  ChangeMark m;
  // data_version moves whenever another connection commits to the file; this connection's own
  // writes (rolled back ones included) count in its total of changed rows.
  m.others = connection.dataVersion();
  m.own = sqlite3_total_changes64(connection.handle());
  return m;
}

ChangeMark CommittedFileMark(Connection& connection) {
  ChangeMark m;
  m.others = connection.dataVersion();
  // An in-memory database has no log to count commits by: every changed row counts.
  const qlonglong commits = connection.fileCommits();
  m.own = commits >= 0 ? commits : sqlite3_total_changes64(connection.handle());
  return m;
}

}  // namespace db
