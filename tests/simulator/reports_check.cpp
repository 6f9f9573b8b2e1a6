// The charge ledgers against the documents: each ledger is rebuilt as its window rebuilds it and
// its work table summed per day, kind of row and column, while the expected sums come from the
// documents of the snapshot, each counted once on its own day.
#include <map>

#include "common/engine/ledger_fill.h"
#include "common/reports/charge_reports.h"
#include "lodgehome/stats/home_ledger.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/ledger.h"

namespace sim {

namespace {

struct Cell {
  Money received, due, deposits, broughtIn;  // ssje, ysje, cqgf, wsfy
  Money otherIncome, otherExpense;           // pcf, wh
};
using Key = std::pair<QString, QString>;  // yyyymmdd, kind of row
using Table = std::map<Key, Cell>;

QString u(const char* s) { return QString::fromUtf8(s); }

// The ledger's rows by the documents. The period basis dates a check-in by its start and a bill by
// its reading day in lodgedesk; lodgehome selects by those days and dates each row by its document.
Table expected(const Snapshot& s, const OtherMoneyBook& other, bool home, bool byPeriod) {
  Table t;
  // The day's row of the kind, with the amounts added; none for a document without its date.
  auto add = [&](const QDate& day, const QString& kind, Money received, Money due, Money deposits,
                 Money broughtIn) -> Cell* {
    if (!day.isValid()) return nullptr;
    Cell& c = t[{day.toString(QStringLiteral("yyyyMMdd")), kind}];
    c.received += received;
    c.due += due;
    c.deposits += deposits;
    c.broughtIn += broughtIn;
    return &c;
  };
  auto dated = [&](const QDate& document, const QDate& period) {
    if (!byPeriod) return document;
    if (!period.isValid()) return QDate();
    return home ? document : period;
  };
  for (const auto& [id, x] : s.stays)
    add(dated(x.paidOn, x.start), u("入住"), x.received, x.due, x.depositTotal, Money());
  for (const auto& [id, b] : s.bills) {
    if (b.open) continue;
    const QDate paidOn = b.paidOn.isValid() ? b.paidOn : b.readOn;
    add(dated(paidOn, b.readOn), u("收租水电"), b.paid, b.due, Money(), b.broughtIn);
  }
  for (const auto& [id, f] : s.fees)
    // An extra fee is due what it charged and brought in, as a bill is.
    add(f.day, u("中途补费"), f.received, f.items + f.broughtIn, home ? f.houseDeposit : f.deposits, f.broughtIn);
  for (const auto& [id, x] : s.checkouts) add(x.day, u("退房"), -x.refund, -x.refund, -x.deposits, x.balance);
  for (const Receipt& r : s.receipts) {
    Cell* c = add(r.day, r.kind, r.amount, r.amount, Money(), Money());
    // lodgehome lists a parking fee as other income.
    if (c && home && r.kind == u("车位费")) c->otherIncome += r.amount;
  }
  // Other income is received, an expense is paid out: each in its own column as typed.
  for (const auto& [id, m] : other) {
    const Money signedAmount = m.expense ? -m.amount : m.amount;
    if (Cell* c = add(m.day, m.expense ? u("其他支出") : u("其他收入"), signedAmount, signedAmount, Money(), Money()))
      (m.expense ? c->otherExpense : c->otherIncome) += m.amount;
  }
  return t;
}

// The ledger's work table, summed the same way per day, kind and column.
Table filled(db::Connection& c) {
  Table t;
  db::Query q(&c);
  q.open(QStringLiteral("select thismonth,czy,ssje,ysje,cqgf,wsfy,pcf,wh from dzday"));
  for (q.first(); !q.eof(); q.next()) {
    QString kind = q.asString(QStringLiteral("czy"));
    // By period the bills' kind carries their reading day after the kind.
    if (kind.startsWith(u("收租水电"))) kind = u("收租水电");
    Cell& x = t[{q.asString(QStringLiteral("thismonth")), kind}];
    x.received += q.asMoney(QStringLiteral("ssje"));
    x.due += q.asMoney(QStringLiteral("ysje"));
    x.deposits += q.asMoney(QStringLiteral("cqgf"));
    x.broughtIn += q.asMoney(QStringLiteral("wsfy"));
    x.otherIncome += q.asMoney(QStringLiteral("pcf"));
    x.otherExpense += q.asMoney(QStringLiteral("wh"));
  }
  return t;
}

void compare(const Table& want, const Table& got, const QString& ledger, std::vector<Violation>* out) {
  std::map<Key, std::pair<Cell, Cell>> all;
  for (const auto& [k, c] : want) all[k].first = c;
  for (const auto& [k, c] : got) all[k].second = c;
  for (const auto& [k, cells] : all) {
    const auto& [w, g] = cells;
    const std::pair<const char*, std::pair<Money, Money>> columns[] = {{"received", {w.received, g.received}},
                                                                       {"due", {w.due, g.due}},
                                                                       {"deposits", {w.deposits, g.deposits}},
                                                                       {"balance brought in", {w.broughtIn, g.broughtIn}},
                                                                       {"other income", {w.otherIncome, g.otherIncome}},
                                                                       {"other expense", {w.otherExpense, g.otherExpense}}};
    for (const auto& [name, values] : columns)
      if (values.first != values.second)
        out->push_back({QStringLiteral("reports: %1 totals the documents of each day, kind and column").arg(ledger),
                        QStringLiteral("%1 %2 %3").arg(k.first, k.second, QLatin1String(name)), values.first.toText(),
                        values.second.toText()});
  }
}

// The daily report over the ledger by document date: per day, whatever the office.
void checkDailyReport(db::Connection& c, const Table& documents, std::vector<Violation>* out) {
  std::map<QString, Cell> want, got;
  for (const auto& [k, x] : documents) {
    Cell& d = want[k.first];
    d.received += x.received;
    d.due += x.due - x.broughtIn;  // the report's 合计金额 leaves out the balance brought in
    d.deposits += x.deposits;
    d.broughtIn += x.broughtIn;
    d.otherIncome += x.otherIncome;
    d.otherExpense += x.otherExpense;
  }
  db::Query q(&c);
  q.open(reports::DailyReportSql());
  for (q.first(); !q.eof(); q.next()) {
    Cell& d = got[q.asString(QStringLiteral("thismonth"))];
    d.received += q.asMoney(QStringLiteral("ssje"));
    d.due += q.asMoney(QStringLiteral("ysje"));
    d.deposits += q.asMoney(QStringLiteral("cqgf"));
    d.broughtIn += q.asMoney(QStringLiteral("wsfy"));
    d.otherIncome += q.asMoney(QStringLiteral("pcf"));
    d.otherExpense += q.asMoney(QStringLiteral("wh"));
  }
  Table w, g;
  for (const auto& [day, x] : want) w[{day, QString()}] = x;
  for (const auto& [day, x] : got) g[{day, QString()}] = x;
  compare(w, g, QStringLiteral("the daily report"), out);
}

QString monthOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }

}  // namespace

