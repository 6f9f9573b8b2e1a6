#pragma once
// The data module of a benchmark over a new data file in a temporary folder.
#include <QElapsedTimer>
#include <QString>
#include <array>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"

// Makes the data file in dir, fills it through generate(sqlite3*) and attaches it to dm; returns
// the milliseconds the filling took. Ends the program with the reason when the file cannot be made.
template <class Generate>
qint64 AttachGeneratedFile(TDM& dm, const QTemporaryDir& dir, Generate generate) {
  QString error;
  auto connection = db::Connection::openOrCreate(dir.filePath(QStringLiteral("fw.mdb")), &error);
  if (!connection) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(1);
  }
  QElapsedTimer t;
  t.start();
  generate(connection->handle());
  const qint64 ms = t.elapsed();
  dm.AttachConnection(std::move(connection));
  return ms;
}

// The four meters of the generated houses, in the order of their reading columns.
inline std::array<QString, 4> BenchMeterNames() {
  return {QStringLiteral("热水"), QStringLiteral("冷水"), QStringLiteral("电表"), QStringLiteral("燃气")};
}
