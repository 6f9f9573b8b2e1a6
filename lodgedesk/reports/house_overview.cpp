/*
 * Rebuilds the working table start_month_yw for one year and month, one line per house, and
 * OverviewListSql reads the result back. BuildHouseOverview drives the run: it empties the table,
 * has dash insert the lines, marks the months, turns counted months into money, adds receipts,
 * fills the vacant houses and sets each state last. The steps talk to each other through the
 * table's columns, so their order matters: later updates read what earlier ones stored. The column
 * expand10 separates let lines (true) from vacant ones (false). AddMonthReceipts may add lines
 * marked "(退)" or "(入)" beside a house's own line.
 */
#include "lodgedesk/reports/house_overview.h"
#include "lodgedesk/reports/report_text.h"

#include <QHash>
#include <QVariantMap>
#include <vector>

#include "lodgedesk/reports/year_dashboard.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"

namespace overview {

namespace {

using reports_text::s;
// Gives yyyyMMdd text, so comparing two results as text compares the dates. 5 March 2024 becomes
// 20240000 + 300 + 5 = "20240305". The arithmetic holds for four-digit years; other valid dates go
// through toString, and an invalid date gives an empty text, which sorts before every date.
QString overviewYmd(const QDate& d) {
  if (d.isValid() && d.year() >= 1000 && d.year() <= 9999) return QString::number(d.year() * 10000 + d.month() * 100 + d.day());
  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}
QString ym(const QDate& d) { return db::datetext::yearMonthText(d); }
// Lower-cases the house code, so lookups between tables ignore case. Each map by house here is
// filled and searched through this function; a raw code would miss its entry.
QString key(const QVariant& houseCode) { return db::displayText(houseCode).toLower(); }

// The fees of a bill as the month's line shows them.
const QStringList& billFees() {
  // These names serve twice, in the select on cb and as the columns written on the line, so a name
  // added here must exist in both tables.
  static const QStringList f = {s("fwzj"),   s("rsfy"),   s("lsfy"),   s("ydfy"),   s("mqfy"),  s("dsf"),
                                s("swf"),    s("field1"), s("field2"), s("field3"), s("field4"), s("field5"),
                                s("field6"), s("ft_sf"),  s("ft_df"),  s("znj")};
  return f;
}
// The fees of a check-out and of a vacant house's bills: the meters, the fixed and custom fees.
const QStringList& plainFees() {
  // Used for selects on tf and cb and for writing the line. The rent fwzj is left out because the
  // selects that use this list compute it separately.
  static const QStringList f = {s("dsf"),    s("swf"),    s("field1"), s("field2"), s("field3"), s("field4"),
                                s("field5"), s("field6"), s("rsfy"),   s("lsfy"),   s("ydfy"),   s("mqfy")};
  return f;
}

// The month columns of a line, named once.
const QString kMonthColumns[12] = {QStringLiteral("month1"), QStringLiteral("month2"),  QStringLiteral("month3"),
                                   QStringLiteral("month4"), QStringLiteral("month5"),  QStringLiteral("month6"),
                                   QStringLiteral("month7"), QStringLiteral("month8"),  QStringLiteral("month9"),
                                   QStringLiteral("month10"), QStringLiteral("month11"), QStringLiteral("month12")};
// Rent per month, index 0 for January as in kMonthColumns.
const QString kRentColumns[12] = {QStringLiteral("zj1"), QStringLiteral("zj2"),  QStringLiteral("zj3"),
                                  QStringLiteral("zj4"), QStringLiteral("zj5"),  QStringLiteral("zj6"),
                                  QStringLiteral("zj7"), QStringLiteral("zj8"),  QStringLiteral("zj9"),
                                  QStringLiteral("zj10"), QStringLiteral("zj11"), QStringLiteral("zj12")};

// Builds the select list that totals each column with null counted as 0. Each total keeps the name
// of its column, so the result is read and written under one name.
QString sums(const QStringList& columns) {
  QStringList out;
  for (const QString& c : columns) out << QStringLiteral("sum(iif(isnull(%1),0,%1)) as %1").arg(c);
  return out.join(QLatin1Char(','));
}

// One row of a grouped select, by field name.
struct Group {
  // A field that is not in the map reads as 0 through m(), so a default Group stands for a house
  // without any records and callers need no special case.
  QVariantMap v;
  Money m(const QString& f) const { return Money::fromYuan(v.value(f).toDouble()); }
  QVariant operator[](const QString& f) const { return v.value(f); }
};

// The first group of each house of a select ordered by house code and then the group's key.
QHash<QString, Group> firstGroups(db::Connection& c, const QString& sql) {
  // Keeps one group per house, and the select's order by decides which. With groups (A1, Li) and
  // (A1, Wang) ordered by name, Li's sums are kept and Wang's are skipped, not added.
  QHash<QString, Group> out;
  db::Query q(&c);
  q.open(sql);
  const QStringList names = q.fieldNames();
  for (q.first(); !q.eof(); q.next()) {
    const QString k = key(q.value(QStringLiteral("fw_code")));
    if (out.contains(k)) continue;
    Group g;
    for (const QString& n : names) g.v.insert(n, q.value(n));
    out.insert(k, g);
  }
  return out;
}

// Amounts are computed as Money and stored in the table as yuan.
void setLineMoney(db::Query& q, const QString& f, Money m) { q.setValue(f, m.toYuan()); }

// The check-outs of the month by house: the refunds as negative received money, the rent kept,
// the deposits refunded as negative amounts and the fees.
QHash<QString, Group> checkoutsOfMonth(db::Connection& c, const QString& month) {
  // The signs are set in the select: a refund of 500 comes back as bysf -500, while the rent kept,
  // thfz, stays positive as fwzj. Grouping includes the tenant, phone and date, so of several
  // check-outs of a house in the month the first in that order is used.
  return firstGroups(
      c, s("select fw_code,lxr,lxdh,tfdate,-sum(iif(isnull(tfje),0,tfje)) as bysf,sum(iif(isnull(thfz),0,thfz)) as fwzj,"
           "-sum(iif(isnull(yj1),0,yj1)) as yj1,-sum(iif(isnull(yj2),0,yj2)) as yj2,-sum(iif(isnull(yj3),0,yj3)) as yj3,"
           "-sum(iif(isnull(yj4),0,yj4)) as yj4,") +
             sums(plainFees()) + s(" from tf where ") + dash::InMonth(s("tfdate"), month) +
             s(" group by fw_code,lxr,lxdh,tfdate order by fw_code,lxr,lxdh,tfdate"));
}

const char* const kDepositColumns[] = {"yj1", "yj2", "yj3", "yj4"};

// Writes the check-out sums onto a line (the vacant house's own line or its "(退)" line).
void setCheckout(db::Query& line, const Group& out) {
  // Overwrites the columns instead of adding to them. An empty Group therefore resets them to
  // zero, which gives later additions a number to start from.
  setLineMoney(line, s("bysf"), out.m(s("bysf")));
  line.setValue(s("sflx"), s("退房"));
  setLineMoney(line, s("fwzj"), out.m(s("fwzj")));
  for (const char* d : kDepositColumns) setLineMoney(line, s(d), out.m(s(d)));
  for (const QString& f : plainFees()) setLineMoney(line, f, out.m(f));
}

// A line added beside a house's line.
using ExtraLine = QVariantMap;

// The condition 1=0 opens the table's columns without any rows, which is enough to insert through.
void insertLines(db::Connection& c, const std::vector<ExtraLine>& lines) {
  if (lines.empty()) return;
  db::Query q(&c);
  q.open(s("select * from start_month_yw where 1=0"));
  for (const ExtraLine& l : lines) {
    q.insert();
    for (auto it = l.cbegin(); it != l.cend(); ++it) q.setValue(it.key(), it.value());
    q.post();
  }
}

// What the extra lines copy of the house's line.
ExtraLine copyOf(const db::Query& line, const QStringList& columns) {
  // The month codes are copied as well, so an added line shows the same year as its house.
  ExtraLine e;
  for (const QString& col : columns) e.insert(col, line.value(col));
  for (const QString& month : kMonthColumns) e.insert(month, line.value(month));
  return e;
}

// The line counts as let (expand10 true), which keeps it out of the pass over vacant houses. Its
// type 退房 exempts it from the later 已收 and 欠费 updates, and byws 0 from 未收, so the state 已收 set
// here stays.
ExtraLine checkoutLine(const db::Query& line, const Group& out) {
  ExtraLine e = copyOf(line, {s("fw_id"), s("bm_id"), s("glc"), s("zj")});
  e.insert(s("expand10"), true);
  e.insert(s("khname"), out[s("lxr")]);
  e.insert(s("zjyxq"), QVariant());
  e.insert(s("mj1"), out[s("lxdh")]);
  for (const char* z : {"byws", "dqqf", "dj", "dqys"}) e.insert(s(z), 0.0);
  e.insert(s("nbbm"), s("已收"));
  e.insert(s("fw_code"), line.asString(s("fw_code")) + s("(退)"));
  e.insert(s("bysf"), out.m(s("bysf")).toYuan());
  e.insert(s("sflx"), s("退房"));
  e.insert(s("fwzj"), out.m(s("fwzj")).toYuan());
  for (const char* d : kDepositColumns) e.insert(s(d), out.m(s(d)).toYuan());
  for (const QString& f : plainFees()) e.insert(f, out.m(f).toYuan());
  return e;
}

// The check-in columns a line takes: received money, rent, deposits, fees.
void checkinValues(const Group& in, const std::function<void(const QString&, Money)>& set) {
  set(s("bysf"), in.m(s("hj")));
  set(s("fwzj"), in.m(s("yjfy")));
  // Deposits and the custom fields keep their names, while hj, yjfy, rzds and rzqt land in bysf,
  // fwzj, dsf and swf. The caller's setter picks the target: the line being edited or an extra
  // line still in memory.
  for (const char* d : kDepositColumns) set(s(d), in.m(s(d)));
  set(s("dsf"), in.m(s("rzds")));
  set(s("swf"), in.m(s("rzqt")));
  for (int i = 1; i <= 6; ++i) set(QStringLiteral("field%1").arg(i), in.m(QStringLiteral("field%1").arg(i)));
}

}  // namespace

// Puts today's day number into the asked month, cut to the month's length: on the 31st, February
// 2024 gives 29 February. An impossible month such as 13 gives an invalid date, which
// BuildHouseOverview turns into an error.
QDate QueryDate(int year, int month, const QDate& today) {
  const QDate first(year, month, 1);
  if (!first.isValid()) return {};
  return QDate(year, month, std::min(today.day(), first.daysInMonth()));
}

// Keeps the day where the month has it: 29 February 2024 gives 28 February 2023.
QDate OneYearBack(const QDate& day) {
  return QueryDate(day.year() - 1, day.month(), day);
}

// Pads the month to two digits, so March 2024 is "202403". BuildHouseOverview compares this text
// with the result of ym(), so both must keep the same form.
QString MonthText(int year, int month) {
  return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString OverviewListSql() { return s("select * from start_month_yw order by bm_id"); }

// Needs byws, dqqf and dqys already in money, since they decide which lines are visited.
// BuildHouseOverview calls it while its own transaction is open, so the one begun here is nested.
void AddMonthReceipts(db::Connection& c, const QString& month, bool byPaidUntil,
                      const std::function<void(int, int)>& progress) {
  db::Transaction t(c);
  // The two modes pick different bills: by the month of the paid-until date, or by the billing
  // month stored in thismonth. Check-ins switch in the same way below; check-outs go by tfdate in
  // both modes.
  const QString billMonth = byPaidUntil ? dash::InMonth(s("zjyxq"), month) : s("thismonth=") + db::quote(month);
  const QString checkinMonth = dash::InMonth(byPaidUntil ? s("zjyxq_zx") : s("startdate"), month);
  const QHash<QString, Group> paid = firstGroups(
      c, s("select fw_code,lxr,sum(iif(isnull(ssje),0,ssje)) as got,") + sums(billFees()) +
             s(" from cb where isover=true and ") + billMonth + s(" group by fw_code,lxr order by fw_code,lxr"));
  // Shared by the two check-in selects, which differ only in their grouping.
  const QString checkinSums = s("sum(iif(isnull(hj),0,hj)) as hj,sum(iif(isnull(yjfy),0,yjfy)) as yjfy,"
                                "sum(iif(isnull(yj1),0,yj1)) as yj1,sum(iif(isnull(yj2),0,yj2)) as yj2,"
                                "sum(iif(isnull(yj3),0,yj3)) as yj3,sum(iif(isnull(yj4),0,yj4)) as yj4,"
                                "sum(iif(isnull(rzds),0,rzds)) as rzds,sum(iif(isnull(rzqt),0,rzqt)) as rzqt,") +
                              sums({s("field1"), s("field2"), s("field3"), s("field4"), s("field5"), s("field6")});
  // Totals all check-ins of the house in the month, for a line that has no paid bill.
  const QHash<QString, Group> checkins = firstGroups(
      c, s("select fw_code,") + checkinSums + s(" from client_into where istrue=true and ") + checkinMonth +
             s(" group by fw_code order by fw_code"));
  // Split by paid-until date, because an added check-in line shows one period. With check-ins of
  // 1000 and 1200 for different periods, this map holds only the first period's 1000, while the
  // map above holds 2200.
  const QHash<QString, Group> checkinsByPeriod = firstGroups(
      c, s("select fw_code,zjyxq_zx,") + checkinSums + s(" from client_into where istrue=true and ") + checkinMonth +
             s(" group by fw_code,zjyxq_zx order by fw_code,zjyxq_zx"));
  const QHash<QString, Group> checkouts = checkoutsOfMonth(c, month);

  // dqqf already includes the balance yskye, so the filter subtracts it again: with no receivable,
  // arrears or prepaid rent and a balance of 50, 0 + 50 + 0 - 50 = 0 and the line is visited.
  // Lines with prepaid rent are visited in any case.
  db::Query lines(&c);
  // Vacant lines carry no balance and are never visited.
  lines.open(s("select * from start_month_yw where expand10=true and (iif(isnull(byws),0,byws)+"
               "iif(isnull(dqqf),0,dqqf)+iif(isnull(dqys),0,dqys)-yskye=0 or dqys>0)"));
  // Added lines wait here until the loop ends, so no rows are inserted into the table while it is
  // being walked through.
  std::vector<ExtraLine> extra;
  const int total = lines.recordCount();
  int done = 0;
  for (lines.first(); !lines.eof(); lines.next()) {
    const QString house = key(lines.value(s("fw_code")));
    const auto out = checkouts.constFind(house);
    if (out != checkouts.cend()) extra.push_back(checkoutLine(lines, *out));
    lines.edit();
    auto set = [&](const QString& f, Money m) { setLineMoney(lines, f, m); };
    const auto bill = paid.constFind(house);
    if (bill == paid.cend()) {
      // No paid bill of the month: the line shows the check-ins of the month (zeros when none).
      checkinValues(checkins.value(house), set);
      lines.setValue(s("sflx"), s("入住"));
    } else {
      // The house has both a paid bill and a check-in in the month. The bill takes the house's own
      // line and the check-in gets a line of its own.
      const auto in = checkinsByPeriod.constFind(house);
      if (in != checkinsByPeriod.cend()) {
        // The copy must come before khname is overwritten with the bill's tenant below, so that
        // the check-in line keeps the name the house's line had.
        ExtraLine e = copyOf(lines, {s("fw_id"), s("bm_id"), s("glc"), s("khname"), s("zj"), s("mj1")});
        e.insert(s("expand10"), true);
        // Balance, arrears and prepaid rent stay on the house's own line and are not repeated
        // here.
        for (const char* z : {"yskye", "byws", "dqqf", "dj", "dqys"}) e.insert(s(z), 0.0);
        e.insert(s("nbbm"), s("已收"));
        e.insert(s("fw_code"), lines.asString(s("fw_code")) + s("(入)"));
        e.insert(s("sflx"), s("入住"));
        checkinValues(*in, [&](const QString& f, Money m) { e.insert(f, m.toYuan()); });
        e.insert(s("zjyxq"), (*in)[s("zjyxq_zx")]);
        extra.push_back(e);
      }
      set(s("bysf"), bill->m(s("got")));
      lines.setValue(s("sflx"), s("收租水电"));
      for (const QString& f : billFees()) set(f, bill->m(f));
      lines.setValue(s("khname"), (*bill)[s("lxr")]);
    }
    lines.post();
    if (progress) progress(++done, total);
  }
  // Runs before the commit, so the changed lines and the added ones belong to one transaction.
  insertLines(c, extra);
  t.commit();
}

// A wrong year or month throws before the table is touched. After that, one transaction spans
// everything from emptying the table to the last state.
void BuildHouseOverview(db::Connection& c, const Options& o, const std::function<void(int, int)>& progress) {
  // Options may fix the day; otherwise the clock gives it. It sets the day of the query date and
  // also the limit for 欠费 at the end.
  const QDate today = o.today.isValid() ? o.today : Clock::today();
  const QDate queryDate = QueryDate(o.year, o.month, today);
  if (!queryDate.isValid()) throw db::Error(s("查询年月不正确"), QString());
  const QString month = MonthText(o.year, o.month);
  const QString year = QString::number(o.year);

  db::Transaction t(c);
  c.execute(s("delete * from start_month_yw"));
  const QString building = o.building.trimmed();
  // Returns a condition to append to an existing where, or nothing when no building is given. The
  // column is filled in before the building's text is joined on, so a percent sign in that text is
  // not taken for a placeholder.
  auto inBuilding = [&](const char* column) {
    if (building.isEmpty()) return QString();
    return QStringLiteral(" and iif(isnull(%1),'',%1) like ").arg(QLatin1String(column)) +
           db::quote(QLatin1Char('%') + building + QLatin1Char('%'));
  };
  dash::InsertLines(c, o.utilitiesMonthly, inBuilding("a.expand7"), inBuilding("expand7"));

  // Month codes, late days, arrears and prepaid months (in months for now) and the tenancy's phone.
  {
    const dash::Histories histories(c, year, QString());
    QHash<QString, QVariant> phones;
    db::Query q(&c);
    q.open(s("select fw_code,lxdh from client_into where istrue=true"));
    // When a house has several check-ins, a later row replaces the phone of an earlier one.
    for (q.first(); !q.eof(); q.next()) phones.insert(key(q.value(s("fw_code"))), q.value(s("lxdh")));

    q.open(s("select * from start_month_yw"));
    const int total = q.recordCount();
    int done = 0;
    for (q.first(); !q.eof(); q.next()) {
      dash::YearLine line;
      line.houseCode = q.asString(s("fw_code"));
      line.let = q.asBool(s("expand10"));
      line.paidUntil = q.asDate(s("zjyxq"));
      // House code, let flag and paid-until date are set first, because the call gets the line as
      // a whole. The month codes, rents and late days used below are read from it afterwards.
      dash::MarkMonths(line, histories.of(line.houseCode, q.asString(s("hth"))), year);
      q.edit();
      for (int k = 1; k <= 12; ++k) {
        q.setValue(kMonthColumns[k - 1], line.month[k - 1]);
        setLineMoney(q, kRentColumns[k - 1], line.monthRent[k - 1]);
      }
      // Emptied so that the last 已收 update can recognise lines that got no other state.
      q.setValue(s("nbbm"), QString());
      // Both are numbers of months at this point and stay 0 for a vacant house.
      int arrears = 0, prepaid = 0;
      if (line.let) {
        q.setValue(s("cjts"), line.lateDays);
        q.setValue(s("sflx"), s("入住"));
        q.setValue(s("mj1"), phones.value(key(line.houseCode)));
        const QDate until = line.paidUntil;
        // A paid-until date within the queried month is not yet arrears: with a query date of 20
        // March, 5 March counts nothing, while 5 January counts the months between.
        if (until.isValid() && ym(until) != month && overviewYmd(until) < overviewYmd(queryDate))
          arrears = dash::MonthsBetween(until, queryDate);
        // By due date one month is taken off: where MonthsBetween gives 3, 2 are stored, against 3
        // by rent collected. A result below zero is reset by an update further down.
        if (until.isValid() && overviewYmd(until) > overviewYmd(queryDate))
          prepaid = dash::MonthsBetween(queryDate, until) - (o.byRentCollected ? 0 : 1);
      }
      q.setValue(s("dqqf"), arrears);
      q.setValue(s("dqys"), prepaid);
      q.post();
      if (progress) progress(++done, total);
    }
  }

  // The month's receivables: by due date the bills of the month, by rent collected the bills
  // whose paid-until date lies in the next month.
  const QString next = ym(queryDate.addMonths(1));
  // addMonths carries over the year's end, so December 2024 looks for bills paid until "202501".
  dash::AddMonthReceivables(c, o.byRentCollected ? next : month, o.byRentCollected);
  // Arrears and prepaid rent in money.
  c.execute(s("update start_month_yw set dqqf=dqqf*zj where expand10=true and dqqf<>0"));
  // The balance is already money, so it is added only after the months were multiplied by the
  // rent: 2 months at 1000 plus a balance of 150 make 2150. Added earlier, it would be multiplied
  // too.
  c.execute(s("update start_month_yw set dqqf=dqqf+iif(isnull(yskye),0,yskye) where expand10=true and "
              "iif(isnull(yskye),0,yskye)<>0"));
  c.execute(s("update start_month_yw set dqys=0 where dqys<0"));
  // Turns prepaid months into money, 3 months at 1000 into 3000. By rent collected, a line with
  // prepaid months also loses its receivable, so it cannot become 未收 below.
  c.execute(o.byRentCollected ? s("update start_month_yw set byws=0,dqys=dqys*zj where expand10=true and dqys>0")
                              : s("update start_month_yw set dqys=dqys*zj where expand10=true and dqys>0"));
  // Progress starts again from 1 here, with the number of visited lines as its total.
  AddMonthReceipts(c, month, o.byRentCollected, progress);

  // Vacant houses: booking deposits, then the check-outs and bills of the month.
  {
    QHash<QString, Money> bookings;
    db::Query q(&c);
    q.open(s("select code,sum(expand12) as total from baseinfo where flag=29 group by code"));
    for (q.first(); !q.eof(); q.next()) bookings.insert(key(q.value(s("code"))), q.asMoney(s("total")));
    const QHash<QString, Group> checkouts = checkoutsOfMonth(c, month);
    // Unlike the receipts of let houses, these bills are chosen by zjyxq in both modes and whether
    // or not isover is set.
    const QHash<QString, Group> bills =
        firstGroups(c, s("select fw_code,sum(iif(isnull(ssje),0,ssje)) as got,sum(iif(isnull(fwzj),0,fwzj)) as fwzj,") +
                           sums(plainFees()) + s(" from cb where ") + dash::InMonth(s("zjyxq"), month) +
                           // Only the vacant lines look their bills up: their houses' bills are
                           // found by house code instead of reading every bill.
                           s(" and fw_code in (select fw_code from start_month_yw where expand10=false)") +
                           s(" group by fw_code order by fw_code"));
    q.open(s("select * from start_month_yw where expand10=false"));
    for (q.first(); !q.eof(); q.next()) {
      const QString house = key(q.value(s("fw_code")));
      q.edit();
      const auto booked = bookings.constFind(house);
      if (booked != bookings.cend()) setLineMoney(q, s("dj"), *booked);
      // Must come before the bill's sums, because it overwrites: a refund of 500 and a bill of 300
      // give -500 + 300 = -200. The type it sets is replaced below as well.
      setCheckout(q, checkouts.value(house));
      const Group bill = bills.value(house);
      setLineMoney(q, s("bysf"), q.asMoney(s("bysf")) + bill.m(s("got")));
      q.setValue(s("sflx"), s("收租水电"));
      setLineMoney(q, s("fwzj"), q.asMoney(s("fwzj")) + bill.m(s("fwzj")));
      for (const QString& f : plainFees()) setLineMoney(q, f, q.asMoney(f) + bill.m(f));
      q.post();
    }
  }

  // The month's state; later statements override earlier ones.
  c.execute(s("update start_month_yw set nbbm='空房' where expand10=false"));
  // A let line with 800 received, 200 still due and a paid-until date of yesterday becomes 已收
  // here, 未收 by the next update and 欠费 by the last one, which also clears its type.
  c.execute(s("update start_month_yw set nbbm='已收' where expand10=true and iif(isnull(sflx),'',sflx)<>'退房' and bysf>0"));
  c.execute(s("update start_month_yw set nbbm='未收' where expand10=true and byws>0"));
  // Catches the lines that still have no state, for example a let line with nothing received and
  // nothing due.
  c.execute(s("update start_month_yw set nbbm='已收' where iif(isnull(nbbm),'',nbbm)=''"));
  // A check-in line ("(入)") carries the period paid at the check-in: money received, never arrears.
  c.execute(s("update start_month_yw set nbbm='欠费',sflx='' where expand10=true and iif(isnull(sflx),'',sflx)<>'退房' "
              "and fw_code not like '%(入)' and zjyxq<") +
            QLatin1Char('#') + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#'));
  t.commit();
}

}  // namespace overview
