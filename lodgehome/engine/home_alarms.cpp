/*
 * Produces the home page's label texts by counting rows with Access SQL built around today's date.
 * HomeAlarmCounts also writes: its readings figure comes from FillRentDueTable, which refills wcb
 * in a transaction of its own, so an error in a later count leaves the new table in place.
 */
#include "lodgehome/engine/home_alarms.h"

#include "common/engine/sqlbuilder.h"
#include "common/engine/startup.h"
#include "lodgehome/engine/home_reminders.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {
QString todayQuoted() {
  return QLatin1Char('\'') + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}
QString count(db::Connection& c, const QString& sql) { return QString::number(c.scalar(sql).toLongLong()); }
}  // namespace

int FillRentDueTable(db::Connection& connection) {
  const QDate today = Clock::today();
  const QString last = QString::number(today.daysInMonth());
  const QString month = today.toString(QStringLiteral("yyyyMM"));
  db::Transaction guard(connection);
  connection.execute(QStringLiteral("delete * from wcb"));
  connection.execute(QStringLiteral("insert into wcb(fw_id,kh_id,jfdate) select a.fw_id,a.kh_id,iif(a.jfdate=0,") + last +
                     QStringLiteral(",a.jfdate) from client_into a,baseinfo b where ") +
                     SqlMonth6(QStringLiteral("b.zjyxq")) + QLatin1Char('=') + month + QStringLiteral(" and ") +
                     LetWithoutBillCondition(month));
  // Must precede the next update, which builds a date from the day: with 31 in February there
  // would be no such date.
  connection.execute(QStringLiteral("update wcb set jfdate=") + last + QStringLiteral(" where jfdate>") + last);
  // On 2024-02-10 day 12 gives 2 and is counted below, day 8 gives -2 and is not. Days stay within
  // the current month.
  connection.execute(QStringLiteral("update wcb set ts=DATEDIFF(\"d\", ") + todayQuoted() + QStringLiteral(",CDate('") +
                     today.toString(QStringLiteral("yyyy")) + QStringLiteral("'+'-'+'") +
                     today.toString(QStringLiteral("MM")) + QStringLiteral("'+'-'+CStr(jfdate)))"));
  const int due = int(connection.scalar(QStringLiteral("select count(*) from wcb where ts>=0 and ts<=5")).toLongLong());
  guard.commit();
  return due;
}

HomeAlarms HomeAlarmCounts(db::Connection& connection) {
  const QString t = todayQuoted();
  HomeAlarms a;
  // Paid up to yesterday gives 1 and counts; paid up to today gives 0 and does not.
  a.overdue = QStringLiteral("欠费报警：") +
              count(connection, QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and "
                                               "DATEDIFF(\"d\", zjyxq, ") + t + QStringLiteral(")>0"));
  // "M" counts month boundaries, not full months: from 31 January, any day in March gives 2. End
  // dates already past give zero or less and count too.
  a.contractsEnding = QStringLiteral("合同到期报警：") +
                      count(connection, QStringLiteral("select count(*) from client_into where istrue=true and "
                                                       "DateDiff(\"M\", ") + t + QStringLiteral(" , enddate) <= 2"));
  a.readingsDue = QStringLiteral("五天内抄表提醒：") + QString::number(FillRentDueTable(connection));
  a.vacant = QStringLiteral("空房数：") +
             count(connection, QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=false"));
  const QString increases = BuildSqlTextFor(ProductKind::Home, 8, QString(), QString(), {});
  db::Query rows(&connection);
  rows.open(increases);
  a.rentIncreases = QStringLiteral("一月内租金递增：") + QString::number(rows.recordCount());
  return a;
}
