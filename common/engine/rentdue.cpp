/*
 * Rebuilds the work table wcb from houses and tenancies, then turns its ticked rows into SMS
 * reminders. Both fill routines work alike inside one transaction: empty wcb, insert the houses
 * whose date window contains today, then let fillReadings() replace the check-in readings row by
 * row. The column is_cb links the steps: filling sets it for a house whose month already has a
 * bill, the two list queries split on it, and sending takes it as the tick. A list must therefore
 * be filled before it is opened, and ticked before it is sent.
 */
#include "common/engine/rentdue.h"

#include <QLocale>

#include "platform/db/db.h"

namespace {

// The yyyymm text of a date expression, in Jet SQL.
QString monthText(const QString& e) {
  // The month is padded to two digits, so March 2024 gives 202403 and texts of equal length sort
  // in date order. Each %1 takes the same expression, so it may be a column or a calculation.
  return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))").arg(e);
}
// The yyyymmdd text of a date expression.
QString dayText(const QString& e) {
  return monthText(e) + QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(e);
}

// Compares eight-digit texts, both ends included: with bounds 20240405 and 20240410 a house is
// listed on the 5th, on the 10th and between. The order by makes this the last piece of a
// statement.
QString dueWindow(const QString& lowerBound, const QDate& today) {
  const QString today8 = today.toString(QStringLiteral("yyyyMMdd"));
  return dayText(lowerBound) + QStringLiteral("<='") + today8 + QStringLiteral("' and '") + today8 +
         QStringLiteral("'<=") + dayText(QStringLiteral("a.zjyxq")) + QStringLiteral(" order by a.bm_id");
}

// Values are matched to these columns by position only. The month text comes first, kReadings
// fills glc to mqyl, and each caller adds the last six, so a change here must be made in all three
// places.
const char* kColumns =
    "insert into wcb(ts,glc,fw_code,zkhname,jfdate,startdate,kh_id,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl,zjyxq,kdrq,"
    "zjyxq_ys,fwzj,jzlx,is_cb) select ";
const char* kReadings = ",a.expand30,a.code,b.zkhname,b.jfdate,b.startdate,a.bm_id,b.rs,b.ls,b.df,b.mq,"
                        "b.rs,b.ls,b.df,b.mq,";

// A reading as the shortest decimal text of its value, 0 when empty.
QString reading(const db::Query& q, const char* field) {
  return QString::number(q.asFloat(QLatin1String(field)), 'g', QLocale::FloatingPointShortest);
}

// Fills every row's readings from the house's bills or check-in; `ownMonth` looks the month's
// bill up by the row's own ts instead of the current month.
void fillReadings(db::Connection& db, const QDate& today, bool ownMonth, const std::function<void()>& perRow) {
  db::Query rows(&db), latest(&db), month(&db);
  rows.open(QStringLiteral("select fw_code,ts,zkhname from wcb"));
  const QString thisMonth = today.toString(QStringLiteral("yyyyMM"));
  for (rows.first(); !rows.eof(); rows.next()) {
    const QString house = db::quote(rows.asString(QStringLiteral("fw_code")));
    const QString where = QStringLiteral(" where fw_code=") + house;
    // The newest confirmed bill must carry the row's tenant as lxr, so the bills of an earlier
    // tenant do not count. Without one, the check-in supplies the readings and the month's bill is
    // not looked up.
    latest.open(QStringLiteral("select top 1 * from cb where istrue=true and fw_code=") + house +
                QStringLiteral(" and lxr=") + db::quote(rows.asString(QStringLiteral("zkhname"))) +
                QStringLiteral(" order by thismonth desc"));
    const db::Query* source = &latest;
    bool read = false;
    if (latest.isEmpty()) {
      month.open(QStringLiteral("select * from client_into where istrue=true and fw_code=") + house);
      source = &month;
    } else {
      QString m = ownMonth ? rows.asString(QStringLiteral("ts")).trimmed() : thisMonth;
      // The month goes into the SQL unquoted, so a text that is no number becomes 0 to keep the
      // statement well formed.
      if (!db::isNumber(m)) m = QStringLiteral("0");
      month.open(QStringLiteral("select * from cb where thismonth=") + m + QStringLiteral(" and fw_code=") + house);
      if (!month.isEmpty()) {
        source = &month;
        read = true;
      }
    }
    const QString r = reading(*source, "rs"), l = reading(*source, "ls"), e = reading(*source, "df"),
                  g = reading(*source, "mq");
    QString update = QStringLiteral("update wcb set ");
    if (read) {
      // A month's bill brings its own earlier readings: with rs 130 and uprs 120 the row gets
      // rs=130 and rsyl=120.
      update += QStringLiteral("is_cb=true,rs=%1,ls=%2,df=%3,mq=%4,rsyl=%5,lsyl=%6,ydl=%7,mqyl=%8")
                    .arg(r, l, e, g, reading(month, "uprs"), reading(month, "upls"), reading(month, "upydl"),
                         reading(month, "upmqyl"));
    } else if (source->isEmpty()) {
      update.clear();  // no check-in to read from: the insert's readings stay
    } else {
      // With no bill for the month, both columns of a pair take the last known reading, for
      // example rs=120 and rsyl=120, so they show no usage yet.
      update += QStringLiteral("rs=%1,ls=%2,df=%3,mq=%4,rsyl=%1,lsyl=%2,ydl=%3,mqyl=%4").arg(r, l, e, g);
    }
    if (!update.isEmpty()) db.execute(update + where);
    // Runs for rows without an update too, and while the transaction is still open.
    if (perRow) perRow();
  }
}

}  // namespace

