// The reports that compute amounts beyond the ledgers, the daily report and the monthly report by
// payment date: each rebuilt as its window rebuilds it and summed per day, month or kind and per
// column, against the documents of the snapshot added up here, each counted once.
#include <map>

#include "common/engine/dm_api.h"
#include "common/reports/charge_reports.h"
#include "common/reports/gross_profit.h"
#include "common/reports/income_expense.h"
#include "common/reports/stat_mx.h"
#include "common/reports/year_dashboard.h"
#include "common/reports/ylfx.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"
#include "simulator/world.h"

namespace sim {

void CompareSums(const Sums& want, const Sums& got, const QString& invariant, std::vector<Violation>* out) {
  std::map<QString, std::pair<Money, Money>> all;
  for (const auto& [k, m] : want) all[k].first = m;
  for (const auto& [k, m] : got) all[k].second = m;
  for (const auto& [k, v] : all)
    if (v.first != v.second) out->push_back({invariant, k, v.first.toText(), v.second.toText()});
}

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString monthText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }

void compare(const Sums& want, const Sums& got, const QString& invariant, std::vector<Violation>* out) {
  CompareSums(want, got, invariant, out);
}

// One money document as the charge ledger lists it: its kind, the day it is dated by (the money
// changed hands) and the day it fell due, its house or space code, and its amounts.
struct Doc {
  QString kind, code;
  QDate paidDay, dueDay;
  Money received, due, broughtIn;
};

std::vector<Doc> ledgerDocs(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, bool home) {
  std::vector<Doc> docs;
  auto codeOf = [&](qlonglong house) {
    const auto h = s.houses.find(house);
    return h == s.houses.end() ? QString() : h->second.code;
  };
  for (const auto& [id, x] : s.stays)
    docs.push_back({u("入住"), codeOf(x.house), x.paidOn, x.start, x.received, x.due, Money()});
  for (const auto& [id, b] : s.bills)
    if (!b.open)
      docs.push_back({u("收租水电"), codeOf(b.house), b.paidOn.isValid() ? b.paidOn : b.readOn, b.readOn, b.paid,
                      b.due, b.broughtIn});
  for (const auto& [id, f] : s.fees)
    docs.push_back({u("中途补费"), codeOf(f.house), f.day, f.day, f.received, f.items + f.broughtIn, f.broughtIn});
  for (const auto& [id, x] : s.checkouts)
    docs.push_back({u("退房"), codeOf(x.house), x.day, x.day, -x.refund, -x.refund, x.balance});
  // Bookings and parking fees name their house or space on their own rows.
  db::Query q(&c);
  q.open(QStringLiteral("select expand12,expand9,code from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next()) {
    const Money m = q.asMoney("expand12");
    docs.push_back({u("定金"), q.asString("code"), q.asDate("expand9"), q.asDate("expand9"), m, m, Money()});
  }
  if (home) {
    q.open(QStringLiteral("select hj,expand9,cw_code from cw_sf"));
    for (q.first(); !q.eof(); q.next()) {
      const Money m = q.asMoney("hj");
      docs.push_back({u("车位费"), q.asString("cw_code"), q.asDate("expand9"), q.asDate("expand9"), m, m, Money()});
    }
  }
  for (const auto& [id, m] : other) {
    const Money signedAmount = m.expense ? -m.amount : m.amount;
    const QString code =
        m.ofHouse ? c.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(id)).toString() : QString();
    docs.push_back({m.expense ? u("其他支出") : u("其他收入"), code, m.day, m.day, signedAmount, signedAmount, Money()});
  }
  return docs;
}

