// What a command run by one operator alone must do, and the dates a new bill carries: a save that
// no other operator raced is never refused as stale; a new bill's last reading month steps back by
// the cycle as the utilities setting reads it, and its reminder date is its next settlement date
// less the stay's reminder days; every let house of the batch reading's list is found by its code.
#include <QMap>
#include <QRegularExpression>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// Months one period of a payment type counts (the model's own table, the daily type 0).
int cycleMonths(const QString& cycle) {
  static const QMap<QString, int> months = [] {
    QMap<QString, int> m;
    const char* const names[] = {"月交租", "双月交租", "季度交租", "四月交租", "五月交租", "半年交租",
                                 "七月交租", "八月交租", "九月交租", "十月交租", "十一月交租", "年交租"};
    for (int i = 0; i < 12; ++i) m[QString::fromUtf8(names[i])] = i + 1;
    for (int years : {2, 3, 5, 10, 20, 30, 40, 50}) m[QString::fromUtf8("%1年交租").arg(years)] = 12 * years;
    return m;
  }();
  return months.value(cycle, 0);
}

QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

}  // namespace

void World::checkNotStaleAlone(const Outcome& o, std::vector<Violation>* v) {
  // A reading refused as earlier than the stay's start or the last reading is earlier than it.
  static const QRegularExpression earlier(
      QStringLiteral("抄表日期(\\d{4}-\\d{2}-\\d{2})早于(入住开始日期|上次抄表日期)(\\d{4}-\\d{2}-\\d{2})"));
  if (const QRegularExpressionMatch m = earlier.match(o.what); m.hasMatch() && o.status == Outcome::Status::Refused) {
    const QDate read = QDate::fromString(m.captured(1), Qt::ISODate), bound = QDate::fromString(m.captured(3), Qt::ISODate);
    if (!(read < bound))
      v->push_back({QStringLiteral("a reading is refused as earlier only when it is earlier"), m.captured(2),
                    QStringLiteral("%1 before %2").arg(m.captured(1), m.captured(3)), o.what});
  }
  // The window shows the stale-row message, now and then after a word of what failed; a command
  // names what it saved after it.
  if (o.status != Outcome::Status::Refused || !o.what.contains(db::kRowChangedMessage) || !otherWhat_.isEmpty()) return;
  v->push_back({QStringLiteral("a save no other operator raced is never refused as stale"), focus_.table,
                QStringLiteral("the save done or a refusal of its own"), o.what});
}

void World::checkNewBillDates(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v) {
  const bool monthly = isOn(dm_->appSettings().UtilitiesMonthly);
  db::Query q(&conn());
  for (const auto& [id, b] : after.bills) {
    if (before.bills.count(id) || history_.fromHeadOffice.contains(QStringLiteral("B%1").arg(id))) continue;
    q.open(QStringLiteral("select upthismonth,zjyxq_ys,zjyxq_sd from cb where id=%1").arg(id));
    const QString where = QStringLiteral("cb %1").arg(id);
    // The last reading lies a month back; a whole period back for the cycles of two to six
    // months and of whole years, unless the utilities are read every month. (A window's read
    // raced by another operator's change of the stay's type keeps the month of the type it read.)
    const int n = cycleMonths(b.cycle);
    const int back = !monthly && ((n >= 2 && n <= 6) || (n >= 12 && n % 12 == 0)) ? n : 1;
    const QDate month = QDate::fromString(b.month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    const QString previous = month.addMonths(-back).toString(QStringLiteral("yyyyMM"));
    if (month.isValid() && otherWhat_.isEmpty() && q.asString(QStringLiteral("upthismonth")) != previous)
      v->push_back({QStringLiteral("a new bill's last reading month is a month or its cycle back"), where,
                    QStringLiteral("%1 (%2 of %3, utilities monthly %4)").arg(previous, b.cycle, b.month).arg(monthly),
                    q.asString(QStringLiteral("upthismonth"))});
    // lodgedesk keeps the next settlement date on the bill: the reminder comes the stay's
    // reminder days before it.
    const QDate settle = q.asDate(QStringLiteral("zjyxq_sd"));
    const qlonglong stay = history_.stayOf.value(QStringLiteral("B%1").arg(id));
    if (program_ == Program::Home || !settle.isValid() || !stay) continue;
    const int reminderDays =
        conn().scalar(QStringLiteral("select tq_ts from client_into where id=%1").arg(stay)).toInt();
    if (q.asDate(QStringLiteral("zjyxq_ys")) != settle.addDays(-reminderDays))
      v->push_back({QStringLiteral("a new bill's reminder date is its next settlement date less the reminder days"),
                    where, QStringLiteral("%1 (%2 less %3 days)").arg(day(settle.addDays(-reminderDays)), day(settle)).arg(reminderDays),
                    day(q.asDate(QStringLiteral("zjyxq_ys")))});
  }
}

void World::checkBatchRecognised(const QStringList& errors) {
  // The months the window's list holds are months, December too.
  for (const QString& line : errors)
    if (line.contains(QStringLiteral("抄表月份格式错误")))
      otherViolations_.push_back({QStringLiteral("the batch reading takes the month of its own list"), QStringLiteral("plcb ts"),
                                  QStringLiteral("a month"), line});
  // Another operator may check a house out between the list and the save: only alone is every
  // house of the list still let.
  if (!otherWhat_.isEmpty()) return;
  for (const QString& line : errors)
    if (line.contains(QStringLiteral("无法识别")))
      otherViolations_.push_back({QStringLiteral("the batch reading finds every let house of its list by its code"),
                                  QStringLiteral("plcb"), QStringLiteral("a bill or a reason of the house's own"), line});
}

}  // namespace sim

namespace sim {

void World::checkQuickImport(int day, const QString& room, bool imported, const QStringList& lines) {
  // A one-letter building is that letter's 栋.
  const QString code = QStringLiteral("C栋#") + room;
  if (imported && conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and code=") + db::quote(code)).toInt() != 1)
    otherViolations_.push_back({QStringLiteral("the quick import names a one-letter building's house letter 栋#room"),
                                QStringLiteral("drb C %1").arg(room), code, QStringLiteral("no such house")});
  const bool dayRefused = lines.join(QLatin1Char(' ')).contains(QStringLiteral("结算时间填写不正确"));
  const bool valid = day >= 0 && day <= 31;
  // Another operator may have taken the row's room before the save.
  if ((valid == imported || !otherWhat_.isEmpty()) && valid != dayRefused) return;
  otherViolations_.push_back({QStringLiteral("the quick import takes a settlement day of 0 to 31 and refuses any other, "
                                             "whatever the contract's days (one day too)"),
                              QStringLiteral("drb jfdate %1").arg(day),
                              valid ? QStringLiteral("imported") : QStringLiteral("refused: 结算时间填写不正确！"),
                              (imported ? QStringLiteral("imported ") : QStringLiteral("refused ")) +
                                  lines.join(QLatin1Char(' '))});
}

}  // namespace sim
