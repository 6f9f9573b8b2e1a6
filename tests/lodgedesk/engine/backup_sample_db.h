/*
 * Builds real database files for tests that need content they can recognise, and reads them back
 * with plain SQL. create opens a file, lays down the schema, stamps a version and adds the marker
 * and filler; marker and head then tell which file one has, by its note or its first bytes.
 * Handles are owned by Db and close when it goes out of scope.
 */
#pragma once
// Small data files of the program's schema with a marker row and filler pages, handled with
// the raw SQLite API.
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>

#include "platform/db/schema.h"

namespace backuptest {

struct Closer {
  void operator()(sqlite3* h) const { sqlite3_close_v2(h); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

inline void run(sqlite3* h, const QString& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
    // The message is copied before it is freed, because SQLite allocated it and the exception
    // needs the text.
    const QString m = QString::fromUtf8(msg);
    sqlite3_free(msg);
    throw std::runtime_error(m.toStdString());
  }
}

inline QString text(sqlite3* h, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  // A failed statement comes back as text instead of an exception, so a comparison shows the
  // reason. No row gives an empty string.
  if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    return QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(h)));
  QString out;
  if (sqlite3_step(st) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  // The column text belongs to the statement, so it is finalized only after the copy into out.
  sqlite3_finalize(st);
  return out;
}

inline Db open(const QString& file) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &h,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  sqlite3_busy_timeout(h, 5000);
  run(h, QStringLiteral("PRAGMA journal_mode=WAL"));
  return Db(h);
}

// A data file of this program in WAL mode holding one marker row and some filler pages.
inline Db create(const QString& file, const QString& marker, int fillerRows = 50,
                 int version = 1) {
  Db db = open(file);
  QString error;
  if (!db::createSchema(db.get(), &error)) throw std::runtime_error(error.toStdString());
  run(db.get(), QStringLiteral("PRAGMA user_version=%1").arg(version));
  run(db.get(), "ALTER TABLE cs ADD COLUMN note TEXT; CREATE TABLE filler(id INTEGER PRIMARY KEY, payload BLOB);");
  // An UPDATE touches only rows that exist, so the marker depends on createSchema having put a row
  // in cs.
  run(db.get(), QStringLiteral("UPDATE cs SET note='%1'").arg(marker));
  // Counts from 1 to fillerRows, each row holding 1000 zero bytes: the default 50 adds about 50
  // kB. The starting row is always there, so 0 still inserts one.
  run(db.get(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                               "WHERE i<%1) INSERT INTO filler SELECT i, zeroblob(1000) FROM n")
                    .arg(fillerRows));
  return db;
}

inline QString marker(sqlite3* h) { return text(h, QStringLiteral("SELECT note FROM cs")); }

inline QByteArray head(const QString& file, int n) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

}  // namespace backuptest
