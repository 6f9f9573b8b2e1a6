/*
 * Refills the two work tables behind the meter reading reminders for today's month. One query
 * picks the let houses due this month, a single insert stores the remaining houses without a bill,
 * and a loop pairs each due house with earlier readings before the day counts are worked out. The
 * open query of due houses is shared by these steps, so it has to be opened before the others run.
 * Each statement runs inside a named step, and an error leaves the function before the commit at
 * its end.
 */
#include "lodgehome/engine/home_reminders.h"

#include "common/engine/startup.h"
#include "lodgehome/engine/home_rent.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace {

// Runs one step; a failure says which step it was.
template <class Body>
void step(const QString& name, Body body) {
  // The rethrown error keeps the SQL and the code of the first one; only the text gains the step's
  // name in front.
  try {
    body();
  } catch (const db::Error& e) {
    throw db::Error(name + QStringLiteral("失败：") + e.message(), e.sql(), e.code());
  }
}

}  // namespace

// The month is put into the SQL bare, without quotes, so it must be plain digits such as 202404.
// The statement using it must name client_into as a and baseinfo as b.
QString LetWithoutBillCondition(const QString& month) {
  return QStringLiteral("a.fw_id=b.id and b.flag=4 and a.istrue=true and b.expand10=true and a.fw_id not in "
                        "(select fw_id from cb where thismonth = ") + month + QLatin1Char(')');
}

void RebuildReadingReminders(db::Connection& c, bool readMetersMonthly, const std::function<void(int, int)>& progress) {
  const QDate today = Clock::today();
  const QString last = QString::number(today.daysInMonth());
  const QString month = today.toString(QStringLiteral("yyyyMM"));
  // These names and the expressions in values are paired by position in the insert into wcb1, so a
  // column added to one must go to the same place in the other.
  const QString columns = QStringLiteral("glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq");
  // A settlement day of 0 stands for the month's last day: in April the expression becomes
  // iif(a.jfdate=0,30,a.jfdate).
  const QString values = QStringLiteral("a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,") + last +
                         QStringLiteral(",a.jfdate) as jfdate,a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq");
  // The transaction starts before the tables are emptied, so a later failure brings back the old
  // reminders as well.
  db::Transaction guard(c);
  step(QStringLiteral("清空抄表提醒表"), [&] {
    c.execute(QStringLiteral("delete * from wcb"));
    c.execute(QStringLiteral("delete * from wcb1"));
  });
  // The houses due, with the readings of their check-in for those without a bill before.
  db::Query due(&c);
  step(QStringLiteral("查找本月应抄表的房屋"), [&] {
    due.open(QStringLiteral("select a.fw_id,a.kh_id,") + values +
             QStringLiteral(",a.rs,a.ls,a.df,a.mq from client_into a,baseinfo b where ") +
             SqlMonth6(QStringLiteral("b.zjyxq")) + QLatin1Char('=') + month + QStringLiteral(" and ") +
             LetWithoutBillCondition(month));
  });
  step(QStringLiteral("查找其他未出帐单的房屋"), [&] {
    QStringList houses;
    // The due houses go to wcb, so their ids are collected here to keep them out of wcb1.
    for (due.first(); !due.eof(); due.next()) houses << due.asString(QStringLiteral("fw_id"));
    // With no house due the exclusion is left out, because an empty "not in ()" is not valid SQL.
    c.execute(QStringLiteral("insert into wcb1(") + columns + QStringLiteral(") select ") + values +
              QStringLiteral(" from client_into a,baseinfo b where ") + LetWithoutBillCondition(month) +
              (houses.isEmpty() ? QString()
                                : QStringLiteral(" and a.fw_id not in (") + houses.join(QLatin1Char(',')) +
                                      QLatin1Char(')')));
  });
  step(QStringLiteral("读取上期抄表刻度"), [&] {
    // The newest bill of each house in each billing month before this one, read once per month.
    const char* const meters[] = {"rs", "ls", "df", "mq", "rsyl", "lsyl", "ydl", "mqyl"};
    // Keyed by billing month, then by house id. Houses with different payment cycles look back to
    // different months, and each such month costs one query however many houses share it.
    QHash<QString, QHash<qlonglong, QVariantList>> billsOf;
    db::Query bills(&c);
    auto lastBills = [&](const QString& before) -> const QHash<qlonglong, QVariantList>& {
      auto it = billsOf.find(before);
      if (it != billsOf.end()) return *it;
      // The entry is created before the query runs, so a month without bills is remembered as
      // empty too.
      QHash<qlonglong, QVariantList>& found = billsOf[before];
      bills.open(QStringLiteral("select fw_id,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from cb where istrue=true and thismonth = ") +
                 db::quote(before) + QStringLiteral(" order by id desc"));
      for (bills.first(); !bills.eof(); bills.next()) {
        const qlonglong house = bills.asInt(QStringLiteral("fw_id"));
        // Rows come with the highest id first, so the first one met for a house is its newest
        // bill: of ids 90 and 70, 70 is skipped.
        if (found.contains(house)) continue;
        QVariantList v;
        for (const char* m : meters) v << bills.asFloat(QLatin1String(m));
        found.insert(house, v);
      }
      return found;
    };
    // The twenty marks are filled by position: twelve fields of the house and tenancy, then four
    // readings, then four usages.
    const QString insert = QStringLiteral(
        "insert into wcb(fw_id,kh_id,glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq,"
        "rs,ls,df,mq,rsyl,lsyl,ydl,mqyl) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const int total = due.recordCount();
    int done = 0;
    for (due.first(); !due.eof(); due.next()) {
      const QString before = homerent::PrevPeriodMonth(month, due.asString(QStringLiteral("jzlx")), readMetersMonthly);
      // The reference points into billsOf and is used up before the next call, which may insert a
      // month and move the entries. The name hides the day count of the outer scope inside this
      // loop.
      const auto& last = lastBills(before);
      QVariantList row;
      for (const char* f : {"fw_id", "kh_id", "glc", "fw_code", "zkhname", "fwzj", "jfdate", "startdate", "jzlx",
                            "kdrq", "enddate", "zjyxq"})
        row << due.value(QLatin1String(f));
      const auto bill = last.constFind(due.asInt(QStringLiteral("fw_id")));
      if (bill != last.constEnd()) {
        // Appends the eight values one by one, in the order of the meters array, which has to
        // match the end of the insert's column list.
        row << *bill;
      } else {
        for (const char* f : {"rs", "ls", "df", "mq"}) row << due.asFloat(QLatin1String(f));
        row << 0.0 << 0.0 << 0.0 << 0.0;
      }
      c.executeNative(insert, row);
      if (progress) progress(++done, total);
    }
  });
  step(QStringLiteral("计算结算天数"), [&] {
    // Must run before the next statement, which builds a date from jfdate: day 31 in April becomes
    // 30, since 04-31 is no date.
    c.execute(QStringLiteral("update wcb set jfdate=") + last + QStringLiteral(" where jfdate>") + last);
    // With today at 2024-04-10, a jfdate of 15 gives ts 5 and a jfdate of 5 gives -5, so a
    // negative count is a day already past.
    c.execute(QStringLiteral("update wcb set ts=DATEDIFF(\"d\", '") + today.toString(QStringLiteral("yyyy-MM-dd")) +
              QStringLiteral("',CDate('") + today.toString(QStringLiteral("yyyy")) + QStringLiteral("'+'-'+'") +
              today.toString(QStringLiteral("MM")) + QStringLiteral("'+'-'+CStr(jfdate)))"));
  });
  guard.commit();
}
