// The month columns of the year dashboard's and the house overview's lines (how each month of the
// year was paid for, and the rent of the bill that paid it), their late days, the dashboard's
// list of rent falling due on the day a house's reminder comes, and lodgehome's amounts due of
// the month received and new tenancies of its monthly roll per tenant; each against the documents.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "common/engine/dm_api.h"
#include "common/reports/house_overview.h"
#include "common/reports/year_dashboard.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"
#include "simulator/world.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString monthOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }

// How a month of the year was paid for, as the lines code it.
enum Paid { kUnpaid = 0, kByBill = 1, kAtCheckin = 2, kCovered = 3 };

struct Months {
  std::array<int, 12> paid{};
  std::array<Money, 12> rent{};
  qint64 lateDays = 0;
};

// Marks the months of the year a rent period covers that nothing marked before; a period from
// before the year to after it marks all twelve.
void markPeriod(Months& m, const QDate& from, const QDate& to, int year, Paid how, Money rent) {
  if (!from.isValid() || !to.isValid() || monthIndex(to) < monthIndex(from)) return;
  const int first = year * 12, last = first + 11;
  if (monthIndex(from) < first && monthIndex(to) > last) {
    m.paid.fill(how);
    return;
  }
  for (int k = std::max(monthIndex(from), first); k <= std::min(monthIndex(to), last); ++k) {
    if (m.paid[k - first] != kUnpaid) continue;
    m.paid[k - first] = how;
    if (how == kByBill) m.rent[k - first] = rent;
  }
}

QString key(const QString& house, const QString& contract) { return house.toLower() + QLatin1Char('|') + contract.toLower(); }

// Each let house's line of the year by its current stay's contract: the months its paid bills
// paid for (in the order of their months), then those its check-in paid for (not a room
// change's, which charged no rent), then the months up to its paid-until date; and the days from
// the start of each paid bill's period to its payment.
Sums expectedMonths(db::Connection& c, const Snapshot& s, int year) {
  std::map<QString, Months> lines;
  std::map<QString, QString> codes;
  for (const auto& [id, h] : s.houses) {
    if (!h.let) continue;
    qlonglong stay = 0;
    int n = 0;
    for (const auto& [sid, t] : s.stays)
      if (t.current && t.house == id) stay = sid, ++n;
    if (n != 1 || s.stays.at(stay).contract.isEmpty()) continue;
    codes[key(h.code, s.stays.at(stay).contract)] = h.code;
    lines[key(h.code, s.stays.at(stay).contract)];
  }
  db::Query q(&c);
  q.open(QStringLiteral("select fw_code,hth,fwzj,cb_update,zjyxq,cldate from cb where isover=true and not isnull(hth) "
                        "order by thismonth,id"));
  for (q.first(); !q.eof(); q.next()) {
    const auto line = lines.find(key(q.asString("fw_code"), q.asString("hth")));
    if (line == lines.end()) continue;
    markPeriod(line->second, q.asDate("cb_update"), q.asDate("zjyxq"), year, kByBill, q.asMoney("fwzj"));
    if (q.asDate("cb_update").isValid() && q.asDate("cldate").isValid())
      line->second.lateDays += q.asDate("cb_update").daysTo(q.asDate("cldate"));
  }
  q.open(QStringLiteral("select fw_code,hth,yjfy,startdate,zjyxq_zx from client_into where not isnull(hth) order by id"));
  for (q.first(); !q.eof(); q.next()) {
    const auto line = lines.find(key(q.asString("fw_code"), q.asString("hth")));
    if (line == lines.end() || (!q.isNull(QStringLiteral("yjfy")) && q.asMoney("yjfy").isZero())) continue;
    markPeriod(line->second, q.asDate("startdate"), q.asDate("zjyxq_zx"), year, kAtCheckin, Money());
  }
  Sums want;
  for (auto& [k, m] : lines) {
    const QString code = codes.at(k);
    QDate paidTo;
    for (const auto& [id, h] : s.houses)
      if (h.code == code) paidTo = h.paidTo;
    for (int month = 1; month <= 12; ++month) {
      if (paidTo.isValid() && monthIndex(QDate(year, month, 1)) <= monthIndex(paidTo) && m.paid[month - 1] == kUnpaid)
        m.paid[month - 1] = kCovered;
      want[code + u(" 月%1").arg(month)] = Money::fromYuan(m.paid[month - 1]);
      want[code + u(" 租%1").arg(month)] = m.rent[month - 1];
    }
    want[code + u(" 迟交天数")] = Money::fromYuan(m.lateDays);
  }
  return want;
}