// 对帐审核: the ledger filled for a range (and a house, every other time) by payment or due date,
// its list narrowed to the house, per day, kind and column against the documents of the range.
void checkAuditLedger(db::Connection& c, DataModule& dm, bool home, const Snapshot& s, const std::vector<Doc>& docs,
                      const QDate& today, int turn, std::vector<Violation>* out) {
  ledger::LedgerFilter f;
  f.start = QDate(today.year(), today.month(), 1).addMonths(-1);
  f.end = today;
  // Every other turn the code of one house, the houses in turn.
  if (turn % 2 && !s.houses.empty()) f.house = std::next(s.houses.begin(), (turn / 2) % s.houses.size())->second.code;
  for (const bool byDue : {false, true}) {
    QString message;
    if (!ledger::FillLedger(dm, f, byDue, &message)) {
      out->push_back({QStringLiteral("reports: 对帐审核 fills a range whose start is not after its end"),
                      f.house, QStringLiteral("filled"), message});
      continue;
    }
    Sums want, got;
    auto add = [](Sums& sums, const QString& key, Money received, Money due, Money broughtIn) {
      sums[key + u(" 实收")] += received;
      sums[key + u(" 应收")] += due;
      sums[key + u(" 上期结余")] += broughtIn;
    };
    for (const Doc& d : docs) {
      // By due date check-ins and bills are chosen by the day they fell due; lodgedesk dates
      // their rows by it too, lodgehome by the day the money changed hands.
      const QDate chosen = byDue ? d.dueDay : d.paidDay;
      const QDate dated = byDue && !home ? d.dueDay : d.paidDay;
      if (!chosen.isValid() || chosen < f.start || chosen > f.end || !dated.isValid()) continue;
      if (!f.house.isEmpty() && !d.code.contains(f.house, Qt::CaseInsensitive)) continue;
      add(want, dayText(dated) + QLatin1Char(' ') + d.kind, d.received, d.due, d.broughtIn);
    }
    db::Query list(&c);
    list.open(ledger::LedgerListSql(f, home ? ProductKind::Home : ProductKind::Desk));
    for (list.first(); !list.eof(); list.next()) {
      QString kind = list.asString(QStringLiteral("czy"));
      if (kind.startsWith(u("收租水电"))) kind = u("收租水电");
      add(got, list.asString(QStringLiteral("thismonth")) + QLatin1Char(' ') + kind,
          list.asMoney(QStringLiteral("ssje")), list.asMoney(QStringLiteral("ysje")),
          list.asMoney(QStringLiteral("wsfy")));
    }
    compare(want, got,
            QStringLiteral("reports: 对帐审核 by %1 date lists the documents of its range%2, each once, per day, kind and "
                           "column")
                .arg(byDue ? QStringLiteral("due") : QStringLiteral("payment"),
                     f.house.isEmpty() ? QString() : QStringLiteral(" and house ") + f.house),
            out);
  }
}

// 收入支出分析图: money in and out on each day of this month and the last, by source.
void checkIncomeExpense(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, const QDate& today,
                        std::vector<Violation>* out) {
  for (const QDate& month : {today, today.addMonths(-1)}) {
    Sums want, got;
    auto add = [&](const QDate& day, Money in, Money outgoing) {
      if (monthText(day) != monthText(month)) return;
      want[QStringLiteral("%1 收入").arg(day.day())] += in;
      want[QStringLiteral("%1 支出").arg(day.day())] += outgoing;
    };
    for (const auto& [id, x] : s.stays) add(x.paidOn, x.received, Money());
    for (const auto& [id, m] : other) add(m.day, m.expense ? Money() : m.amount, m.expense ? m.amount : Money());
    db::Query q(&c);
    q.open(QStringLiteral("select expand12,expand9 from baseinfo where flag=29"));
    for (q.first(); !q.eof(); q.next()) {
      const Money m = q.asMoney("expand12");
      add(q.asDate("expand9"), m.fen() >= 0 ? m : Money(), m.fen() < 0 ? -m : Money());
    }
    // A check-out takes the deposits in and pays them out; rent kept is in, rent given back out.
    for (const auto& [id, x] : s.checkouts) {
      const Money keptBack = x.rentOwed.fen() >= 0 ? Money() : x.rentOwed;
      add(x.day, x.deposits - keptBack - x.refund, x.deposits - keptBack);
    }
    for (const auto& [id, b] : s.bills)
      if (!b.open) add(b.paidOn.isValid() ? b.paidOn : b.readOn, b.paid, Money());
    for (const auto& [id, f] : s.fees)
      add(f.day, f.received.fen() >= 0 ? f.received : Money(), f.received.fen() < 0 ? -f.received : Money());
    incomeexpense::FillDailyIncomeExpense(c, month.year(), month.month());
    q.open(incomeexpense::DailyIncomeExpenseSql());
    for (q.first(); !q.eof(); q.next()) {
      got[QStringLiteral("%1 收入").arg(q.asInt("dh"))] += q.asMoney("srxm");
      got[QStringLiteral("%1 支出").arg(q.asInt("dh"))] += q.asMoney("zcxm");
    }
    std::erase_if(want, [](const auto& kv) { return kv.second.fen() == 0; });
    std::erase_if(got, [](const auto& kv) { return kv.second.fen() == 0; });
    compare(want, got,
            QStringLiteral("reports: 收入支出 of %1 totals the documents of each day, in and out").arg(monthText(month)),
            out);
  }
}

