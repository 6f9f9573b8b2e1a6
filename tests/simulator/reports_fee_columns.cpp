// The fee columns of the charge ledger's reports against the fee columns of the documents: the
// daily report's and the audit ledger's list per day (rent, meters, fixed and custom fees, late
// fee, booking deposits, penalty; lodgedesk's deposits; lodgehome's amount due less the balance
// brought in), and lodgehome's 实收明细表: the review mark of each paid bill's line and the booking
// deposits of its booking lines.
#include <QDateTime>
#include <functional>
#include <set>

#include "common/engine/dm_api.h"
#include "common/reports/charge_reports.h"
#include "common/reports/stat_mx.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString monthText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }

void dropZeros(Sums& sums) {
  std::erase_if(sums, [](const auto& kv) { return kv.second.isZero(); });
}

// A report column and the column of a document it is summed from.
struct From {
  const char* report;
  const char* document;
};

const From kCheckinFees[] = {{"zj", "yjfy"},     {"dsf", "rzds"},     {"qtf", "rzqt"},     {"field1", "field1"},
                             {"field2", "field2"}, {"field3", "field3"}, {"field4", "field4"}, {"field5", "field5"},
                             {"field6", "field6"}};
const From kBillFees[] = {{"zj", "fwzj"},       {"rsf", "rsfy"},     {"lsf", "lsfy"},     {"df", "ydfy"},
                          {"mqf", "mqfy"},      {"dsf", "dsf"},      {"qtf", "swf"},      {"znj", "znj"},
                          {"field1", "field1"}, {"field2", "field2"}, {"field3", "field3"}, {"field4", "field4"},
                          {"field5", "field5"}, {"field6", "field6"}};
const From kCheckoutFees[] = {{"zj", "thfz"},       {"rsf", "rsfy"},     {"lsf", "lsfy"},     {"df", "ydfy"},
                              {"mqf", "mqfy"},      {"dsf", "dsf"},      {"qtf", "swf"},      {"wyj", "wyj"},
                              {"field1", "field1"}, {"field2", "field2"}, {"field3", "field3"}, {"field4", "field4"},
                              {"field5", "field5"}, {"field6", "field6"}};
// lodgedesk's four deposits: taken at check-in and by an extra fee (its yj, yj1..yj3), given
// back at check-out.
const From kCheckinDeposits[] = {{"yj1", "yj1"}, {"yj2", "yj2"}, {"yj3", "yj3"}, {"yj4", "yj4"}};
const From kFeeDeposits[] = {{"yj1", "yj"}, {"yj2", "yj1"}, {"yj3", "yj2"}, {"yj4", "yj3"}};

const char* const kColumns[] = {"zj",     "rsf",    "lsf",    "df",     "mqf",    "dsf", "qtf", "znj", "wyj", "dj",
                                "field1", "field2", "field3", "field4", "field5", "field6"};
const char* const kDeposits[] = {"yj1", "yj2", "yj3", "yj4"};