// The same columns of the let lines of start_month_yw whose house `want` names.
Sums linesMonths(db::Connection& c, const Sums& want) {
  Sums got;
  db::Query q(&c);
  q.open(QStringLiteral("select * from start_month_yw where expand10=true"));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    if (!want.count(code + u(" 迟交天数"))) continue;
    for (int month = 1; month <= 12; ++month) {
      got[code + u(" 月%1").arg(month)] += Money::fromYuan(q.asInt(QStringLiteral("month%1").arg(month)));
      got[code + u(" 租%1").arg(month)] += q.asMoney(QStringLiteral("zj%1").arg(month));
    }
    got[code + u(" 迟交天数")] += Money::fromYuan(q.asInt("cjts"));
  }
  return got;
}

void compareNonZero(Sums want, Sums got, const QString& invariant, std::vector<Violation>* out) {
  std::erase_if(want, [](const auto& kv) { return kv.second.isZero(); });
  std::erase_if(got, [](const auto& kv) { return kv.second.isZero(); });
  CompareSums(want, got, invariant, out);
}

// The dashboard's list of rent falling due, and its counter, on the day one let house's reminder
// comes (its rent or utilities date less its reminder days): that house is on it from that day.
void checkDueOnReminderDay(db::Connection& c, DataModule& dm, const Snapshot& s, int turn, std::vector<Violation>* out) {
  const bool utilitiesMonthly = dm.appSettings().UtilitiesMonthly == QLatin1String("1");
  const int expiry = dm.appSettings().ContractExpiryDays.toInt() > 0 ? dm.appSettings().ContractExpiryDays.toInt() : 60;
  std::map<QString, QDate> reminder;  // let house -> the day its reminder comes
  std::map<QString, QDate> paidTo;
  db::Query q(&c);
  q.open(QStringLiteral("select id,code,tq_ts from baseinfo where flag=4 and expand10=true and not isnull(tq_ts)"));
  for (q.first(); !q.eof(); q.next()) {
    const auto h = s.houses.find(q.asInt("id"));
    // A let house has its line by its one current stay.
    int stays = 0;
    for (const auto& [id, t] : s.stays) stays += t.current && t.house == q.asInt("id") ? 1 : 0;
    if (h == s.houses.end() || !h->second.paidTo.isValid() || stays != 1) continue;
    const QDate basis = utilitiesMonthly ? h->second.settleValid : h->second.paidTo;
    if (!basis.isValid()) continue;
    reminder[h->second.code.toLower()] = basis.addDays(-q.asInt("tq_ts"));
    paidTo[h->second.code.toLower()] = h->second.paidTo;
  }
  std::vector<QDate> days;
  for (const auto& [code, day] : reminder)
    if (day <= paidTo.at(code)) days.push_back(day);
  if (days.empty()) return;
  const QDate day = days[turn % days.size()];
  std::set<QString> want, got;
  for (const auto& [code, from] : reminder)
    if (from <= day && paidTo.at(code) >= day) want.insert(code);
  q.open(dash::ListSql(dash::ListFilter::DueNow, QString(), day, expiry));
  for (q.first(); !q.eof(); q.next())
    if (reminder.count(q.asString("fw_code").toLower())) got.insert(q.asString("fw_code").toLower());
  const int counted = dash::CountLines(c, day, expiry).dueNow;
  if (want != got || counted != static_cast<int>(got.size()))
    out->push_back({QStringLiteral("reports: the year dashboard's rent falling due lists a house from the day its "
                                   "reminder comes, and counts its list"),
                    day.toString(Qt::ISODate), QStringList(want.begin(), want.end()).join(QLatin1Char(',')),
                    QStringList(got.begin(), got.end()).join(QLatin1Char(',')) + u(" counted %1").arg(counted)});
}

