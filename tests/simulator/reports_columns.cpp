// The reports' columns one by one: each report line rebuilt as its window rebuilds it, and every
// column of it against the column of the stored document it shows (a bill's fees, readings, types
// and dates; a stay's contract), per house and tenant; and the lines in the order of the houses.
#include <map>
#include <set>

#include "common/engine/dm_api.h"
#include "common/engine/ledger_fill.h"
#include "common/reports/charge_reports.h"
#include "common/reports/vacancy.h"
#include "common/reports/year_dashboard.h"
#include "common/reports/ylfx.h"
#include "lodgehome/stats/home_ledger.h"
#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString monthOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }

void dropZeros(Sums& sums) {
  std::erase_if(sums, [](const auto& kv) { return kv.second.isZero(); });
}

// A report column and the column of the bill it is copied from.
struct Copied {
  const char* line;
  const char* bill;
};

// The lines of a report in the order of their bm_id (the houses' display order, which a bill
// keeps as it was when it was made): `order` gives it by the line's key, house or house|tenant.
void checkLineOrder(db::Connection& c, const QString& sql, const std::map<QString, qlonglong>& order, bool byTenant,
                    const QString& report, std::vector<Violation>* out) {
  db::Query q(&c);
  q.open(sql);
  qlonglong last = std::numeric_limits<qlonglong>::min();
  QString lastKey;
  for (q.first(); !q.eof(); q.next()) {
    const QString key = q.asString("fw_code") + (byTenant ? QLatin1Char('|') + q.asString("lxr") : QString());
    const auto at = order.find(key);
    if (at == order.end()) continue;
    if (at->second < last)
      out->push_back({QStringLiteral("reports: %1 lists its lines in the houses' display order").arg(report), key,
                      QStringLiteral("after %1").arg(lastKey), QStringLiteral("before it")});
    last = at->second;
    lastKey = key;
  }
}

// The display order of each key a query gives (key columns, then bm_id); a key of two orders has none.
std::map<QString, qlonglong> orderOf(db::Connection& c, const QString& sql, bool byTenant) {
  std::map<QString, qlonglong> order;
  std::set<QString> mixed;
  db::Query q(&c);
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) {
    const QString key = q.asString("fw_code") + (byTenant ? QLatin1Char('|') + q.asString("lxr") : QString());
    const auto [at, fresh] = order.emplace(key, q.asInt("bm_id"));
    if (!fresh && at->second != q.asInt("bm_id")) mixed.insert(key);
  }
  for (const QString& key : mixed) order.erase(key);
  return order;
}

}  // namespace

QString HomeDetailLineOf(const db::Query& bill) {
  QStringList columns;
  for (const char* column : {"sflx_type", "enddate", "zjyxq", "jzlx", "js_man", "js_date", "lxr", "glc", "fw_code", "cbdatetime"})
    columns << (bill.isNull(QLatin1String(column)) ? QStringLiteral("<null>") : bill.value(QLatin1String(column)).toString());
  return columns.join(QLatin1Char('|'));
}

