// Readings at the meters' limit in the batch reading's list: one house's previous reading of a
// drawn meter typed as exactly 10^9, the largest a meter shows, over its current one (a number the
// run takes, so the row is refused as read below its previous); another house's current reading
// typed as 10^9 + 1, which the run refuses as out of range.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

const char* const kPreviousColumns[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
const char* const kCurrentColumns[4] = {"rs", "ls", "df", "mq"};
constexpr double kLimit = 1e9;

}  // namespace

World::LimitReadings World::typeReadingsAtLimit(const Command& c, bool firstRowFree) {
  db::Connection& cn = conn();
  const int meter = (c.c >> 10) % 4;
  LimitReadings typed;
  typed.atLimit = cn.scalar(QStringLiteral("select top 1 fw_code from plcb order by fw_code desc")).toString();
  if (typed.atLimit.isEmpty()) return {};
  cn.executeNative(QStringLiteral("UPDATE plcb SET %1=?1 WHERE fw_code=?2").arg(QLatin1String(kPreviousColumns[meter])),
                   {kLimit, typed.atLimit});
  const QString first = cn.scalar(QStringLiteral("select top 1 fw_code from plcb order by fw_code")).toString();
  if (firstRowFree && first != typed.atLimit) {
    typed.beyond = first;
    cn.executeNative(QStringLiteral("UPDATE plcb SET %1=?1 WHERE fw_code=?2").arg(QLatin1String(kCurrentColumns[meter])),
                     {kLimit + 1, typed.beyond});
  }
  typed.atLimit = typed.atLimit.trimmed();
  typed.beyond = typed.beyond.trimmed();
  return typed;
}

void World::checkReadingsAtLimit(const LimitReadings& typed, const QStringList& errors) {
  // Another operator's batch meanwhile lists the houses afresh.
  if (typed.atLimit.isEmpty() || !otherWhat_.isEmpty()) return;
  auto lineOf = [&](const QString& house) {
    for (const QString& line : errors)
      if (line.contains(house + QStringLiteral("的"))) return line;
    return QString();
  };
  const QString limitLine = lineOf(typed.atLimit);
  if (!limitLine.contains(QStringLiteral("现刻度小于前刻度")))
    listViolation(QStringLiteral("the batch reading takes a reading of 10^9, the largest a meter shows, as a number"),
                  typed.atLimit, QStringLiteral("refused as below its previous reading"), limitLine);
  if (typed.beyond.isEmpty()) return;
  const QString beyondLine = lineOf(typed.beyond);
  if (!beyondLine.contains(QStringLiteral("超出范围")))
    listViolation(QStringLiteral("the batch reading refuses a reading past 10^9 as out of range"), typed.beyond,
                  QStringLiteral("refused: 超出范围"), beyondLine);
}

}  // namespace sim
