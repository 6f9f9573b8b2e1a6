// The months the reading windows name: the month the reading window proposes, and the month a
// reading refused as too early points the clerk to. Each is the first month whose reading day (the
// stay's settlement day in it, its last day for 0 or a day past its end) is not before the first
// day the stay can be read: its start, and the day after its last reading.
#include <QRegularExpression>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QDate readingDayOf(const QDate& month, int settleDay) {
  const int last = month.daysInMonth();
  return QDate(month.year(), month.month(), settleDay <= 0 || settleDay > last ? last : settleDay);
}

// The first day of the first month, from the earliest day's own, read on or after that day.
QDate firstMonthFrom(const QDate& earliest, int settleDay) {
  const QDate month(earliest.year(), earliest.month(), 1);
  return readingDayOf(month, settleDay) >= earliest ? month : month.addMonths(1);
}

QString monthText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); }

}  // namespace

void World::checkEarlyReadingMonth(const Outcome& o, std::vector<Violation>* v) {
  if (o.status != Outcome::Status::Refused) return;
  static const QRegularExpression early(QStringLiteral(
      "抄表日期(\\d{4}-\\d{2}-\\d{2})早于(入住开始日期|上次抄表日期)(\\d{4}-\\d{2}-\\d{2})，请选择(\\d{4}-\\d{2})或以后的抄表月份"));
  for (auto it = early.globalMatch(o.what); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QDate read = QDate::fromString(m.captured(1), Qt::ISODate), bound = QDate::fromString(m.captured(3), Qt::ISODate);
    if (!read.isValid() || !bound.isValid()) continue;
    // A month after the last reading is read on a later day; one from the start may be read on it.
    const QDate earliest = m.captured(2) == QStringLiteral("上次抄表日期") ? bound.addDays(1) : bound;
    // The refused reading day tells the settlement day, up to the days a short month cuts off:
    // every settlement day that reads on that day is taken as the stay's.
    QList<int> settleDays{read.day()};
    if (read.day() == read.daysInMonth()) {
      settleDays = {0};
      for (int d = read.day(); d <= 31; ++d) settleDays << d;
    }
    QStringList expected;
    for (int s : settleDays) expected << monthText(firstMonthFrom(earliest, s));
    if (!expected.contains(m.captured(4)))
      v->push_back({QStringLiteral("a reading refused as early names the first month read after its bound"),
                    m.captured(2) + m.captured(3), expected.join(QLatin1Char('/')), m.captured(4)});
  }
}

QDate World::currentStayStart(qlonglong house) {
  return conn().scalar(QStringLiteral("select startdate from client_into where istrue=true and fw_id=%1").arg(house)).toDate();
}

void World::checkStartMonthRefusal(qlonglong house, const QString& month, bool posted, const QString& message) {
  // A single reading of a month before its stay's start month is refused as such, and only then;
  // the stay as stored at the save, after any other operator's command.
  const QDate start = currentStayStart(house);
  if (!start.isValid()) return;
  const bool before = month < start.toString(QStringLiteral("yyyyMM"));
  const bool refusedAsBefore = !posted && message.contains(QStringLiteral("抄表月份不能小于入住开始月份"));
  if (before && !posted && !refusedAsBefore && !message.contains(QStringLiteral("早于入住开始日期"))) return;
  if (before != refusedAsBefore)
    listViolation(QStringLiteral("a reading of a month before its stay's start month is refused as such, and only that"),
                  QStringLiteral("house %1 %2, start %3").arg(house).arg(month, start.toString(Qt::ISODate)),
                  before ? QStringLiteral("refused as before the start month") : QStringLiteral("not refused as such"),
                  posted ? QStringLiteral("read") : message);
}