namespace {

// lodgehome's 实收明细表 and 未收明细表: each bill of the month, paid or open, on the line of its house,
// tenant and reading day, with every fee, its balance brought in and left, its type and its kind
// text naming the reading day; bills on one line are one line.
void checkHomeBillLines(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  static const Copied kColumns[] = {{"wsfy", "up_yskye"}, {"zj", "fwzj"},         {"rsf", "rsfy"},   {"lsf", "lsfy"},
                                    {"df", "ydfy"},       {"mqf", "mqfy"},        {"dsf", "dsf"},    {"qtf", "swf"},
                                    {"field1", "field1"}, {"field2", "field2"},   {"field3", "field3"},
                                    {"field4", "field4"}, {"field5", "field5"},   {"field6", "field6"},
                                    {"znj", "znj"},       {"ssje", "ssje"},       {"ysje", "ysje"},
                                    {"gz", "yskye"},      {"fwzj_new", "fwzj_new"}};
  const QString prefix = u("收租水电★正常结算时间");
  for (const bool paid : {true, false}) {
    Sums want, got;
    auto key = [](const QString& house, const QString& tenant, const QString& kind, const QString& day,
                  const QString& type) { return QStringList{house, tenant, kind, day, type}.join(QLatin1Char('|')); };
    db::Query q(&c);
    q.open(QStringLiteral("select *,iif(isnull(cbdatetime),'',Cstr(cbdatetime)) as readtext from cb where isover=%1 "
                          "and thismonth=")
               .arg(paid ? QStringLiteral("true") : QStringLiteral("false")) +
           db::quote(month));
    std::set<QString> groups;
    for (q.first(); !q.eof(); q.next()) {
      const QDate read = q.asDate("cbdatetime");
      const QString k = key(q.asString("fw_code"), q.asString("lxr"), prefix + q.asString("readtext"),
                            paid ? (read.isValid() ? read.toString(QStringLiteral("yyyyMMdd")) : QString()) : month,
                            q.asString("sflx_type"));
      if (groups.insert(HomeDetailLineOf(q)).second) want[k + u(" 行")] += Money::fromYuan(1);
      for (const Copied& col : kColumns) want[k + QLatin1Char(' ') + QLatin1String(col.line)] += q.asMoney(QLatin1String(col.bill));
    }
    const home::RebuildResult r = paid ? home::BuildReceivedDetail(c, month) : home::BuildUnreceivedDetail(c, month);
    if (!r.ok()) {
      out->push_back({QStringLiteral("a database error is a violation, not a refusal"),
                      (paid ? u("实收明细表 ") : u("未收明细表 ")) + month, QStringLiteral("every statement runs"), r.failed});
      continue;
    }
    q.open(QStringLiteral("select * from dzday"));
    for (q.first(); !q.eof(); q.next()) {
      if (!q.asString("czy").startsWith(u("收租水电"))) continue;
      const QString k = key(q.asString("fw_code"), q.asString("khname"), q.asString("czy"), q.asString("thismonth"),
                            q.asString("fw_id"));
      got[k + u(" 行")] += Money::fromYuan(1);
      for (const Copied& col : kColumns) got[k + QLatin1Char(' ') + QLatin1String(col.line)] += q.asMoney(QLatin1String(col.line));
    }
    dropZeros(want);
    dropZeros(got);
    CompareSums(want, got,
                QStringLiteral("reports: lodgehome's %1 of %2 shows each bill's columns on the line of its house, "
                               "tenant, reading day and type (lines counted as yuan)")
                    .arg(paid ? u("实收明细表") : u("未收明细表"), month),
                out);
  }
}

// lodgehome's 月报表: every bill of the month on a line of its house and tenant with its fees,
// readings and usages (what it received when paid); the area of each house once, on its first line,
// and its balance and rent date on each;
// (the unreceived list, in its bills' display order, is checked for every month).
void checkHomeRollColumns(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  static const Copied kColumns[] = {
      {"ysje", "ysje"},     {"fwzj", "fwzj"},     {"rsfy", "rsfy"},     {"lsfy", "lsfy"},     {"ydfy", "ydfy"},
      {"mqfy", "mqfy"},     {"dsf", "dsf"},       {"swf", "swf"},       {"field1", "field1"}, {"field2", "field2"},
      {"field3", "field3"}, {"field4", "field4"}, {"field5", "field5"}, {"field6", "field6"}, {"znj", "znj"},
      {"rs1", "uprs"},      {"rs2", "rs"},        {"rsyl", "rsyl"},     {"ls1", "upls"},      {"ls2", "ls"},
      {"lsyl", "lsyl"},     {"db1", "upydl"},     {"db2", "df"},        {"dbyl", "ydl"},      {"mq1", "upmqyl"},
      {"mq2", "mq"},        {"mqyl", "mqyl"}};
  Sums want, got;
  db::Query q(&c);
  q.open(QStringLiteral("select * from cb where thismonth=") + db::quote(month));
  for (q.first(); !q.eof(); q.next()) {
    const QString k = q.asString("fw_code") + QLatin1Char('|') + q.asString("lxr") + QLatin1Char(' ');
    for (const Copied& col : kColumns) want[k + QLatin1String(col.line)] += q.asMoney(QLatin1String(col.bill));
    if (q.asBool("isover")) want[k + u("ssje")] += q.asMoney("ssje");
  }
  std::map<QString, std::pair<Money, QDate>> houses;  // each house's balance and rent date
  QStringList noArea;  // houses whose area is empty or no number
  q.open(QStringLiteral("select code,expand1,yskye,zjyxq from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next()) {
    bool number = false;
    const double area = q.asString("expand1").trimmed().toDouble(&number);
    if (number) want[q.asString("code") + u(" 面积")] = Money::fromYuan(area);
    else noArea << q.asString("code");
    houses[q.asString("code")] = {q.asMoney("yskye"), q.asDate("zjyxq")};
  }
  const home::RollResult r = home::BuildMonthlyRoll(c, month);
  if (!r.ok()) {
    out->push_back({QStringLiteral("a database error is a violation, not a refusal"), u("月报表 ") + month,
                    QStringLiteral("every statement runs"), r.failed});
    return;
  }
  // The roll names every house it counts with area 0, and only those.
  QStringList named = r.badArea;
  noArea.sort();
  named.sort();
  if (named != noArea)
    out->push_back({QStringLiteral("reports: lodgehome's 月报表 names the houses whose area is empty or no number"),
                    u("月报表 ") + month, noArea.join(QLatin1Char(',')), named.join(QLatin1Char(','))});
  q.open(QStringLiteral("select * from cb1"));
  for (q.first(); !q.eof(); q.next()) {
    const QString k = q.asString("fw_code") + QLatin1Char('|') + q.asString("lxr") + QLatin1Char(' ');
    for (const Copied& col : kColumns) got[k + QLatin1String(col.line)] += q.asMoney(QLatin1String(col.line));
    got[k + u("ssje")] += q.asMoney("ssje");
  }
  q.open(home::MonthlyRollSql());
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    got[code + u(" 面积")] += q.asMoney("mj");
    // Every line of a house shows its balance and rent date (the date's day number as yuan).
    const auto h = houses.find(code);
    if (h == houses.end()) continue;
    want[code + u(" 余额")] += h->second.first;
    got[code + u(" 余额")] += q.asMoney("yskye");
    want[code + u(" 租金有效期")] += Money::fromYuan(h->second.second.isValid() ? h->second.second.toJulianDay() : 0);
    got[code + u(" 租金有效期")] += Money::fromYuan(q.asDate("yxq").isValid() ? q.asDate("yxq").toJulianDay() : 0);
  }
  dropZeros(want);
  dropZeros(got);
  CompareSums(want, got,
              QStringLiteral("reports: lodgehome's 月报表 of %1 shows each bill's fees, readings and usages on its "
                             "house and tenant, each house's area once and its balance and rent date on each line")
                  .arg(month),
              out);
}

// The months a payment cycle pays for, counted here from its name.
int cycleMonths(const QString& cycle) {
  static const char* const kCycles[] = {"月交租",   "双月交租", "季度交租", "四月交租",   "五月交租",  "半年交租",
                                        "七月交租", "八月交租", "九月交租", "十月交租", "十一月交租", "年交租"};
  for (int i = 0; i < 12; ++i)
    if (cycle == u(kCycles[i])) return i + 1;
  // "2年交租" .. "50年交租": years of twelve months.
  bool number = false;
  const int years = cycle.endsWith(u("年交租")) ? cycle.chopped(3).toInt(&number) : 0;
  return number && years > 1 ? years * 12 : 0;
}

// The year dashboard's lines beyond their money (checked in reports_more.cpp): the contract's
// length in months and its total, the share of it collected, the months of the year paid for (every
// month up to the one the rent is paid until), what falls due and is paid this month, the booking
// deposits on a vacant house, and the list in the houses' order.
void checkDashboardColumns(db::Connection& c, DataModule& dm, const Snapshot& s, const QDate& today,
                           std::vector<Violation>* out) {
  const Sums money = DashboardMoney(s, today);
  Sums want, got;
  std::map<QString, double> wantShare;
  db::Query q(&c);
  std::map<QString, Money> bookings;
  q.open(QStringLiteral("select code,expand12 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next()) bookings[q.asString("code").toLower()] += q.asMoney("expand12");
  for (const auto& [id, h] : s.houses) {
    if (!h.let) {
      const Money booked = bookings[h.code.toLower()];
      if (booked > Money()) want[h.code + u(" 定金")] = booked;
      continue;
    }
    const qlonglong stayId = s.currentStay(id);
    if (!stayId || !money.count(h.code + u(" 收租合计"))) continue;
    const Stay& t = s.stays.at(stayId);
    if (t.start.isValid() && t.contractEnd.isValid())
      want[h.code + u(" 租期")] = Money::fromYuan((t.contractEnd.year() * 12 + t.contractEnd.month()) -
                                                   (t.start.year() * 12 + t.start.month()));
    const Money total = Money::fromVariant(c.scalar(QStringLiteral("select bszj from client_into where id=%1").arg(stayId)));
    want[h.code + u(" 合同总额")] = total;
    const Money collected = money.at(h.code + u(" 收租合计"));
    wantShare[h.code] = total.isZero() ? 0.0 : collected.toYuan() / total.toYuan();
    if (h.paidTo.isValid() && h.paidTo.year() >= today.year())
      for (int k = 1; k <= (h.paidTo.year() > today.year() ? 12 : h.paidTo.month()); ++k)
        want[h.code + u(" 已付月 %1").arg(k)] = Money::fromYuan(1);
    // Due this month: a whole cycle's rent when the rent runs out this month; paid: a cycle's when
    // nothing is owed or prepaid beyond the balance, else a month's when rent is paid ahead.
    const int months = cycleMonths(t.cycle);
    const Money arrears = money.at(h.code + u(" 欠费")), prepaid = money.at(h.code + u(" 预收"));
    Money due, paid;
    if (months > 0 && monthOf(h.paidTo) == monthOf(today)) due = h.rent * months;
    if (months > 0 && (due + arrears + prepaid - h.balance).isZero()) paid = h.rent * months;
    if (paid.isZero() && prepaid > Money()) paid = h.rent;
    want[h.code + u(" 本月应收")] = due;
    want[h.code + u(" 本月已收")] = paid;
  }
  dash::Options o;
  o.year = QString::number(today.year());
  o.utilitiesMonthly = dm.appSettings().UtilitiesMonthly == QLatin1String("1");
  dash::BuildYearDashboard(c, o);
  CheckDashboardLineTexts(c, s, out);
  std::map<QString, double> gotShare;
  q.open(QStringLiteral("select * from start_month_yw"));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    if (!q.asBool("expand10")) {
      got[code + u(" 定金")] += q.asMoney("dj");
      continue;
    }
    if (!wantShare.count(code)) continue;
    got[code + u(" 租期")] += q.asMoney("zlq");
    got[code + u(" 合同总额")] += q.asMoney("htze");
    gotShare[code] = q.asFloat("ht_wcl");
    for (int k = 1; k <= 12; ++k)
      if (q.asInt(QStringLiteral("month%1").arg(k)) != 0 && wantShare.count(code))
        got[code + u(" 已付月 %1").arg(k)] = Money::fromYuan(1);
    got[code + u(" 本月应收")] += q.asMoney("byws");
    got[code + u(" 本月已收")] += q.asMoney("bysf");
  }
  // Months paid for beyond the rent's date (by a bill or the check-in) are the report's to mark.
  std::erase_if(got, [&](const auto& kv) { return kv.first.contains(u(" 已付月 ")) && !want.count(kv.first); });
  dropZeros(want);
  dropZeros(got);
  CompareSums(want, got,
              QStringLiteral("reports: the year dashboard's lines show each contract's length and total, the months "
                             "paid for, what falls due and is paid this month and the booking deposits"),
              out);
  for (const auto& [code, share] : wantShare)
    if (std::abs(share - gotShare[code]) > 1e-9)
      out->push_back({QStringLiteral("reports: the year dashboard's share of the contract collected"), code,
                      QString::number(share), QString::number(gotShare[code])});
  checkLineOrder(c, dash::ListSql(dash::ListFilter::All, QString(), today, 60),
                 orderOf(c, QStringLiteral("select code as fw_code,bm_id from baseinfo where flag=4"), false), false,
                 u("the year dashboard"), out);
}

// The daily report over the ledger by document date: the balance each day's documents leave and
// its difference to the balance they brought in, per day as the ledger holds them.
void checkDailyBalances(db::Connection& c, bool home, std::vector<Violation>* out) {
  const QString from = QStringLiteral("20000101"), to = QStringLiteral("29991231");
  if (home)
    homeledger::FillLedgerByDocDate(c, from, to);
  else
    ledger::FillLedgerByDocDate(c, from, to, QString());
  Sums want, got;
  db::Query q(&c);
  q.open(QStringLiteral("select thismonth,gz,wsfy from dzday"));
  for (q.first(); !q.eof(); q.next()) {
    want[q.asString("thismonth") + u(" 余额")] += q.asMoney("gz");
    want[q.asString("thismonth") + u(" 差额")] += q.asMoney("gz") - q.asMoney("wsfy");
  }
  q.open(reports::DailyReportSql());
  for (q.first(); !q.eof(); q.next()) {
    got[q.asString("thismonth") + u(" 余额")] += q.asMoney("gz");
    got[q.asString("thismonth") + u(" 差额")] += q.asMoney("cy");
  }
  dropZeros(want);
  dropZeros(got);
  CompareSums(want, got, QStringLiteral("reports: the daily report's balance left and its difference per day"), out);
}

// 盈利分析's vacancy page of a month of 31 days, filled as its window fills it: each house's
// day columns on the page add up to its vacant days.
void checkVacancyPage(db::Connection& c, DataModule& dm, const QDate& today, std::vector<Violation>* out) {
  const QDate month(today.year(), 1, 1);
  vacancy::FillVacancy(c, month.year(), month.month(), vacancy::Scope{}, vacancy::Rules{false, true});
  QStringList days;
  for (const ylfx::Page& page : ylfx::Pages(dm.appState(), dm.appSettings()))
    if (page.kind == ylfx::PageKind::Vacancy)
      for (const ylfx::Column& col : page.columns)
        if (col.field.startsWith(QLatin1String("day"))) days << col.field;
  Sums want, got;
  db::Query q(&c);
  q.open(vacancy::VacancyPageSql(QString()));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("fw_code");
    want[code] = Money::fromYuan(q.asInt("hjts"));
    for (const QString& day : days) got[code] += Money::fromYuan(q.asInt(day));
  }
  dropZeros(want);
  dropZeros(got);
  CompareSums(want, got, QStringLiteral("reports: 盈利分析's vacancy page shows every vacant day of a month of 31 days"), out);
}

}  // namespace