// Per day and column, the fees of the documents the ledger by document date lists: each document
// dated as the snapshot dates it, its fees read from its own row.
Sums documentFees(db::Connection& c, bool home, const Snapshot& s) {
  Sums want;
  db::Query q(&c);
  // Each row of the table that the snapshot dates: its columns of each set, signed.
  struct Set {
    const From* columns;
    size_t size;
    int sign;
  };
  auto add = [&](const char* table, const std::function<QDate(qlonglong)>& dayOf, std::initializer_list<Set> sets) {
    q.open(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    for (q.first(); !q.eof(); q.next()) {
      const QDate day = dayOf(q.asInt("id"));
      if (!day.isValid()) continue;
      for (const Set& set : sets)
        for (size_t i = 0; i < set.size; ++i)
          want[dayText(day) + QLatin1Char(' ') + QLatin1String(set.columns[i].report)] +=
              q.asMoney(QLatin1String(set.columns[i].document)) * set.sign;
    }
  };
  auto dayIn = [](const auto& map, auto day) {
    return [&map, day](qlonglong id) {
      const auto at = map.find(id);
      return at == map.end() ? QDate() : day(at->second);
    };
  };
  const size_t deposits = home ? 0 : 4;
  add("client_into", dayIn(s.stays, [](const Stay& x) { return x.paidOn; }),
      {{kCheckinFees, std::size(kCheckinFees), 1}, {kCheckinDeposits, deposits, 1}});
  add("cb", dayIn(s.bills, [](const Bill& b) { return b.open ? QDate() : b.paidOn.isValid() ? b.paidOn : b.readOn; }),
      {{kBillFees, std::size(kBillFees), 1}});
  add("bfy", dayIn(s.fees, [](const Fee& f) { return f.day; }),
      {{kBillFees, std::size(kBillFees), 1}, {kFeeDeposits, deposits, 1}});
  add("tf", dayIn(s.checkouts, [](const Checkout& x) { return x.day; }),
      {{kCheckoutFees, std::size(kCheckoutFees), 1}, {kCheckinDeposits, deposits, -1}});
  q.open(QStringLiteral("select expand12,expand9 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next())
    if (q.asDate("expand9").isValid()) want[dayText(q.asDate("expand9")) + u(" dj")] += q.asMoney("expand12");
  // lodgehome's list shows each line's amount due less the balance it brought in.
  if (home) {
    for (const auto& [n, x] : s.stays)
      if (x.paidOn.isValid()) want[dayText(x.paidOn) + u(" hj1")] += x.due;
    for (const auto& [n, b] : s.bills) {
      const QDate day = b.paidOn.isValid() ? b.paidOn : b.readOn;
      if (!b.open && day.isValid()) want[dayText(day) + u(" hj1")] += b.due - b.broughtIn;
    }
    for (const auto& [n, f] : s.fees)
      if (f.day.isValid()) want[dayText(f.day) + u(" hj1")] += f.items;
    for (const auto& [n, x] : s.checkouts)
      if (x.day.isValid()) want[dayText(x.day) + u(" hj1")] += -x.refund - x.balance;
    for (const Receipt& r : s.receipts)
      if (r.day.isValid()) want[dayText(r.day) + u(" hj1")] += r.amount;
    for (const auto& [n, m] : s.otherMoney)
      if (m.day.isValid()) want[dayText(m.day) + u(" hj1")] += m.expense ? -m.amount : m.amount;
  }
  dropZeros(want);
  return want;
}

// The daily report (its grid's statement) and the audit ledger's list (its window's statement,
// lodgehome's columns or lodgedesk's) over the ledger filled by document date, per day and column.
void checkLedgerFees(db::Connection& c, DataModule& dm, bool home, const Snapshot& s, std::vector<Violation>* out) {
  const Sums want = documentFees(c, home, s);
  dm.FillChargeLedger(false, QStringLiteral("20000101"), QStringLiteral("29991231"), QString());
  Sums daily, listed;
  db::Query q(&c);
  q.open(reports::DailyReportSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString day = q.asString("thismonth") + QLatin1Char(' ');
    for (const char* col : kColumns) daily[day + QLatin1String(col)] += q.asMoney(QLatin1String(col));
    if (!home)
      for (const char* col : kDeposits) daily[day + QLatin1String(col)] += q.asMoney(QLatin1String(col));
  }
  q.open(ledger::LedgerListSql(ledger::LedgerFilter{}, home ? ProductKind::Home : ProductKind::Desk));
  for (q.first(); !q.eof(); q.next()) {
    const QString day = q.asString("thismonth") + QLatin1Char(' ');
    for (const char* col : kColumns) listed[day + QLatin1String(col)] += q.asMoney(QLatin1String(col));
    if (home)
      listed[day + u("hj1")] += q.asMoney("hj1");
    else
      for (const char* col : kDeposits) listed[day + QLatin1String(col)] += q.asMoney(QLatin1String(col));
  }
  dropZeros(daily);
  dropZeros(listed);
  Sums wantDaily = want;
  std::erase_if(wantDaily, [](const auto& kv) { return kv.first.endsWith(QLatin1String(" hj1")); });
  CompareSums(wantDaily, daily, QStringLiteral("reports: the daily report's fee columns total the documents' fees of each day"),
              out);
  CompareSums(want, listed,
              QStringLiteral("reports: 对帐审核's list shows the documents' fees of each day in its own columns"), out);
}

// lodgehome's 实收明细表 of a month: each paid bill's line carries the bill's review mark (reviewer
// and date), and the booking lines the deposits booked in the month.
void checkHomeDetailMarks(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  Sums want, got;
  auto when = [](const db::Query& q) { return q.asDateTime(QStringLiteral("js_date")).toString(Qt::ISODate); };
  db::Query q(&c);
  q.open(QStringLiteral("select * from cb where isover=true and thismonth=") + db::quote(month));
  std::set<QString> lines;
  for (q.first(); !q.eof(); q.next())
    if (lines.insert(HomeDetailLineOf(q)).second)
      want[QStringList{q.asString("fw_code"), q.asString("lxr"), q.asString("js_man"), when(q)}.join(QLatin1Char('|'))] +=
          Money::fromYuan(1);
  q.open(QStringLiteral("select code,expand12,expand9 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next())
    if (monthText(q.asDate("expand9")) == month) want[q.asString("code") + u(" 定金")] += q.asMoney("expand12");
  const home::RebuildResult r = home::BuildReceivedDetail(c, month);
  if (!r.ok()) return;  // named by the check of the bill lines' columns
  q.open(home::LedgerListSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString kind = q.asString("czy");
    if (kind.startsWith(u("收租水电")))
      got[QStringList{q.asString("fw_code"), q.asString("khname"), q.asString("js_man"), when(q)}.join(QLatin1Char('|'))] +=
          Money::fromYuan(1);
    else if (kind.startsWith(u("定金")))
      got[q.asString("fw_code") + u(" 定金")] += q.asMoney("dj");
  }
  dropZeros(want);
  dropZeros(got);
  CompareSums(want, got,
              QStringLiteral("reports: lodgehome's 实收明细表 of %1 shows each paid bill's review mark and the month's "
                             "booking deposits (lines counted as yuan)")
                  .arg(month),
              out);
}

}  // namespace

std::vector<Violation> CheckReportFeeColumns(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                             const QDate& today) {
  std::vector<Violation> out;
  checkLedgerFees(c, dm, home, s, &out);
  if (home) {
    // This month, the last and the months of the paid bills reviewed or unreviewed (a date of review).
    QStringList months = {home::MonthText(today.year(), today.month()),
                          home::MonthText(today.addMonths(-1).year(), today.addMonths(-1).month())};
    db::Query q(&c);
    q.open(QStringLiteral("select distinct thismonth from cb where isover=true and not isnull(js_date) order by thismonth"));
    for (q.first(); !q.eof(); q.next())
      if (!months.contains(q.asString("thismonth"))) months << q.asString("thismonth");
    for (const QString& month : months) checkHomeDetailMarks(c, month, &out);
  }
  return out;
}

}  // namespace sim
