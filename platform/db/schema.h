#pragma once
#include <QString>

struct sqlite3;

// The whole schema of the data file, created when a new data file is made.
//
// Declared types tell the layer how to present a column: yes/no columns are
// "BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0" (or 1), date columns "DATETIME",
// text "TEXT COLLATE NOCASE", whole numbers "INTEGER", amounts and other numbers "REAL".
namespace db {

// The version this program writes and understands.
int schemaVersion();

// Creates every table of a new data file and records the schema version; also writes the one
// settings row of cs and the administrator. False with *error on failure.
bool createSchema(sqlite3* handle, QString* error);

}  // namespace db