// 毛利分析图: income and cost of each month of this year, what the documents charged.
void checkGrossProfit(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, const QDate& today,
                      std::vector<Violation>* out) {
  Sums want, got;
  auto add = [&](const QDate& day, Money income, Money cost) {
    if (!day.isValid() || day.year() != today.year()) return;
    want[QStringLiteral("%1 收入").arg(day.month())] += income;
    want[QStringLiteral("%1 成本").arg(day.month())] += cost;
  };
  for (const auto& [id, x] : s.stays) {
    Money charged = x.firstRent;
    for (Money m : x.customFees) charged += m;
    add(x.start, charged, Money());
  }
  for (const auto& [id, m] : other) add(m.day, m.expense ? Money() : m.amount, m.expense ? m.amount : Money());
  db::Query q(&c);
  q.open(QStringLiteral("select expand12,expand9 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next()) {
    // A booking given back lowers the cost of its month.
    const Money m = q.asMoney("expand12");
    add(q.asDate("expand9"), m.fen() >= 0 ? m : Money(), m.fen() < 0 ? m : Money());
  }
  for (const auto& [id, x] : s.checkouts) {
    Money charged = x.fees + x.penalty;
    for (Money m : x.meterFees) charged += m;
    if (x.rentOwed.fen() >= 0)
      add(x.day, charged + x.rentOwed, Money());
    else
      add(x.day, charged, x.rentOwed);
  }
  // A bill charges what it asks less the balance it brings in, paid or not, in its reading month.
  for (const auto& [id, b] : s.bills) add(b.readOn, b.due - b.broughtIn, Money());
  for (const auto& [id, f] : s.fees) {
    const Money charged = f.items - f.deposits;
    add(f.day, charged.fen() >= 0 ? charged : Money(), charged.fen() < 0 ? charged : Money());
  }
  grossprofit::BuildGrossProfit(c, today.year());
  q.open(QStringLiteral("select thismonth,je,je1 from stat_tj"));
  for (q.first(); !q.eof(); q.next()) {
    got[QStringLiteral("%1 收入").arg(q.asInt("thismonth"))] += q.asMoney("je");
    got[QStringLiteral("%1 成本").arg(q.asInt("thismonth"))] += q.asMoney("je1");
  }
  // The chart: each month's income less its cost.
  for (int m = 1; m <= 12; ++m)
    want[QStringLiteral("%1 毛利").arg(m)] = want[QStringLiteral("%1 收入").arg(m)] - want[QStringLiteral("%1 成本").arg(m)];
  q.open(grossprofit::GrossProfitSql());
  for (q.first(); !q.eof(); q.next()) got[QStringLiteral("%1 毛利").arg(q.asInt("thismonth"))] += q.asMoney("mll");
  std::erase_if(want, [](const auto& kv) { return kv.second.fen() == 0; });
  std::erase_if(got, [](const auto& kv) { return kv.second.fen() == 0; });
  compare(want, got, QStringLiteral("reports: 毛利 totals what the documents charged each month, income and cost"), out);
}

// The monthly charge report by due date: check-ins by their start, paid bills by their reading
// day, the rest by their own day.
void checkMonthByDueDate(db::Connection& c, bool home, const std::vector<Doc>& docs, const QDate& today,
                         std::vector<Violation>* out) {
  Sums want, got;
  for (const Doc& d : docs)
    if (d.dueDay.isValid() && d.dueDay.year() == today.year()) want[monthText(d.dueDay)] += d.received;
  const QStringList failed = reports::BuildMonthlyReport(c, QString::number(today.year()), {}, home, true);
  if (!failed.isEmpty())
    out->push_back({QStringLiteral("a database error is a violation, not a refusal"),
                    QStringLiteral("the monthly report by due date"), QStringLiteral("every statement runs"),
                    failed.join(QStringLiteral("; "))});
  for (int m = 1; m <= 12; ++m)
    got[QStringLiteral("%1%2").arg(today.year()).arg(m, 2, 10, QLatin1Char('0'))] =
        Money::fromVariant(c.scalar(QStringLiteral("select sum(month%1) from start_month").arg(m)));
  std::erase_if(want, [](const auto& kv) { return kv.second.fen() == 0; });
  std::erase_if(got, [](const auto& kv) { return kv.second.fen() == 0; });
  compare(want, got, QStringLiteral("reports: the monthly report by due date totals what the documents received"),
          out);
}

// 盈利分析: the dated pages over last month and this one (their charts and their grids' sums),
// and the deposits held by the current stays.
void checkProfitPages(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, const QDate& today,
                      std::vector<Violation>* out) {
  const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
  auto inRange = [&](const QDate& d) { return d.isValid() && d >= from && d <= today; };
  Sums want, got;
  auto sumRows = [&](const QString& page, const QString& sql, QStringList fields) {
    db::Query rows(&c);
    rows.open(sql);
    for (rows.first(); !rows.eof(); rows.next())
      for (const QString& field : fields) got[page + QLatin1Char(' ') + field] += rows.asMoney(field);
  };
  auto chart = [&](const QString& page, const QString& sql, bool byDay) {
    for (const ylfx::Point& p : ylfx::ChartPoints(c, sql))
      got[page + QLatin1Char(' ') + (byDay ? p.label : QStringLiteral("合计"))] += Money::fromYuan(p.value);
  };
  const QString f = dayText(from), t = dayText(today);
  // Penalties: each day's check-outs that charged one.
  for (const auto& [id, x] : s.checkouts) {
    if (!inRange(x.day)) continue;
    if (x.penalty.fen() > 0) {
      want[u("违约金 ") + dayText(x.day)] += x.penalty;
      want[u("违约金 wyj")] += x.penalty;
    }
    want[u("退房 yj")] += x.deposits;
    want[u("退房 wyj")] += x.penalty;
    want[u("退房 ") + dayText(x.day)] += Money::fromYuan(1);
  }
  ylfx::Queries q = ylfx::DatedQueries(ylfx::PageKind::Penalty, f, t);
  chart(u("违约金"), q.chart, true);
  sumRows(u("违约金"), q.list, {QStringLiteral("wyj")});
  q = ylfx::DatedQueries(ylfx::PageKind::Checkouts, f, t);
  chart(u("退房"), q.chart, true);
  sumRows(u("退房"), q.list, {QStringLiteral("yj"), QStringLiteral("wyj")});
  // Check-ins by their start: counted per day, their deposits, first period, due and received.
  for (const auto& [id, x] : s.stays) {
    if (!inRange(x.start)) continue;
    want[u("入住 ") + dayText(x.start)] += Money::fromYuan(1);
    want[u("入住 sbyj")] += x.depositTotal;
    want[u("入住 yjfy")] += x.firstRent;
    want[u("入住 ysje")] += x.due;
    want[u("入住 hj")] += x.received;
  }
  q = ylfx::DatedQueries(ylfx::PageKind::Checkins, f, t);
  chart(u("入住"), q.chart, true);
  sumRows(u("入住"), q.list, {QStringLiteral("sbyj"), QStringLiteral("yjfy"), QStringLiteral("ysje"), QStringLiteral("hj")});
  for (const auto& [id, m] : other) {
    if (!inRange(m.day)) continue;
    const QString page = m.expense ? u("其他支出") : u("其他收入");
    want[page + u(" 合计")] += m.amount;
    want[page + u(" expand12")] += m.amount;
  }
  for (const auto& [kind, page] : {std::pair{ylfx::PageKind::OtherIncome, u("其他收入")},
                                   std::pair{ylfx::PageKind::OtherExpense, u("其他支出")}}) {
    q = ylfx::DatedQueries(kind, f, t);
    chart(page, q.chart, false);
    sumRows(page, q.list, {QStringLiteral("expand12")});
  }
  for (const auto& [id, x] : s.stays)
    if (x.current) want[u("目前押金 sbyj")] += x.depositTotal;
  sumRows(u("目前押金"), ylfx::DepositsSql(), {QStringLiteral("sbyj")});
  std::erase_if(want, [](const auto& kv) { return kv.second.fen() == 0; });
  std::erase_if(got, [](const auto& kv) { return kv.second.fen() == 0; });
  compare(want, got,
          QStringLiteral("reports: 盈利分析's pages total the documents of their range, per day and column (counts "
                         "as yuan)"),
          out);
}

// lodgehome's 实收明细表 and 未收明细表 of this month and the last, and the monthly roll's bills,
// new tenancies and refunds.
void checkHomeDetails(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, const QDate& today,
                      std::vector<Violation>* out) {
  for (const QDate& day : {today, today.addMonths(-1)}) {
    // The month as the window's year and month boxes give it.
    const QString month = home::MonthText(day.year(), day.month());
    Sums want, got;
    for (const auto& [id, x] : s.stays)
      if (monthText(x.start) == month) {
        want[u("实收 入住")] += x.received;
        want[u("实收 入住 押金")] += x.depositTotal;
        want[u("实收 入住 首期租金")] += x.firstRent;
      }
    for (const auto& [id, x] : s.checkouts)
      if (monthText(x.day) == month) want[u("实收 退房")] -= x.refund;
    for (const auto& [id, b] : s.bills) {
      if (b.month != month) continue;
      if (b.open) {
        want[u("未收 收租水电")] += b.due;
      } else {
        want[u("实收 收租水电")] += b.paid;
        want[u("月报 实收")] += b.paid;
      }
      want[u("月报 应收")] += b.due;
    }
    for (const auto& [id, f] : s.fees)
      if (monthText(f.day) == month) want[u("实收 中途补费")] += f.received;
    for (const auto& [id, m] : other)
      if (monthText(m.day) == month) want[m.expense ? u("实收 其他支出") : u("实收 其他收入")] += m.expense ? -m.amount : m.amount;
    db::Query q(&c);
    q.open(QStringLiteral("select expand12,expand9 from baseinfo where flag=29"));
    for (q.first(); !q.eof(); q.next())
      if (monthText(q.asDate("expand9")) == month) want[u("实收 定金")] += q.asMoney("expand12");
    // The roll: the tenancies paid in the month, the refunds settled in it.
    for (const auto& [id, x] : s.stays)
      if (monthText(x.paidOn) == month) want[u("月报 新租")] += x.received;
    q.open(QStringLiteral("select tfje,cldate from tf"));
    for (q.first(); !q.eof(); q.next())
      if (monthText(q.asDate("cldate")) == month) want[u("月报 退房")] += q.asMoney("tfje");

    auto failed = [&](const home::RebuildResult& r, const char* what) {
      if (!r.ok())
        out->push_back({QStringLiteral("a database error is a violation, not a refusal"), u(what) + QLatin1Char(' ') + month,
                        QStringLiteral("every statement runs"), r.failed});
    };
    failed(home::BuildReceivedDetail(c, month), "实收明细表");
    q.open(home::LedgerListSql());
    for (q.first(); !q.eof(); q.next()) {
      const QString kind = q.asString("czy").section(QChar(0x2605), 0, 0);
      got[u("实收 ") + kind] += q.asMoney("ssje");
      if (kind == u("入住")) {
        got[u("实收 入住 押金")] += q.asMoney("cqgf");
        got[u("实收 入住 首期租金")] += q.asMoney("zj");
      }
    }
    failed(home::BuildUnreceivedDetail(c, month), "未收明细表");
    got[u("未收 收租水电")] += Money::fromVariant(c.scalar(QStringLiteral("select sum(ysje) from dzday")));
    failed(home::BuildMonthlyRoll(c, month), "月报表");
    // The roll's grid, each line with its house.
    q.open(home::MonthlyRollSql());
    for (q.first(); !q.eof(); q.next()) {
      got[u("月报 应收")] += q.asMoney("ysje");
      got[u("月报 实收")] += q.asMoney("ssje");
      got[u("月报 新租")] += q.asMoney("xzje");
      got[u("月报 退房")] += q.asMoney("tfje");
    }
    std::erase_if(want, [](const auto& kv) { return kv.second.fen() == 0; });
    std::erase_if(got, [](const auto& kv) { return kv.second.fen() == 0; });
    compare(want, got,
            QStringLiteral("reports: lodgehome's statistics of %1 total the documents, per kind and column").arg(month),
            out);
  }
}

// The year dashboard's money of each let house: the rent collected under its contract (the
// check-in's first rent and the paid bills' rent, less the balance still owed), the arrears (a
// month's rent for each month the rent is overdue, and the balance) and the rent paid ahead
// beyond next month.
// The reminder dates count from the utilities date when the meters are read monthly, as the window sets.
void checkYearDashboard(db::Connection& c, const Snapshot& s, const QDate& today, bool utilitiesMonthly,
                        std::vector<Violation>* out) {
  const Sums want = DashboardMoney(s, today);
  Sums got;
  dash::Options o;
  o.year = QString::number(today.year());
  o.utilitiesMonthly = utilitiesMonthly;
  dash::BuildYearDashboard(c, o);
  db::Query q(&c);
  q.open(QStringLiteral("select fw_code,hj,dqqf,dqys from start_month_yw where expand10=true"));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    if (!want.count(code + u(" 收租合计"))) continue;
    got[code + u(" 收租合计")] = q.asMoney("hj");
    got[code + u(" 欠费")] = q.asMoney("dqqf");
    got[code + u(" 预收")] = q.asMoney("dqys");
  }
  compare(want, got,
          QStringLiteral("reports: the year dashboard's rent collected, arrears and prepaid rent follow the documents"),
          out);
}

}  // namespace

