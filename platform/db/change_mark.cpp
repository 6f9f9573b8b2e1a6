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
  // The main file's pager counts every transaction committed to it, this connection's included;
  // the temporary tables have a pager of their own.
  unsigned int version = 0;
  if (sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK)
    m.own = version;
  return m;
}

}  // namespace db