void World::checkProposedReadingMonth(qlonglong house, const QString& proposed, const QString& month) {
  db::Query stay(&conn());
  stay.open(QStringLiteral("select startdate,jfdate from client_into where istrue=true and fw_id=%1").arg(house));
  if (stay.isEmpty() || !stay.asDate("startdate").isValid()) return;
  const int settleDay = static_cast<int>(stay.asInt("jfdate"));
  // No month shown: the stay's start and its last reading alone decide.
  QDate first = QDate::fromString(proposed + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  if (!first.isValid() && !proposed.isEmpty()) return;
  first = first.isValid() ? std::max(first, firstMonthFrom(stay.asDate("startdate"), settleDay))
                          : firstMonthFrom(stay.asDate("startdate"), settleDay);
  // The house's last reading: no month is read twice.
  db::Query last(&conn());
  last.open(QStringLiteral("select cbdatetime from cb where istrue=true and fw_id=%1 order by cbdatetime desc").arg(house));
  if (!last.isEmpty() && last.asDate("cbdatetime").isValid())
    first = std::max(first, firstMonthFrom(last.asDate("cbdatetime").addDays(1), settleDay));
  const QString expected = first.toString(QStringLiteral("yyyyMM"));
  if (month != expected)
    otherViolations_.push_back({QStringLiteral("the reading window proposes the first month the stay can be read from the one shown"),
                                QStringLiteral("house %1").arg(house), expected, month});
}

void World::checkBelowRefusal(const db::Query& row, const QString& refusal) {
  // Refused as below the last reading: some meter read below its previous reading, or a replaced
  // one whose typed usage is below 0.
  if (!refusal.contains(QStringLiteral("本月刻度不能小于上月或初始刻度"))) return;
  static const char* const now[4] = {"rs", "ls", "df", "mq"};
  static const char* const previous[4] = {"uprs", "upls", "upydl", "upmqyl"};
  static const char* const replaced[4] = {"isrs", "isls", "isdb", "ismq"};
  static const char* const usage[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
  QStringList typed;
  for (int m = 0; m < 4; ++m) {
    const bool below = row.asBool(replaced[m]) ? row.asFloat(usage[m]) < 0 : row.asFloat(now[m]) < row.asFloat(previous[m]);
    if (below) return;
    typed << QStringLiteral("%1 %2/%3").arg(QLatin1String(now[m])).arg(row.asFloat(previous[m])).arg(
                 row.asBool(replaced[m]) ? row.asFloat(usage[m]) : row.asFloat(now[m]));
  }
  otherViolations_.push_back({QStringLiteral("a reading is refused as below the last one only when a meter is below it"),
                              QStringLiteral("house %1").arg(row.asString("fw_code")), typed.join(QStringLiteral(", ")), refusal});
}

void World::checkPostedNotBelow(qlonglong bill) {
  // The other way round: a posted reading stores no meter below its previous reading, nor a
  // replaced one with a usage below 0.
  db::Query q(&conn());
  q.open(QStringLiteral("select fw_code,rs,ls,df,mq,uprs,upls,upydl,upmqyl,isrs,isls,isdb,ismq,rsyl,lsyl,ydl,mqyl from cb "
                        "where id=%1").arg(bill));
  if (q.isEmpty()) return;
  static const char* const now[4] = {"rs", "ls", "df", "mq"};
  static const char* const previous[4] = {"uprs", "upls", "upydl", "upmqyl"};
  static const char* const replaced[4] = {"isrs", "isls", "isdb", "ismq"};
  static const char* const usage[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
  for (int m = 0; m < 4; ++m) {
    const bool below = q.asBool(replaced[m]) ? q.asFloat(usage[m]) < 0 : q.asFloat(now[m]) < q.asFloat(previous[m]);
    if (below)
      otherViolations_.push_back({QStringLiteral("a posted reading holds no meter below its previous reading"),
                                  QStringLiteral("cb %1 house %2 %3").arg(bill).arg(q.asString("fw_code"), QLatin1String(now[m])),
                                  QStringLiteral(">= %1").arg(q.asFloat(previous[m])),
                                  QString::number(q.asBool(replaced[m]) ? q.asFloat(usage[m]) : q.asFloat(now[m]))});
  }
}

void World::checkReadingShares(qlonglong billId) {
  // The single reading's bill stores both shared meters' shares as 0 (not left empty): the
  // allocation adds them later.
  db::Query bill(&conn());
  bill.open(QStringLiteral("select ft_sf,ft_df from cb where id=%1").arg(billId));
  if (bill.isEmpty()) return;
  for (const char* share : {"ft_sf", "ft_df"})
    if (bill.isNull(QLatin1String(share)) || bill.asFloat(QLatin1String(share)) != 0)
      otherViolations_.push_back({QStringLiteral("a single reading stores its bill's shared meter shares as 0"),
                                  QStringLiteral("cb %1 %2").arg(billId).arg(QLatin1String(share)), QStringLiteral("0"),
                                  bill.isNull(QLatin1String(share)) ? QStringLiteral("NULL") : bill.asString(QLatin1String(share))});
}

}  // namespace sim