std::vector<Violation> CheckMonthReports(db::Connection& c, bool home, const Snapshot& s, const OtherMoneyBook& other,
                                         const QDate& today) {
  std::vector<Violation> out;
  // The monthly charge report of this year: what came in each month by the day it was paid.
  std::map<QString, Money> want;
  auto add = [&](const QDate& d, Money m) {
    if (d.isValid() && d.year() == today.year()) want[monthOf(d)] += m;
  };
  for (const auto& [id, x] : s.stays) add(x.paidOn, x.received);
  for (const auto& [id, b] : s.bills)
    if (!b.open) add(b.paidOn, b.paid);
  for (const auto& [id, f] : s.fees) add(f.day, f.received);
  for (const auto& [id, x] : s.checkouts) add(x.day, -x.refund);
  for (const Receipt& r : s.receipts)
    if (home || r.kind != u("车位费")) add(r.day, r.amount);
  // The report's own lines: every expense of a month on one line, other income without a house
  // on the line without a house code.
  std::map<QString, Money> expenses, unhoused;
  for (const auto& [id, m] : other) {
    add(m.day, m.expense ? -m.amount : m.amount);
    if (!m.day.isValid() || m.day.year() != today.year()) continue;
    if (m.expense)
      expenses[monthOf(m.day)] -= m.amount;
    else if (!m.ofHouse)
      unhoused[monthOf(m.day)] += m.amount;
  }
  // The window warns of the statements that failed: none may.
  const QString warning = reports::FailureWarning(reports::BuildMonthlyReport(c, QString::number(today.year()), {}, home));
  if (!warning.isEmpty())
    out.push_back({QStringLiteral("a database error is a violation, not a refusal"), QStringLiteral("the monthly report"),
                   QStringLiteral("every statement runs"), warning});
  // The report's grid: a line per house with its months and their total.
  std::map<QString, Money> listed;
  Money year, total;
  db::Query grid(&c);
  grid.open(reports::MonthlyReportSql(QString()));
  for (grid.first(); !grid.eof(); grid.next()) {
    for (int m = 1; m <= 12; ++m)
      listed[QStringLiteral("%1%2").arg(today.year()).arg(m, 2, 10, QLatin1Char('0'))] +=
          grid.asMoney(QStringLiteral("month%1").arg(m));
    total += grid.asMoney(QStringLiteral("hj"));
  }
  for (const auto& [month, m] : want)
    if (month.startsWith(QString::number(today.year()))) year += m;
  if (total != year)
    out.push_back({QStringLiteral("reports: the monthly report's lines total what the documents received in the year"),
                   QString::number(today.year()), year.toText(), total.toText()});
  for (int m = 1; m <= 12; ++m) {
    const QString month = QStringLiteral("%1%2").arg(today.year()).arg(m, 2, 10, QLatin1Char('0'));
    const Money got = listed[month];
    if (got != want[month])
      out.push_back({QStringLiteral("reports: the monthly report totals what the documents received each month"), month,
                     want[month].toText(), got.toText()});
    const std::pair<const char*, Money> lines[] = {{"fw_code='其他支出'", expenses[month]},
                                                   {"iif(isnull(fw_code),'',fw_code)=''", unhoused[month]}};
    for (const auto& [line, expect] : lines) {
      const Money onLine = Money::fromVariant(
          c.scalar(QStringLiteral("select sum(month%1) from start_month where %2").arg(m).arg(QString::fromUtf8(line))));
      if (onLine != expect)
        out.push_back({QStringLiteral("reports: the monthly report's lines of other expenses and unhoused income"),
                       month + QLatin1Char(' ') + QString::fromUtf8(line), expect.toText(), onLine.toText()});
    }
  }
  if (!home) return out;
  // lodgehome's 实收未收 of this month and the last: received (check-ins by their start month,
  // bills by their own month, the rest by their day) and what the month's open bills ask.
  for (const QDate& day : {today, today.addMonths(-1)}) {
    const QString month = monthOf(day);
    Money received, unreceived;
    for (const auto& [id, x] : s.stays)
      if (monthOf(x.start) == month) received += x.received;
    for (const auto& [id, b] : s.bills) {
      if (b.month != month) continue;
      if (b.open)
        unreceived += b.due;
      else
        received += b.paid;
    }
    for (const auto& [id, f] : s.fees)
      if (monthOf(f.day) == month) received += f.received;
    for (const auto& [id, x] : s.checkouts)
      if (monthOf(x.day) == month) received -= x.refund;
    for (const Receipt& r : s.receipts)
      if (r.kind != u("车位费") && monthOf(r.day) == month) received += r.amount;
    for (const auto& [id, m] : other)
      if (monthOf(m.day) == month) received += m.expense ? -m.amount : m.amount;
    const home::RebuildResult r = home::BuildReceivedMonth(c, month);
    if (!r.ok())
      out.push_back({QStringLiteral("a database error is a violation, not a refusal"), QStringLiteral("实收 ") + month,
                     QStringLiteral("every statement runs"), r.failed});
    const Money got = Money::fromVariant(c.scalar(QStringLiteral("select sum(ssje) from dzday")));
    if (got != received)
      out.push_back({QStringLiteral("reports: 实收 totals what the documents received in the month"), month,
                     received.toText(), got.toText()});
    Money open;
    db::Query q(&c);
    q.open(home::UnreceivedMonthSql(month));
    for (q.first(); !q.eof(); q.next()) open += q.asMoney(QStringLiteral("je"));
    if (open != unreceived)
      out.push_back({QStringLiteral("reports: 未收 totals what the month's open bills ask"), month, unreceived.toText(),
                     open.toText()});
  }
  return out;
}

std::vector<Violation> CheckLedgers(db::Connection& c, bool home, const Snapshot& s, const OtherMoneyBook& other,
                                    bool byPeriodToo) {
  std::vector<Violation> out;
  const QString from = QStringLiteral("20000101"), to = QStringLiteral("29991231");
  for (const bool byPeriod : {false, true}) {
    if (byPeriod && !byPeriodToo) break;
    if (home) {
      if (byPeriod)
        homeledger::FillLedgerByPeriodDate(c, from, to);
      else
        homeledger::FillLedgerByDocDate(c, from, to);
    } else if (byPeriod) {
      ledger::FillLedgerByPeriodDate(c, from, to, QString());
    } else {
      ledger::FillLedgerByDocDate(c, from, to, QString());
    }
    const Table documents = expected(s, other, home, byPeriod);
    compare(documents, filled(c),
            byPeriod ? QStringLiteral("the ledger by period") : QStringLiteral("the ledger by document date"), &out);
    if (!byPeriod) checkDailyReport(c, documents, &out);
  }
  return out;
}

}  // namespace sim
