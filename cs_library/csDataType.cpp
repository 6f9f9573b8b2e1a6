#include "cs_library/csDataType.h"

#include <QFile>

#include "platform/core/clock.h"
#include "platform/core/paths.h"

namespace {

// Appends the failed statement to the day's log, "c:\yyyy-mm-ddLog.Txt" beside the program.
// A log that cannot be written is skipped: the statement's own error matters more.
void appendDayLog(const QString& sql) {
  const QString name =
      paths::mapWindowsPath(QStringLiteral("c:\\") + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral("Log.Txt"));
  QFile log(name);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  log.write((sql + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace

void TclassDataType::OpenSQL(const QString& sql, db::Query& query) {
  query.close();
  query.setSql(sql);
  try {
    query.open();
  } catch (const db::Error&) {
    query.close();
    try {
      appendDayLog(sql);
    } catch (...) {
    }
    throw;
  }
}

bool TclassDataType::HasRows(const QString& sql, db::Query& query) {
  OpenSQL(sql, query);
  return query.recordCount() > 0;
}

bool TclassDataType::ExecuteSQL(const QString& sql, db::Query& query) {
  query.close();
  query.setSql(sql);
  try {
    query.execute();
    return true;
  } catch (...) {
    return false;
  }
}
