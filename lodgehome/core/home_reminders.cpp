/*
 * Rebuilds the two reminder tables of meters still to be read this month, from houses that are let
 * and have no bill for the month. Table wcb takes the houses whose zjyxq falls in the current
 * month, and wcb1 takes the rest. The wcb rows then get the readings of the previous period and
 * the number of days to settlement. The steps build on each other and share one transaction, which
 * is committed after the last of them.
 */
#include "lodgehome/core/home_reminders.h"

#include "common/engine/sqlbuilder.h"
#include "common/engine/startup.h"
#include "lodgehome/core/home_rent.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

// Runs one step; a failure says which step it was.
template <class Body>
void step(const QString& name, Body body) {
  // The new error keeps the SQL text and code of the old one and puts the step name before its
  // message. Exceptions of other types pass through unchanged.
  try {
    body();
  } catch (const db::Error& e) {
    throw db::Error(name + QStringLiteral("失败：") + e.message(), e.sql(), e.code());
  }
}

// The text goes straight into SQL, so it needs the dot as decimal sign, which QString::number
// gives in any locale. Fifteen digits hide binary rounding: 0.1 + 0.2 becomes 0.3.
QString number(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// The enclosing query must name client_into as a and baseinfo as b. The month goes in unquoted, as
// six digits such as 202403.
QString LetWithoutBillCondition(const QString& month) {
  return QStringLiteral("a.fw_id=b.id and b.flag=4 and a.istrue=true and b.expand10=true and a.fw_id not in "
                        "(select fw_id from cb where thismonth = ") + month + QLatin1Char(')');
}

void RebuildReadingReminders(db::Connection& c, bool readMetersMonthly, const std::function<void(int, int)>& progress) {
  const QDate today = Clock::today();
  // The last day of the month also stands in for a jfdate of 0 in the values below: in April such
  // a house gets day 30.
  const QString last = QString::number(today.daysInMonth());
  const QString month = today.toString(QStringLiteral("yyyyMM"));
  const QString columns = QStringLiteral("glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq");
  const QString values = QStringLiteral("a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,") + last +
                         QStringLiteral(",a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq");
  db::Transaction guard(c);
  step(QStringLiteral("清空抄表提醒表"), [&] {
    c.execute(QStringLiteral("delete * from wcb"));
    c.execute(QStringLiteral("delete * from wcb1"));
  });
  step(QStringLiteral("查找本月应抄表的房屋"), [&] {
    c.execute(QStringLiteral("insert into wcb(fw_id,kh_id,") + columns + QStringLiteral(") select a.fw_id,a.kh_id,") +
              values + QStringLiteral(" from client_into a,baseinfo b where ") + SqlMonth6(QStringLiteral("b.zjyxq")) +
              QLatin1Char('=') + month + QStringLiteral(" and ") + LetWithoutBillCondition(month));
  });
  // This must follow the filling of wcb, because the subselect uses that table to keep a house out
  // of both lists.
  step(QStringLiteral("查找其他未出帐单的房屋"), [&] {
    c.execute(QStringLiteral("insert into wcb1(") + columns + QStringLiteral(") select ") + values +
              QStringLiteral(" from client_into a,baseinfo b where a.fw_id not in (select fw_id from wcb) and ") +
              LetWithoutBillCondition(month));
  });
  step(QStringLiteral("读取上期抄表刻度"), [&] {
    db::Query houses(&c);
    houses.open(QStringLiteral("select fw_id,jzlx from wcb"));
    const int total = houses.recordCount();
    db::Query readings(&c);
    int done = 0;
    for (houses.first(); !houses.eof(); houses.next()) {
      const QString house = houses.asString(QStringLiteral("fw_id"));
      // The previous period depends on the house's own jzlx, so it is worked out per row. Rows
      // come newest first, and just the first one is used.
      const QString before = homerent::PrevPeriodMonth(month, houses.asString(QStringLiteral("jzlx")), readMetersMonthly);
      readings.open(QStringLiteral("select * from cb where istrue=true and thismonth = ") + db::quote(before) +
                    QStringLiteral(" and fw_id = ") + house + QStringLiteral(" order by id desc"));
      // Remember this before the query object is reused: without a bill the second statement
      // supplies the readings, and the four usage fields are written as 0.
      const bool billed = !readings.isEmpty();
      if (!billed)
        readings.open(BuildSqlTextFor(ProductKind::Home, 7, house, QString(), {}));
      auto usage = [&](const char* field) {
        return billed ? number(readings.asFloat(QLatin1String(field))) : QStringLiteral("0");
      };
      readings.first();
      // With no row from either query the house stays in wcb without readings, and progress still
      // counts it.
      if (!readings.eof())
        c.execute(QStringLiteral("update wcb set rs=") + number(readings.asFloat(QStringLiteral("rs"))) +
                  QStringLiteral(",ls=") + number(readings.asFloat(QStringLiteral("ls"))) + QStringLiteral(",df=") +
                  number(readings.asFloat(QStringLiteral("df"))) + QStringLiteral(",mq=") +
                  number(readings.asFloat(QStringLiteral("mq"))) + QStringLiteral(",rsyl=") + usage("rsyl") +
                  QStringLiteral(",lsyl=") + usage("lsyl") + QStringLiteral(",ydl=") + usage("ydl") +
                  QStringLiteral(",mqyl=") + usage("mqyl") + QStringLiteral(" where fw_id=") + house);
      if (progress) progress(++done, total);
    }
  });
  step(QStringLiteral("计算结算天数"), [&] {
    // Days past the month's end are cut first, since the next statement builds a date from jfdate:
    // 31 becomes 30 in April. On the 10th, a jfdate of 25 then gives ts 15, and a jfdate of 5
    // gives -5.
    c.execute(QStringLiteral("update wcb set jfdate=") + last + QStringLiteral(" where jfdate>") + last);
    c.execute(QStringLiteral("update wcb set ts=DATEDIFF(\"d\", '") + today.toString(QStringLiteral("yyyy-MM-dd")) +
              QStringLiteral("',CDate('") + today.toString(QStringLiteral("yyyy")) + QStringLiteral("'+'-'+'") +
              today.toString(QStringLiteral("MM")) + QStringLiteral("'+'-'+CStr(jfdate)))"));
  });
  guard.commit();
}