// lodgehome's 实收 of a month: what each document of the month asked, the amount its line shows
// as due (what the bills and check-ins asked, the rest what changed hands).
void checkReceivedMonthDue(db::Connection& c, const Snapshot& s, const OtherMoneyBook& other, const QString& month,
                           std::vector<Violation>* out) {
  Money want;
  for (const auto& [id, x] : s.stays)
    if (monthOf(x.start) == month) want += x.due;
  for (const auto& [id, b] : s.bills)
    if (!b.open && b.month == month) want += b.due;
  for (const auto& [id, f] : s.fees)
    if (monthOf(f.day) == month) want += f.received;
  for (const auto& [id, x] : s.checkouts)
    if (monthOf(x.day) == month) want -= x.refund;
  for (const Receipt& r : s.receipts)
    if (r.kind != u("车位费") && monthOf(r.day) == month) want += r.amount;
  for (const auto& [id, m] : other)
    if (monthOf(m.day) == month) want += m.expense ? -m.amount : m.amount;
  if (!home::BuildReceivedMonth(c, month).ok()) return;  // named by the check of what it received
  const Money got = Money::fromVariant(c.scalar(QStringLiteral("select sum(ysje) from dzday")));
  if (got != want)
    out->push_back({QStringLiteral("reports: 实收 shows what the documents of the month asked"), month, want.toText(),
                    got.toText()});
}

// lodgehome's 月报表: each tenancy paid in the month stands on a line of its own tenant.
void checkRollTenancies(db::Connection& c, const Snapshot& s, const QString& month, std::vector<Violation>* out) {
  Sums want, got;
  for (const auto& [id, x] : s.stays) {
    const auto h = s.houses.find(x.house);
    if (monthOf(x.paidOn) == month && h != s.houses.end())
      want[month + QLatin1Char(' ') + h->second.code.toLower() + QLatin1Char('|') + x.tenant] += x.received;
  }
  if (!home::BuildMonthlyRoll(c, month).ok()) return;  // named by the roll's column check
  db::Query q(&c);
  q.open(QStringLiteral("select fw_code,lxr,xzje from cb1 where not isnull(xzrq)"));
  for (q.first(); !q.eof(); q.next())
    got[month + QLatin1Char(' ') + q.asString("fw_code").toLower() + QLatin1Char('|') + q.asString("lxr")] += q.asMoney("xzje");
  compareNonZero(want, got, QStringLiteral("reports: lodgehome's 月报表 shows each tenancy paid in its month on its tenant's line"), out);
}

// The house overview's vacant lines as its last build left them, for the month (yyyymm): each
// shows the rent its check-outs of the month kept and their fees and deposits given back, with the
// rent and fees of its bills whose rent runs out in the month, column by column; what its
// check-outs gave back and those bills received; and the state 空房.
void checkVacantLines(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  static const char* const kFees[] = {"dsf",    "swf",  "field1", "field2", "field3", "field4", "field5",
                                      "field6", "rsfy", "lsfy",   "ydfy",   "mqfy",   "fwzj"};
  static const char* const kDeposits[] = {"yj1", "yj2", "yj3", "yj4"};
  std::set<QString> vacant;
  Sums want, got;
  db::Query q(&c);
  q.open(QStringLiteral("select * from start_month_yw where expand10=false"));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code").toLower();
    vacant.insert(code);
    for (const char* f : kFees) got[code + QLatin1Char(' ') + u(f)] += q.asMoney(u(f));
    for (const char* f : kDeposits) got[code + QLatin1Char(' ') + u(f)] += q.asMoney(u(f));
    got[code + u(" 已收金额")] += q.asMoney("bysf");
    got[code + u(" 状态 ") + q.asString("nbbm")] += Money::fromYuan(1);
    want[code + u(" 状态 空房")] = Money::fromYuan(1);
  }
  q.open(QStringLiteral("select * from tf"));
  for (q.first(); !q.eof(); q.next())
    if (monthOf(q.asDate("tfdate")) == month && vacant.count(q.asString("fw_code").toLower())) {
      const QString code = q.asString("fw_code").toLower();
      for (const char* f : kFees)
        want[code + QLatin1Char(' ') + u(f)] += q.asMoney(u(f) == QLatin1String("fwzj") ? QStringLiteral("thfz") : u(f));
      for (const char* f : kDeposits) want[code + QLatin1Char(' ') + u(f)] -= q.asMoney(u(f));
      want[code + u(" 已收金额")] -= q.asMoney("tfje");
    }
  q.open(QStringLiteral("select * from cb"));
  for (q.first(); !q.eof(); q.next())
    if (monthOf(q.asDate("zjyxq")) == month && vacant.count(q.asString("fw_code").toLower())) {
      const QString code = q.asString("fw_code").toLower();
      for (const char* f : kFees) want[code + QLatin1Char(' ') + u(f)] += q.asMoney(u(f));
      want[code + u(" 已收金额")] += q.asMoney("ssje");
    }
  compareNonZero(want, got,
                 QStringLiteral("reports: 房屋综合情况's vacant line shows the rent, fees and deposits of its check-outs and "
                                "the rent and fees of its bills whose rent runs out in the month, what they gave back and "
                                "received, and the state 空房"),
                 out);
}

}  // namespace