void FillRentDueList(db::Connection& db, int mode, const QString& utilitiesMonthly, const QDate& today,
                     const std::function<void()>& perRow) {
  const QString lower = mode == 1 ? QStringLiteral("a.zjyxq-b.tq_ts") : QStringLiteral("a.zjyxq_ys");
  const bool monthly = utilitiesMonthly == QLatin1String("1");
  db::Transaction guard(db);
  db.execute(QStringLiteral("delete * from wcb"));
  // Two inserts split the tenancies by jfdate, so none enters twice. For jfdate 0 one day is
  // added: 2024-01-31 becomes 2024-02-01, month 202402. For the others a whole month is added:
  // 2024-01-15 also gives 202402. When utilities are not monthly, both inserts use the month of
  // a.zjyxq.
  for (const bool monthEnd : {true, false}) {
    const QString dueMonth = !monthly ? QStringLiteral("a.zjyxq")
                             : monthEnd ? QStringLiteral("a.zjyxq_sd+1")
                                        : QStringLiteral("dateadd('m',1,a.zjyxq_sd)");
    db.execute(QString::fromLatin1(kColumns) + monthText(dueMonth) + QString::fromLatin1(kReadings) +
               QStringLiteral("a.zjyxq,a.zjyxq_sd,a.zjyxq_ys,a.expand5,b.lxdh,false from baseinfo a,client_into b "
                              "where b.jfdate") +
               (monthEnd ? QStringLiteral("=0") : QStringLiteral(">0")) +
               QStringLiteral(" and a.code=b.fw_code and a.flag=4 and a.expand10=true and b.istrue=true and ") +
               dueWindow(lower, today));
  }
  fillReadings(db, today, false, perRow);
  guard.commit();
}

// One insert is enough here, as the month does not depend on jfdate. Passing true to
// fillReadings() looks up the bill of the month in ts, which may be later than today's month when
// the notice days cross a month end.
void CheckRentValidity(db::Connection& db, const QDate& today, const std::function<void()>& perRow) {
  db::Transaction guard(db);
  db.execute(QStringLiteral("delete * from wcb"));
  // The phone and the rent come along, so the reminder can be sent from this list too.
  db.execute(QString::fromLatin1(kColumns) + monthText(QStringLiteral("a.zjyxq")) + QString::fromLatin1(kReadings) +
             QStringLiteral("a.zjyxq,a.zjyxq,a.zjyxq-b.tq_ts,a.expand5,b.lxdh,false from baseinfo a,client_into b "
                            "where a.code=b.fw_code and a.flag=4 and a.expand10=true and b.istrue=true and ") +
             dueWindow(QStringLiteral("a.zjyxq-b.tq_ts"), today));
  fillReadings(db, today, true, perRow);
  guard.commit();
}

// A null is_cb counts as false; compared directly with true it would match neither list and the
// row would vanish from both.
QString RentDueUnreadSql() { return QStringLiteral("select * from wcb where iif(isnull(is_cb),false,is_cb)<>true"); }
QString RentDueReadSql() { return QStringLiteral("select * from wcb where is_cb=true"); }

QString RentDueNoticeText(const QString& houseCode, const QString& tenant, const QDate& paidUntil,
                          const QString& dx2) {
  return houseCode.trimmed() + tenant.trimmed() + QStringLiteral("你好,租金在") +
         paidUntil.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("就到期了,") + dx2;
}

SmsRunResult SendRentDueReminders(db::Query& unreadList, const SmsAccount& account, const QString& dx2,
                                  const QString& operatorName, const QDateTime& now, const SmsRunSink& sink) {
  // A tick still being edited is not yet in the row, so it is posted before the loop reads is_cb.
  if (unreadList.state() == db::Query::State::Edit || unreadList.state() == db::Query::State::Insert)
    unreadList.post();
  const SmsRunResult result = RunSmsLoop(
      unreadList, account,
      [&](const db::Query& q) {
        SmsRecipient r;
        // In the unread list is_cb is the user's tick. Reopening that list after ticking would
        // drop the ticked rows, because its query leaves out is_cb true.
        r.skip = !q.asBool(QStringLiteral("is_cb"));
        r.who = QStringLiteral("房号：") + q.asString(QStringLiteral("fw_code"));
        r.phone = q.asString(QStringLiteral("jzlx"));
        r.text = RentDueNoticeText(q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("zkhname")),
                                   q.asDate(QStringLiteral("zjyxq")), dx2);
        return r;
      },
      {}, sink);
  // Written after the loop whatever its result, even when no row was ticked.
  WriteSmsAudit(*unreadList.connection(), QStringLiteral("未抄表短信群发收费通知"), operatorName, now);
  return result;
}