std::vector<Violation> CheckReportColumns(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                          const QDate& today, int turn) {
  std::vector<Violation> out;
  if (home) {
    // This month, the last and, in turn, one of the months billed before.
    QStringList months = {home::MonthText(today.year(), today.month()),
                          home::MonthText(today.addMonths(-1).year(), today.addMonths(-1).month())};
    QStringList billed;
    db::Query q(&c);
    q.open(QStringLiteral("select distinct thismonth from cb where not isnull(thismonth) order by thismonth"));
    for (q.first(); !q.eof(); q.next()) billed << q.asString("thismonth");
    if (!billed.isEmpty() && !months.contains(billed[turn % billed.size()])) months << billed[turn % billed.size()];
    for (const QString& month : months) {
      checkHomeBillLines(c, month, &out);
      checkHomeRollColumns(c, month, &out);
      CheckHomeStatLines(c, month, &out);
      CheckHomeCheckinLineDates(c, month, &out);
    }
    // The unreceived list of every month with an open bill, in the display order its bills keep.
    q.open(QStringLiteral("select distinct thismonth from cb where isover=false and not isnull(thismonth)"));
    QStringList open;
    for (q.first(); !q.eof(); q.next()) open << q.asString("thismonth");
    for (const QString& month : open)
      checkLineOrder(c, home::UnreceivedMonthSql(month),
                     orderOf(c, QStringLiteral("select fw_code,lxr,bm_id from cb where isover=false and thismonth=") +
                                    db::quote(month), true),
                     true, u("未收 of ") + month, &out);
  }
  checkDashboardColumns(c, dm, s, today, &out);
  checkDailyBalances(c, home, &out);
  checkVacancyPage(c, dm, today, &out);
  return out;
}

}  // namespace sim
