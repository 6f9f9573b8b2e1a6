#include "platform/db/schema.h"

#include <sqlite3.h>

namespace db {

int schemaVersion() { return 1; }

// The tables are written by the schema work; until then a new file only records its version.
bool createSchema(sqlite3* handle, QString* error) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(handle, "PRAGMA user_version = 1", nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    if (error) *error = QString::fromUtf8(msg ? msg : "schema");
    sqlite3_free(msg);
    return false;
  }
  return true;
}

}  // namespace db