Sums DashboardMoney(const Snapshot& s, const QDate& today) {
  auto months = [](const QDate& a, const QDate& b) { return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month()); };
  Sums want;
  for (const auto& [id, house] : s.houses) {
    const qlonglong stay = s.currentStay(id);
    if (!house.let || !stay) continue;
    const Stay& t = s.stays.at(stay);
    if (t.contract.isEmpty()) continue;
    Money collected = t.firstRent - house.balance;
    for (const auto& [bid, b] : s.bills)
      if (!b.open && b.contract == t.contract && b.house == id) collected += b.rent;
    want[house.code + u(" 收租合计")] = collected;
    Money arrears = house.balance, prepaid;
    if (house.paidTo.isValid()) {
      if (monthText(house.paidTo) != monthText(today) && house.paidTo < today)
        arrears += house.rent * months(house.paidTo, today);
      if (house.paidTo > today && months(today, house.paidTo) > 1) prepaid = house.rent * (months(today, house.paidTo) - 1);
    }
    want[house.code + u(" 欠费")] = arrears;
    want[house.code + u(" 预收")] = prepaid;
  }
  return want;
}

std::vector<Violation> CheckMoreReports(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                        const OtherMoneyBook& other, const QDate& today, int turn) {
  std::vector<Violation> out;
  const std::vector<Doc> docs = ledgerDocs(c, s, other, home);
  checkAuditLedger(c, dm, home, s, docs, today, turn, &out);
  checkIncomeExpense(c, s, other, today, &out);
  checkGrossProfit(c, s, other, today, &out);
  checkMonthByDueDate(c, home, docs, today, &out);
  checkProfitPages(c, s, other, today, &out);
  checkYearDashboard(c, s, today, dm.appSettings().UtilitiesMonthly == QLatin1String("1"), &out);
  if (home) checkHomeDetails(c, s, other, today, &out);
  for (Violation& v : CheckReportViews(c, dm, home, s, other, today, turn)) out.push_back(v);
  for (Violation& v : CheckReportColumns(c, dm, home, s, today, turn)) out.push_back(v);
  for (Violation& v : CheckLineMonths(c, dm, home, s, other, today, turn)) out.push_back(v);
  for (Violation& v : CheckReportFeeColumns(c, dm, home, s, today)) out.push_back(v);
  return out;
}

void World::checkMoreReports(std::vector<Violation>* v) {
  try {
    for (Violation& w : CheckMoreReports(conn(), *dm_, program_ == Program::Home, last_, otherBook_, today_,
                                         commands_ / kMoreReportsEvery))
      v->push_back(w);
  } catch (const std::exception& e) {
    v->push_back({QStringLiteral("a database error is a violation, not a refusal"), QStringLiteral("the reports"),
                  QStringLiteral("the reports"), QString::fromUtf8(e.what())});
  }
  // The year dashboard writes the let houses' reminder dates as its window does: the next
  // command starts from the file as it left it.
  last_ = Snapshot::read(conn());
}

}  // namespace sim
