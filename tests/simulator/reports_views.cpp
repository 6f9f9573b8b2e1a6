// The report windows that show amounts per house or per page, each rebuilt as its window
// rebuilds it and read through the statement its grid opens: the house overview, the rent
// falling due in a year, the year dashboard's counters, lists and single-house refresh, and the
// profit analysis's footers; the expected figures come from the documents of the snapshot.
#include <QHash>
#include <map>
#include <set>

#include "common/engine/dm_api.h"
#include "common/reports/house_overview.h"
#include "common/reports/rent_falling_due.h"
#include "common/reports/year_dashboard.h"
#include "common/reports/ylfx.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString monthOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }
int monthsFrom(const QDate& a, const QDate& b) { return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month()); }

// What the reports read of a house row beyond the snapshot: its building, its booking mark, the
// days its reminder comes before the rent date.
struct HouseRow {
  QString building, mark;
  QVariant reminderDays;
};
QHash<qlonglong, HouseRow> houseRows(db::Connection& c) {
  QHash<qlonglong, HouseRow> rows;
  db::Query q(&c);
  q.open(QStringLiteral("select id,expand7,tp,tq_ts from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next())
    rows.insert(q.asInt("id"), {q.asString("expand7"), q.asString("tp").trimmed(), q.value(QStringLiteral("tq_ts"))});
  return rows;
}

// The booking deposits held on each house code.
std::map<QString, Money> bookingsByCode(db::Connection& c) {
  std::map<QString, Money> out;
  db::Query q(&c);
  q.open(QStringLiteral("select code,expand12 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next()) out[q.asString("code").toLower()] += q.asMoney("expand12");
  return out;
}

// The current stay of a let house, 0 for a vacant house or a let one without exactly one.
qlonglong onlyCurrentStay(const Snapshot& s, qlonglong house) {
  qlonglong found = 0;
  int n = 0;
  for (const auto& [id, t] : s.stays)
    if (t.current && t.house == house) found = id, ++n;
  return n == 1 ? found : 0;
}

// Amounts of documents grouped by the tenant they name: the overview takes the first group in
// the tenant's order.
Money firstGroup(const std::map<QString, Money>& byTenant) {
  return byTenant.empty() ? Money() : byTenant.begin()->second;
}

// The amount columns of a document row by id, of every row of a table: what the overview's let
// lines copy of the bills, check-ins and check-outs.
using Fees = std::map<QString, Money>;
std::map<qlonglong, Fees> feesById(db::Connection& c, const char* table, const QStringList& columns) {
  std::map<qlonglong, Fees> out;
  db::Query q(&c);
  q.open(QStringLiteral("select id,%1 from %2").arg(columns.join(QLatin1Char(',')), QLatin1String(table)));
  for (q.first(); !q.eof(); q.next())
    for (const QString& col : columns) out[q.asInt("id")][col] = q.asMoney(col);
  return out;
}
void addFees(Fees& to, const Fees& from) {
  for (const auto& [col, m] : from) to[col] += m;
}

// 房屋综合情况: the lines of a month by due date or by rent collected, of every house or of one
// building: received and due in the month, arrears, prepaid rent, booking deposits, the state,
// the kind of charge and the tenant named (with his stay's phone), with the extra lines of a check-out ("(退)") and of a check-in in a month
// with a paid bill ("(入)").
void checkHouseOverviewOf(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today, const QDate& month,
                          bool byRentCollected, const QString& building, std::vector<Violation>* out) {
  overview::Options o;
  o.byRentCollected = byRentCollected;
  o.year = month.year();
  o.month = month.month();
  o.building = building;
  o.utilitiesMonthly = dm.appSettings().UtilitiesMonthly == QLatin1String("1");
  o.today = today;
  // The query's day: the month's own day of today, the month's last day when it is shorter.
  const QDate first(o.year, o.month, 1);
  const QDate queryDay(o.year, o.month, std::min(today.day(), first.daysInMonth()));
  const QString m = monthOf(queryDay), next = monthOf(queryDay.addMonths(1));
  const QHash<qlonglong, HouseRow> rows = houseRows(c);
  const std::map<QString, Money> bookings = bookingsByCode(c);

  // The fee columns of a let line: a bill's, a check-in's (each under the line's column), a
  // check-out's.
  static const QStringList kBillFees = {u("fwzj"),   u("rsfy"),   u("lsfy"),   u("ydfy"),   u("mqfy"),   u("dsf"),
                                        u("swf"),    u("field1"), u("field2"), u("field3"), u("field4"), u("field5"),
                                        u("field6"), u("ft_sf"),  u("ft_df"),  u("znj")};
  static const QStringList kCheckoutFees = {u("thfz"),   u("yj1"),    u("yj2"),    u("yj3"),    u("yj4"),
                                            u("rsfy"),   u("lsfy"),   u("ydfy"),   u("mqfy"),   u("dsf"),
                                            u("swf"),    u("field1"), u("field2"), u("field3"), u("field4"),
                                            u("field5"), u("field6")};
  static const QStringList kLineFees = kBillFees + QStringList{u("yj1"), u("yj2"), u("yj3"), u("yj4")};
  const std::map<qlonglong, Fees> billFees = feesById(c, "cb", kBillFees);
  std::map<qlonglong, Fees> checkinFees;
  for (auto& [id, f] : feesById(c, "client_into",
                                {u("yjfy"), u("yj1"), u("yj2"), u("yj3"), u("yj4"), u("rzds"), u("rzqt"), u("field1"),
                                 u("field2"), u("field3"), u("field4"), u("field5"), u("field6")})) {
    Fees& line = checkinFees[id];
    for (const auto& [col, m] : f)
      line[col == u("yjfy") ? u("fwzj") : col == u("rzds") ? u("dsf") : col == u("rzqt") ? u("swf") : col] = m;
  }
  std::map<qlonglong, Fees> checkoutFees;
  for (auto& [id, f] : feesById(c, "tf", kCheckoutFees)) {
    Fees& line = checkoutFees[id];
    for (const auto& [col, m] : f)
      line[col == u("thfz") ? u("fwzj") : col] = col.startsWith(u("yj")) ? -m : m;
  }
  // The columns a line shows of the month's check-ins when it shows no paid bill.
  static const QStringList kCheckinColumns = {u("fwzj"),   u("yj1"),    u("yj2"),    u("yj3"),    u("yj4"),
                                              u("dsf"),    u("swf"),    u("field1"), u("field2"), u("field3"),
                                              u("field4"), u("field5"), u("field6")};

  Sums want, got;
  std::set<QString> unsure;  // lines whose first group the documents leave open
  auto showFees = [&](const QString& code, const Fees& fees) {
    for (const auto& [col, m] : fees) want[code + u(" 费用 ") + col] = m;
  };
  auto line = [&](const QString& code, Money received, Money due, Money arrears, Money prepaid, Money booked,
                  const QString& state, const QString& kind) {
    want[code + u(" 已收金额")] = received;
    want[code + u(" 未收金额")] = due;
    want[code + u(" 欠费租金")] = arrears;
    want[code + u(" 预收租金")] = prepaid;
    want[code + u(" 定金")] = booked;
    want[code + u(" 状态 ") + state] = Money::fromYuan(1);
    want[code + u(" 收费类型 ") + kind] = Money::fromYuan(1);
  };
  for (const auto& [id, h] : s.houses) {
    if (!rows.value(id).building.contains(o.building.trimmed(), Qt::CaseInsensitive)) continue;
    const auto checkoutsInMonth = [&] {
      std::vector<const Checkout*> found;
      for (const auto& [xid, x] : s.checkouts)
        if (x.house == id && monthOf(x.day) == m) found.push_back(&x);
      return found;
    }();
    if (!h.let) {
      // A vacant house: the month's check-outs given back, its bills of the month received.
      Money received;
      for (const Checkout* x : checkoutsInMonth) received -= x->refund;
      for (const auto& [bid, b] : s.bills)
        if (b.house == id && monthOf(b.paidTo) == m) received += b.paid;
      const auto booked = bookings.find(h.code.toLower());
      line(h.code, received, Money(), Money(), Money(), booked == bookings.end() ? Money() : booked->second, u("空房"),
           u("收租水电"));
      continue;
    }
    // A let house without exactly one current stay has no line of its own to check.
    if (!onlyCurrentStay(s, id)) {
      unsure.insert(h.code);
      continue;
    }
    const QDate until = h.paidTo;
    int arrearsMonths = 0, prepaidMonths = 0;
    if (until.isValid() && monthOf(until) != m && until < queryDay) arrearsMonths = monthsFrom(until, queryDay);
    if (until.isValid() && until > queryDay) prepaidMonths = monthsFrom(queryDay, until) - (o.byRentCollected ? 0 : 1);
    prepaidMonths = std::max(prepaidMonths, 0);
    // Due in the month: the open bills of the month (by rent collected: of next month's rent
    // date) for a house whose rent runs out in it, else a month's rent.
    Money due;
    const QString dueMonth = o.byRentCollected ? next : m;
    // The kind of charge: the check-in's until the month's bills say otherwise; a line whose rent
    // runs out in the month without its bill read yet shows the meters unread.
    QString kind = u("入住");
    // The tenant the line names: the current stay's, the due bill's, the paid bill's, each in turn.
    QString tenant = s.stays.at(onlyCurrentStay(s, id)).tenant;
    // The line's fees: the due month's open bills', until the month's receipts replace them.
    Fees fees;
    if (monthOf(until) == dueMonth) {
      std::map<QString, Money> open;
      std::map<QString, Fees> openFees;
      for (const auto& [bid, b] : s.bills)
        if (b.house == id && b.open && (o.byRentCollected ? monthOf(b.paidTo) : b.month) == dueMonth) {
          open[b.tenant] += b.due;
          addFees(openFees[b.tenant], billFees.at(bid));
        }
      if (open.size() > 1) unsure.insert(h.code);
      due = open.empty() ? h.rent : firstGroup(open);
      kind = open.empty() ? u("未抄表") : u("收租水电");
      if (!open.empty()) tenant = open.begin()->first, fees = openFees.begin()->second;
    }
    const Money arrears = h.rent * arrearsMonths + h.balance;
    const Money prepaid = h.rent * prepaidMonths;
    if (o.byRentCollected && prepaidMonths > 0) due = Money();
    // Received: on a line that owes nothing beyond its balance or has paid ahead, the month's
    // paid bills, else the month's check-ins; a check-out of the month on a line of its own.
    Money received;
    if ((due + arrears + prepaid - h.balance).isZero() || prepaid > Money()) {
      std::map<QString, Money> paid;
      std::map<QString, Fees> paidFees;
      for (const auto& [bid, b] : s.bills)
        if (b.house == id && !b.open && (o.byRentCollected ? monthOf(b.paidTo) : b.month) == m) {
          paid[b.tenant] += b.paid;
          addFees(paidFees[b.tenant], billFees.at(bid));
        }
      std::map<QDate, Money> checkins;
      std::map<QDate, Fees> checkinsFees;
      Money checkedIn;
      Fees checkedInFees;
      for (const auto& [sid, x] : s.stays)
        if (x.current && x.house == id && monthOf(o.byRentCollected ? x.paidTo : x.start) == m) {
          checkins[x.paidTo] += x.received;
          checkedIn += x.received;
          addFees(checkinsFees[x.paidTo], checkinFees.at(sid));
          addFees(checkedInFees, checkinFees.at(sid));
        }
      if (paid.size() > 1 || checkins.size() > 1) unsure.insert(h.code);
      if (paid.empty()) {
        received = checkedIn;
        kind = u("入住");
        for (const QString& col : kCheckinColumns) fees[col] = checkedInFees[col];
      } else {
        received = firstGroup(paid);
        kind = u("收租水电");
        if (!checkins.empty()) {
          line(h.code + u("(入)"), checkins.begin()->second, {}, {}, {}, {}, u("已收"), u("入住"));
          want[h.code + u("(入) 客户 ") + tenant] = Money::fromYuan(1);
          showFees(h.code + u("(入)"), checkinsFees.begin()->second);
        }
        tenant = paid.begin()->first;
        for (const QString& col : kBillFees) fees[col] = paidFees.begin()->second[col];
      }
      if (checkoutsInMonth.size() > 1) unsure.insert(h.code + u("(退)"));
      if (!checkoutsInMonth.empty()) {
        line(h.code + u("(退)"), -checkoutsInMonth.front()->refund, {}, {}, {}, {}, u("已收"), u("退房"));
        showFees(h.code + u("(退)"), checkoutFees.at(checkoutsInMonth.front()->id));
      }
    }
    showFees(h.code, fees);
    QString state = received > Money() ? u("已收") : QString();
    if (due > Money()) state = u("未收");
    if (state.isEmpty()) state = u("已收");
    if (until.isValid() && until < today) state = u("欠费"), kind.clear();
    line(h.code, received, due, arrears, prepaid, Money(), state, kind);
    want[h.code + u(" 客户 ") + tenant] = Money::fromYuan(1);
    // The phone of the house's current stay.
    want[h.code + u(" 电话 ") +
         c.scalar(QStringLiteral("select lxdh from client_into where id=%1").arg(onlyCurrentStay(s, id))).toString()] =
        Money::fromYuan(1);
  }

  overview::BuildHouseOverview(c, o);
  CheckOverviewLineCopies(c, s, out);
  db::Query q(&c);
  q.open(overview::OverviewListSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    got[code + u(" 已收金额")] += q.asMoney("bysf");
    got[code + u(" 未收金额")] += q.asMoney("byws");
    got[code + u(" 欠费租金")] += q.asMoney("dqqf");
    got[code + u(" 预收租金")] += q.asMoney("dqys");
    got[code + u(" 定金")] += q.asMoney("dj");
    got[code + u(" 状态 ") + q.asString("nbbm")] += Money::fromYuan(1);
    got[code + u(" 收费类型 ") + q.asString("sflx")] += Money::fromYuan(1);
    if (q.asBool("expand10") && !code.endsWith(u("(退)"))) got[code + u(" 客户 ") + q.asString("khname")] += Money::fromYuan(1);
    if (q.asBool("expand10") && !code.contains(QLatin1Char('('))) got[code + u(" 电话 ") + q.asString("mj1")] += Money::fromYuan(1);
    if (q.asBool("expand10"))
      for (const QString& col : kLineFees) got[code + u(" 费用 ") + col] += q.asMoney(col);
  }
  for (const QString& code : unsure) {
    std::erase_if(want, [&](const auto& kv) { return kv.first.startsWith(code + QLatin1Char(' ')); });
    std::erase_if(got, [&](const auto& kv) { return kv.first.startsWith(code + QLatin1Char(' ')); });
  }
  std::erase_if(want, [](const auto& kv) { return kv.second.isZero(); });
  std::erase_if(got, [](const auto& kv) { return kv.second.isZero(); });
  CompareSums(want, got,
              QStringLiteral("reports: 房屋综合情况 of %1 by %2%3 follows the documents (states counted as yuan)")
                  .arg(m, o.byRentCollected ? u("收取租金") : u("应收日期"),
                       o.building.isEmpty() ? QString() : u(" in building ") + o.building.trimmed()),
              out);
}

void checkHouseOverview(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today, int turn,
                        std::vector<Violation>* out) {
  QDate month = (turn / 2) % 2 ? today.addMonths(-1) : today;
  const bool byRentCollected = turn % 2;
  // By rent collected, every other time the month before one whose open bill ends in the month its
  // house is paid to (a bill of the meters alone): the line of such a house shows that bill.
  if (byRentCollected && (turn / 8) % 2) {
    const QDate end = c.scalar(QStringLiteral("select min(a.zjyxq) from cb a,baseinfo b where a.isover=false and "
                                              "b.flag=4 and b.id=a.fw_id and year(a.zjyxq)=year(b.zjyxq) and "
                                              "month(a.zjyxq)=month(b.zjyxq)"))
                          .toDate();
    if (end.isValid()) month = end.addMonths(-1);
  }
  checkHouseOverviewOf(c, dm, s, today, month, byRentCollected,
                       (turn / 4) % 3 == 0 ? QString() : (turn / 4) % 3 == 1 ? QStringLiteral("A") : QStringLiteral(" B "),
                       out);
  // By due date, also the month a let house's rent runs out in: every other time one with an open
  // bill of that month (the line shows the bill and the tenant it names), else one not yet passed
  // (without its bill, the line shows the meters unread).
  std::vector<QDate> billed, ahead;
  for (const auto& [id, h] : s.houses) {
    if (!h.let || !h.paidTo.isValid() || monthOf(h.paidTo) == monthOf(month)) continue;
    if (h.paidTo >= today) ahead.push_back(h.paidTo);
    for (const auto& [bid, b] : s.bills)
      if (b.house == id && b.open && b.month == monthOf(h.paidTo)) billed.push_back(h.paidTo);
  }
  const std::vector<QDate>& months = (turn / 2) % 2 && !billed.empty() ? billed : ahead;
  if (!months.empty()) checkHouseOverviewOf(c, dm, s, today, months[turn % months.size()], false, QString(), out);
  // Every other time a month in which a current stay checked in and a bill of its house was paid
  // (by rent collected: the month its first period and the paid bill end in): the house's line
  // shows the bill, a line of its own "(入)" the check-in.
  if ((turn / 16) % 2 == 0) return;
  std::vector<std::pair<QDate, bool>> both;
  for (const auto& [sid, x] : s.stays) {
    if (!x.current) continue;
    for (const auto& [bid, b] : s.bills) {
      if (b.house != x.house || b.open) continue;
      if (b.month == monthOf(x.start)) both.push_back({x.start, false});
      if (monthOf(b.paidTo) == monthOf(x.paidTo)) both.push_back({x.paidTo, true});
    }
  }
  if (!both.empty()) {
    const auto& [day, byRentCollected] = both[turn % both.size()];
    checkHouseOverviewOf(c, dm, s, today, day, byRentCollected, QString(), out);
  }
}

// 本年预收费情况: for each let house one payment of its cycle every cycle after the month its rent
// is paid to, up to the cycle before its contract ends; per house and month, and the chart's months.
void checkRentFallingDue(db::Connection& c, const Snapshot& s, const QDate& today, int turn,
                         std::vector<Violation>* out) {
  static const char* const kCycles[] = {"月交租",   "双月交租", "季度交租", "四月交租",   "五月交租",  "半年交租",
                                        "七月交租", "八月交租", "九月交租", "十月交租", "十一月交租", "年交租"};
  const int year = today.year() + turn % 2;
  Sums want, got;
  for (const auto& [id, h] : s.houses) {
    const qlonglong stay = h.let ? onlyCurrentStay(s, id) : 0;
    if (!stay) continue;
    const Stay& t = s.stays.at(stay);
    int cycle = 0;
    for (int i = 0; i < 12; ++i)
      if (t.cycle.trimmed() == u(kCycles[i])) cycle = i + 1;
    const QDate paidTo = h.paidTo, end = t.contractEnd;
    if (!cycle || !paidTo.isValid() || paidTo.year() > year || (end.isValid() && end.year() < year)) continue;
    const int from = paidTo.year() < year ? 1 : paidTo.month() + cycle;
    const int to = end.isValid() && end.year() <= year ? end.month() - cycle : 12;
    for (int month = from; month <= to; month += cycle) {
      want[h.code + QStringLiteral(" %1").arg(month)] += h.rent * cycle;
      want[h.code + u(" 预收总额")] += h.rent * cycle;
      want[u("图 %1").arg(month)] += h.rent * cycle;
    }
  }
  QStringList skipped;
  rentdue_year::BuildRentFallingDue(c, year, &skipped);
  if (!skipped.isEmpty())
    out->push_back({QStringLiteral("reports: 本年预收费情况 reads every house's rent"), skipped.join(QLatin1Char(',')),
                    QStringLiteral("none skipped"), QStringLiteral("skipped")});
  db::Query q(&c);
  q.open(rentdue_year::RentFallingDueListSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    for (int month = 1; month <= 12; ++month)
      got[code + QStringLiteral(" %1").arg(month)] += q.asMoney(QStringLiteral("month%1").arg(month));
    got[code + u(" 预收总额")] += q.asMoney("htze");
  }
  q.open(rentdue_year::RentFallingDueChartSql());
  for (q.first(); !q.eof(); q.next()) got[u("图 %1").arg(q.asInt("je"))] += q.asMoney("je1");
  std::erase_if(want, [](const auto& kv) { return kv.second.isZero(); });
  std::erase_if(got, [](const auto& kv) { return kv.second.isZero(); });
  CompareSums(want, got, QStringLiteral("reports: 本年预收费情况 of %1 per house and month follows the rents and cycles").arg(year),
              out);
}

// The list and counter of contracts ending, with the days the settings may give set so that one
// house's contract ends on the last day counted, then on the day after it.
void checkContractEndingEdge(db::Connection& c, const std::vector<std::pair<QString, QDate>>& ends,
                             const QDate& today, int turn, std::vector<Violation>* out) {
  std::vector<int> edges;
  for (const auto& [code, end] : ends)
    if (today.daysTo(end) >= 2) edges.push_back(static_cast<int>(today.daysTo(end)));
  if (edges.empty()) return;
  const int days = edges[turn % edges.size()];
  db::Query q(&c);
  for (const int expiry : {days, days - 1}) {
    std::set<QString> want, got;
    for (const auto& [code, end] : ends)
      if (end <= today.addDays(expiry)) want.insert(code);
    q.open(dash::ListSql(dash::ListFilter::ContractEnding, QString(), today, expiry));
    for (q.first(); !q.eof(); q.next()) got.insert(q.asString("fw_code").toLower());
    const int counted = dash::CountLines(c, today, expiry).contractEnding;
    if (want != got || counted != static_cast<int>(want.size()))
      out->push_back({QStringLiteral("reports: the year dashboard's contracts ending within %1 days are those ending by "
                                     "that day, counted")
                          .arg(expiry),
                      u("合同到期"),
                      QStringList(want.begin(), want.end()).join(QLatin1Char(',')) +
                          QStringLiteral(" (%1)").arg(want.size()),
                      QStringList(got.begin(), got.end()).join(QLatin1Char(',')) + QStringLiteral(" (%1)").arg(counted)});
  }
}

// The year dashboard as BuildYearDashboard left it: its five counters and the lists behind them,
// and the list of the houses whose code holds a drawn part.
void checkDashboardLists(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today, int turn,
                         std::vector<Violation>* out) {
  const Settings& st = dm.appSettings();
  const int expiry = st.ContractExpiryDays.toInt() > 0 ? st.ContractExpiryDays.toInt() : 60;
  const bool utilitiesMonthly = st.UtilitiesMonthly == QLatin1String("1");
  const QHash<qlonglong, HouseRow> rows = houseRows(c);
  using Filter = dash::ListFilter;
  const std::pair<Filter, const char*> filters[] = {{Filter::Vacant, "空房"},
                                                     {Filter::Booked, "定房"},
                                                     {Filter::Overdue, "欠费"},
                                                     {Filter::DueNow, "应收"},
                                                     {Filter::ContractEnding, "合同到期"}};
  std::map<Filter, std::set<QString>> want, got;
  const QString part = s.houses.empty() ? QString()
                                        : std::next(s.houses.begin(), turn % s.houses.size())->second.code.right(2);
  std::set<QString> wantAll, gotAll;
  std::vector<std::pair<QString, QDate>> ends;  // the let houses' contract ends
  for (const auto& [id, h] : s.houses) {
    const qlonglong stay = h.let ? onlyCurrentStay(s, id) : 0;
    if (h.let && !stay) continue;
    const QString code = h.code.toLower();
    if (code.contains(part.toLower())) wantAll.insert(code);
    if (!rows.value(id).mark.isEmpty()) want[Filter::Booked].insert(code);
    if (!h.let) {
      want[Filter::Vacant].insert(code);
      continue;
    }
    if ((h.paidTo.isValid() && h.paidTo < today) || h.balance > Money()) want[Filter::Overdue].insert(code);
    // The reminder comes its days before the rent date (the utilities date when read monthly).
    const QDate basis = utilitiesMonthly ? h.settleValid : h.paidTo;
    const QVariant days = rows.value(id).reminderDays;
    if (basis.isValid() && !days.isNull() && basis.addDays(-days.toLongLong()) <= today && h.paidTo.isValid() &&
        h.paidTo >= today)
      want[Filter::DueNow].insert(code);
    const QDate end = s.stays.at(stay).contractEnd;
    if (end.isValid() && end <= today.addDays(expiry)) want[Filter::ContractEnding].insert(code);
    if (end.isValid()) ends.emplace_back(code, end);
  }
  const dash::Counters n = dash::CountLines(c, today, expiry);
  const std::map<Filter, int> counted = {{Filter::Vacant, n.vacant},
                                         {Filter::Booked, n.booked},
                                         {Filter::Overdue, n.overdue},
                                         {Filter::DueNow, n.dueNow},
                                         {Filter::ContractEnding, n.contractEnding}};
  db::Query q(&c);
  Sums wantCounts, gotCounts;
  for (const auto& [filter, name] : filters) {
    q.open(dash::ListSql(filter, QString(), today, expiry));
    for (q.first(); !q.eof(); q.next()) got[filter].insert(q.asString("fw_code").toLower());
    wantCounts[u(name)] = Money::fromYuan(static_cast<qint64>(want[filter].size()));
    gotCounts[u(name)] = Money::fromYuan(counted.at(filter));
    if (want[filter] != got[filter])
      out->push_back({QStringLiteral("reports: the year dashboard's list of %1 holds the houses the documents put there")
                          .arg(u(name)),
                      u(name), QStringList(want[filter].begin(), want[filter].end()).join(QLatin1Char(',')),
                      QStringList(got[filter].begin(), got[filter].end()).join(QLatin1Char(','))});
  }
  CompareSums(wantCounts, gotCounts, QStringLiteral("reports: the year dashboard's counters count its lists' houses"),
              out);
  checkContractEndingEdge(c, ends, today, turn, out);
  q.open(dash::ListSql(Filter::All, part, today, expiry));
  for (q.first(); !q.eof(); q.next()) gotAll.insert(q.asString("fw_code").toLower());
  if (wantAll != gotAll)
    out->push_back({QStringLiteral("reports: the year dashboard's list by house code holds the houses whose code holds it"),
                    part, QStringList(wantAll.begin(), wantAll.end()).join(QLatin1Char(',')),
                    QStringList(gotAll.begin(), gotAll.end()).join(QLatin1Char(','))});
}

// The dashboard's refresh of single houses on a table another report left (the overview's
// lines): a house with a line there gets its dashboard line anew, with the money of the documents;
// a house without one is left out.
void checkDashboardRefresh(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today,
                           std::vector<Violation>* out) {
  dash::Options o;
  o.year = QString::number(today.year());
  o.utilitiesMonthly = dm.appSettings().UtilitiesMonthly == QLatin1String("1");
  std::set<QString> lines;
  db::Query q(&c);
  q.open(QStringLiteral("select fw_code from start_month_yw"));
  for (q.first(); !q.eof(); q.next()) lines.insert(q.asString("fw_code"));
  const Sums money = DashboardMoney(s, today);
  Sums want, got;
  for (const auto& [id, h] : s.houses) {
    const bool refreshed = dash::RefreshHouseRow(c, h.code, o);
    if (refreshed != (lines.count(h.code) > 0))
      out->push_back({QStringLiteral("reports: the year dashboard refreshes the line of a house it lists, only that"),
                      h.code, lines.count(h.code) ? u("refreshed") : u("left out"),
                      refreshed ? u("refreshed") : u("left out")});
    if (!refreshed || !money.count(h.code + u(" 收租合计"))) continue;
    for (const char* what : {" 收租合计", " 欠费", " 预收"}) want[h.code + u(what)] = money.at(h.code + u(what));
    q.open(QStringLiteral("select hj,dqqf,dqys from start_month_yw where expand10=true and fw_code=") + db::quote(h.code));
    for (q.first(); !q.eof(); q.next()) {
      got[h.code + u(" 收租合计")] += q.asMoney("hj");
      got[h.code + u(" 欠费")] += q.asMoney("dqqf");
      got[h.code + u(" 预收")] += q.asMoney("dqys");
    }
  }
  CompareSums(want, got, QStringLiteral("reports: the year dashboard's refreshed line of a house follows the documents"),
              out);
}

// 盈利分析's pages as its window builds them, and the footer under each dated page's grid (the
// count and the sums of its money columns) against the documents of the range; lodgehome's
// tenant-type page counts the clients with and without a current tenancy.
void checkProfitFooters(db::Connection& c, DataModule& dm, bool home, const Snapshot& s, const OtherMoneyBook& other,
                        const QDate& today, std::vector<Violation>* out) {
  const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
  auto inRange = [&](const QDate& d) { return d.isValid() && d >= from && d <= today; };
  auto yuan = [](Money m) { return QString::number(m.toYuan(), 'f', 2); };
  std::map<ylfx::PageKind, QString> want;
  int penalties = 0, checkouts = 0, checkins = 0, current = 0;
  Money penalty, deposits, outPenalty, inDeposits, inRent, inDue, inReceived, held;
  for (const auto& [id, x] : s.checkouts) {
    if (!inRange(x.day)) continue;
    ++checkouts;
    deposits += x.deposits;
    outPenalty += x.penalty;
    if (x.penalty > Money()) ++penalties, penalty += x.penalty;
  }
  for (const auto& [id, x] : s.stays) {
    if (x.current) ++current, held += x.depositTotal;
    if (!inRange(x.start)) continue;
    ++checkins;
    inDeposits += x.depositTotal;
    inRent += x.firstRent;
    inDue += x.due;
    inReceived += x.received;
  }
  want[ylfx::PageKind::Penalty] = u("房间数：%1    违约金：%2").arg(penalties).arg(yuan(penalty));
  want[ylfx::PageKind::Checkins] = u("记录数：%1    入住押金：%2    入住租金：%3    应收金额：%4    财务实收金额：%5")
                                       .arg(checkins)
                                       .arg(yuan(inDeposits), yuan(inRent), yuan(inDue), yuan(inReceived));
  want[ylfx::PageKind::Checkouts] = u("退房数：%1    应退押金：%2    违约金：%3").arg(checkouts).arg(yuan(deposits), yuan(outPenalty));
  want[ylfx::PageKind::Deposits] = u("房间数：%1    押金合计：%2").arg(current).arg(yuan(held));
  for (const bool expense : {false, true}) {
    int n = 0;
    Money sum;
    for (const auto& [id, m] : other)
      if (m.expense == expense && inRange(m.day)) ++n, sum += m.amount;
    want[expense ? ylfx::PageKind::OtherExpense : ylfx::PageKind::OtherIncome] =
        u("记录数：%1    金额：%2").arg(n).arg(yuan(sum));
  }
  // The clients with a current tenancy: those a current stay names, once each however many houses
  // they rent (a former 李四 beside a current one of the same name is not one of them).
  std::set<qlonglong> tenants;
  db::Query q(&c);
  q.open(QStringLiteral("select kh_id from client_into where istrue=true"));
  for (q.first(); !q.eof(); q.next()) tenants.insert(q.asInt("kh_id"));
  int clients = 0, currentClients = 0;
  // Each client's house as its row names it (the house of its last check-in), by the model's codes.
  std::map<qlonglong, QString> houseOf;
  q.open(QStringLiteral("select id,name,expand8 from baseinfo where flag=2"));
  for (q.first(); !q.eof(); q.next()) {
    ++clients, currentClients += tenants.count(q.asInt("id")) ? 1 : 0;
    const auto h = s.houses.find(q.asInt("expand8"));
    houseOf[q.asInt("id")] = h == s.houses.end() ? QString() : h->second.code;
  }

  const QString f = from.toString(QStringLiteral("yyyyMMdd")), t = today.toString(QStringLiteral("yyyyMMdd"));
  bool tenantPage = false;
  for (const ylfx::Page& page : ylfx::Pages(dm.appState(), dm.appSettings())) {
    db::Query rows(&c);
    if (page.kind == ylfx::PageKind::TenantTypes) {
      tenantPage = true;
      const std::pair<ylfx::Tenants, int> counts[] = {{ylfx::Tenants::All, clients},
                                                      {ylfx::Tenants::Current, currentClients},
                                                      {ylfx::Tenants::Former, clients - currentClients}};
      for (const auto& [which, n] : counts) {
        const ylfx::Queries tq = ylfx::TenantQueries(which);
        rows.open(tq.list);
        double charted = 0;
        for (const ylfx::Point& p : ylfx::ChartPoints(c, tq.chart)) charted += p.value;
        const QString expected = u("客户数：%1 charted %1").arg(n);
        const QString found = ylfx::Footer(page, rows) + u(" charted %1").arg(charted);
        if (found != expected)
          out->push_back({QStringLiteral("reports: 租户类型分析 counts the clients with and without a current tenancy"),
                          QString::number(static_cast<int>(which)), expected, found});
        for (rows.first(); !rows.eof(); rows.next())
          if (rows.asString("fw_code") != houseOf[rows.asInt("id")])
            out->push_back({QStringLiteral("reports: 租户类型分析 names each client's house"), rows.asString("name"),
                            houseOf[rows.asInt("id")], rows.asString("fw_code")});
      }
      continue;
    }
    const auto expected = want.find(page.kind);
    if (expected == want.end()) continue;
    rows.open(page.kind == ylfx::PageKind::Deposits ? ylfx::DepositsSql() : ylfx::DatedQueries(page.kind, f, t).list);
    const QString found = ylfx::Footer(page, rows);
    if (found != expected->second)
      out->push_back({QStringLiteral("reports: 盈利分析's footers count and total the documents of the range"), page.caption,
                      expected->second, found});
  }
  if (tenantPage != home)
    out->push_back({QStringLiteral("reports: 盈利分析 shows its tenant-type page in lodgehome only"), u("租户类型分析"),
                    home ? u("shown") : u("not shown"), tenantPage ? u("shown") : u("not shown")});
}

// 盈利分析's check-in and check-out grids: a column for each reading, fee and deposit the
// documents of the range hold (every meter and custom fee whatever its name), each summing to
// what those documents stored.
void checkProfitGrids(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today,
                      std::vector<Violation>* out) {
  const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
  auto inRange = [&](const QDate& d) { return d.isValid() && d >= from && d <= today; };
  // Each grid column by the document amount it shows; the four deposits and the check-out's
  // fixed and custom fees sum into one amount of the model.
  std::map<QString, QString> inKeys, outKeys;
  const char* const readings[4] = {"rs", "ls", "df", "mq"};
  const char* const meterFees[4] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (const char* f : readings) inKeys[QLatin1String(f)] = QLatin1String(f);
  for (const char* f : meterFees) outKeys[QLatin1String(f)] = QLatin1String(f);
  for (const char* f : {"rzds", "rzqt", "sbyj", "yjfy", "ysje", "hj", "jznum"}) inKeys[QLatin1String(f)] = QLatin1String(f);
  for (int i = 1; i <= 4; ++i) inKeys[QStringLiteral("yj%1").arg(i)] = QStringLiteral("yj1-4");
  for (int i = 1; i <= 6; ++i) {
    inKeys[QStringLiteral("field%1").arg(i)] = QStringLiteral("field%1").arg(i);
    outKeys[QStringLiteral("field%1").arg(i)] = QStringLiteral("dsf+swf+field1-6");
  }
  for (const char* f : {"dsf", "swf"}) outKeys[QLatin1String(f)] = QStringLiteral("dsf+swf+field1-6");
  for (const char* f : {"yj", "wyj", "tfje", "thfz"}) outKeys[QLatin1String(f)] = QLatin1String(f);

  Sums want, got;
  const QString in = u("入住 "), gone = u("退房 ");
  for (const auto& [field, key] : inKeys) want[in + u("列 ") + field] = Money::fromYuan(1);
  for (const auto& [field, key] : outKeys) want[gone + u("列 ") + field] = Money::fromYuan(1);
  for (const auto& [id, x] : s.stays) {
    if (!inRange(x.start)) continue;
    for (int i = 0; i < 4; ++i) want[in + QLatin1String(readings[i])] += Money::fromYuan(x.readings[i]);
    for (int i = 0; i < 6; ++i) want[in + QStringLiteral("field%1").arg(i + 1)] += x.customFees[i];
    want[in + u("rzds")] += x.tvFee;
    want[in + u("rzqt")] += x.otherFee;
    want[in + u("sbyj")] += x.depositTotal;
    want[in + u("yjfy")] += x.firstRent;
    want[in + u("ysje")] += x.due;
    want[in + u("hj")] += x.received;
    want[in + u("jznum")] += Money::fromYuan(static_cast<qint64>(x.persons));
    want[in + u("yj1-4")] += x.deposits;
  }
  for (const auto& [id, x] : s.checkouts) {
    if (!inRange(x.day)) continue;
    for (int i = 0; i < 4; ++i) want[gone + QLatin1String(meterFees[i])] += x.meterFees[i];
    want[gone + u("dsf+swf+field1-6")] += x.fees;
    want[gone + u("yj")] += x.deposits;
    want[gone + u("wyj")] += x.penalty;
    want[gone + u("tfje")] += x.refund;
    want[gone + u("thfz")] += x.rentOwed;
  }
  const QString f = from.toString(QStringLiteral("yyyyMMdd")), t = today.toString(QStringLiteral("yyyyMMdd"));
  db::Query rows(&c);
  for (const ylfx::Page& page : ylfx::Pages(dm.appState(), dm.appSettings())) {
    if (page.kind != ylfx::PageKind::Checkins && page.kind != ylfx::PageKind::Checkouts) continue;
    const bool checkins = page.kind == ylfx::PageKind::Checkins;
    const std::map<QString, QString>& keys = checkins ? inKeys : outKeys;
    const QString prefix = checkins ? in : gone;
    std::vector<std::pair<QString, QString>> shown;  // field, model key
    for (const ylfx::Column& col : page.columns) {
      const auto key = keys.find(col.field);
      if (key == keys.end()) continue;
      got[prefix + u("列 ") + col.field] += Money::fromYuan(1);
      shown.emplace_back(col.field, key->second);
    }
    rows.open(ylfx::DatedQueries(page.kind, f, t).list);
    for (rows.first(); !rows.eof(); rows.next())
      for (const auto& [field, key] : shown) got[prefix + key] += rows.asMoney(field);
    // Each meter and named fee column captioned by the name the settings give it, else by its
    // default: the meter's usual name, the fee's, a custom fee numbered as its field.
    const Settings& st = dm.appSettings();
    std::map<QString, QString> named;
    const char* const usual[4] = {"热水", "冷水", "电", "煤气"};
    for (int i = 0; i < 4; ++i)
      named[QLatin1String(checkins ? readings[i] : meterFees[i])] =
          (st.MeterNames[i].trimmed().isEmpty() ? u(usual[i]) : st.MeterNames[i]) + (checkins ? u("刻度") : u("费用"));
    named[checkins ? u("rzds") : u("dsf")] = st.FeeNameTv.trimmed().isEmpty() ? u("电视费") : st.FeeNameTv;
    named[checkins ? u("rzqt") : u("swf")] = st.FeeNameOther.trimmed().isEmpty() ? u("其他费") : st.FeeNameOther;
    for (int i = 0; i < 6; ++i)
      named[QStringLiteral("field%1").arg(i + 1)] =
          st.CustomFeeNames[i].trimmed().isEmpty() ? u("自定义费%1").arg(i + 1) : st.CustomFeeNames[i];
    for (const ylfx::Column& col : page.columns)
      if (named.count(col.field) && col.caption != named[col.field])
        out->push_back({QStringLiteral("reports: 盈利分析's grids caption each meter and fee by its name in the settings, "
                                       "else its default"),
                        page.caption + u(" ") + col.field, named[col.field], col.caption});
  }
  std::erase_if(want, [](const auto& kv) { return kv.second.isZero(); });
  std::erase_if(got, [](const auto& kv) { return kv.second.isZero(); });
  CompareSums(want, got,
              QStringLiteral("reports: 盈利分析's check-in and check-out grids show each reading, fee and deposit of "
                             "the documents of their range (a column each, counted as 1)"),
              out);
}

// 本年预收费情况's lines as checkRentFallingDue left them: each names its house's rent date, contract
// end and payment cycle.
void checkRentFallingDueTerms(db::Connection& c, const Snapshot& s, std::vector<Violation>* out) {
  std::map<QString, QString> want;
  for (const auto& [id, h] : s.houses) {
    const qlonglong stay = h.let ? onlyCurrentStay(s, id) : 0;
    if (!stay) continue;
    const Stay& t = s.stays.at(stay);
    want[h.code.toLower()] = QStringList{h.paidTo.toString(Qt::ISODate), t.contractEnd.toString(Qt::ISODate),
                                         t.cycle.trimmed()}.join(QLatin1Char('|'));
  }
  db::Query q(&c);
  q.open(rentdue_year::RentFallingDueListSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code").toLower();
    if (!want.count(code)) continue;
    const QString shown = QStringList{q.asDate("zjyxq").toString(Qt::ISODate), q.asDate("enddate").toString(Qt::ISODate),
                                      q.asString("jzlx").trimmed()}.join(QLatin1Char('|'));
    if (shown != want[code])
      out->push_back({QStringLiteral("reports: 本年预收费情况's lines name their house's rent date, contract end and cycle"),
                      code, want[code], shown});
  }
}

}  // namespace

std::vector<Violation> CheckReportViews(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                        const OtherMoneyBook& other, const QDate& today, int turn) {
  std::vector<Violation> out;
  // A world lives a hundred commands or so, two turns of these checks: the day drawn so far
  // varies what each turn picks.
  turn += today.day() + today.month();
  // The dashboard's table as the full fill just left it, then the windows that refill it.
  checkDashboardLists(c, dm, s, today, turn, &out);
  checkProfitFooters(c, dm, home, s, other, today, &out);
  checkProfitGrids(c, dm, s, today, &out);
  if (home) return out;
  checkHouseOverview(c, dm, s, today, turn, &out);
  checkDashboardRefresh(c, dm, s, today, &out);
  checkRentFallingDue(c, s, today, turn, &out);
  checkRentFallingDueTerms(c, s, &out);
  return out;
}

}  // namespace sim