void World::checkVacantOverview(const QDate& month) {
  overview::Options o;
  o.year = month.year();
  o.month = month.month();
  o.utilitiesMonthly = dm_->appSettings().UtilitiesMonthly == QLatin1String("1");
  o.today = today_;
  overview::BuildHouseOverview(conn(), o);
  std::vector<Violation> found;
  checkVacantLines(conn(), monthOf(month), &found);
  for (const Violation& v : found) listViolation(v.invariant, v.house, v.expected, v.actual);
}

// lodgehome's roll of the month right after a check-in: the new tenancy on a line of its own
// tenant, also where the house holds a bill of another tenant this month (one whose stay ended or
// was deleted), whose line it must not take.
void World::checkRollAfterCheckin() {
  std::vector<Violation> found;
  checkRollTenancies(conn(), Snapshot::read(conn()), monthOf(today_), &found);
  for (const Violation& v : found) listViolation(v.invariant, v.house, v.expected, v.actual);
}

std::vector<Violation> CheckLineMonths(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                       const OtherMoneyBook& other, const QDate& today, int turn) {
  std::vector<Violation> out;
  dash::Options o;
  o.utilitiesMonthly = dm.appSettings().UtilitiesMonthly == QLatin1String("1");
  // Next year's dashboard too where a current stay's first period runs over the whole of it.
  const int next = today.year() + 1;
  if (std::any_of(s.stays.begin(), s.stays.end(), [next](const auto& kv) {
        const Stay& x = kv.second;
        return x.current && x.start.isValid() && x.paidTo.isValid() && x.start.year() < next && x.paidTo.year() > next;
      })) {
    o.year = QString::number(next);
    dash::BuildYearDashboard(c, o);
    const Sums want = expectedMonths(c, s, next);
    compareNonZero(want, linesMonths(c, want),
                   QStringLiteral("reports: the year dashboard's months of next year, all paid where a first period runs over it"),
                   &out);
  }
  o.year = QString::number(today.year());
  dash::BuildYearDashboard(c, o);
  Sums want = expectedMonths(c, s, today.year());
  compareNonZero(want, linesMonths(c, want),
                 QStringLiteral("reports: the year dashboard's months of the year paid by bill, at check-in or up to "
                                "the rent date, each bill's rent and the late days (codes and days as yuan)"),
                 &out);
  checkDueOnReminderDay(c, dm, s, turn, &out);
  if (home) {
    for (const QDate& day : {today, today.addMonths(-1)}) {
      checkReceivedMonthDue(c, s, other, monthOf(day), &out);
      checkRollTenancies(c, s, monthOf(day), &out);
    }
    return out;
  }
  // The house overview of this month or the last, by due date or rent collected: the same months
  // of its own year.
  overview::Options v;
  const QDate month = turn % 2 ? today.addMonths(-1) : today;
  v.year = month.year();
  v.month = month.month();
  v.byRentCollected = (turn / 2) % 2;
  v.utilitiesMonthly = o.utilitiesMonthly;
  v.today = today;
  overview::BuildHouseOverview(c, v);
  want = expectedMonths(c, s, v.year);
  compareNonZero(want, linesMonths(c, want),
                 QStringLiteral("reports: 房屋综合情况's months of its year paid by bill, at check-in or up to the rent "
                                "date, each bill's rent and the late days (codes and days as yuan)"),
                 &out);
  checkVacantLines(c, monthOf(month), &out);
  return out;
}

}  // namespace sim
