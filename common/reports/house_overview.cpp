/*
 * Fills start_month_yw with a month's state of the houses, replacing the lines left there before.
 * The order of steps carries the result: lines are inserted, arrears and prepayment are counted in
 * months, receivables are added, months are turned into money, and only then can AddMonthReceipts
 * pick its lines by their balances. Vacant houses are filled separately, and closing statements
 * set the state text from the finished amounts. Bills, check-ins and check-outs are read into
 * hashes by house, so that the line loops only look them up. The whole build is one transaction.
 */
#include "common/reports/house_overview.h"
#include "common/reports/report_text.h"

#include <QHash>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "common/reports/grouped_rows.h"
#include "common/reports/year_dashboard.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"

namespace overview {

namespace {

using reports_text::s;
// Eight digits as text, so that comparing two results as strings orders them as dates; an invalid
// date gives an empty text. For years 1000 to 9999 the arithmetic yields the same digits as the
// format.
QString overviewYmd(const QDate& d) {
  if (d.isValid() && d.year() >= 1000 && d.year() <= 9999) return QString::number(d.year() * 10000 + d.month() * 100 + d.day());
  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}
QString ym(const QDate& d) { return db::datetext::yearMonthText(d); }
using reports::HouseKey;

// The fees of a bill as the month's line shows them.
const QStringList& billFees() {
  // Each name serves twice, as a column read from cb and as the column of start_month_yw it is
  // written to, so a fee added here must exist in both.
  static const QStringList f = {QStringLiteral("fwzj"),   QStringLiteral("rsfy"),   QStringLiteral("lsfy"),   QStringLiteral("ydfy"),   QStringLiteral("mqfy"),  QStringLiteral("dsf"),
                                QStringLiteral("swf"),    QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"), QStringLiteral("field5"),
                                QStringLiteral("field6"), QStringLiteral("ft_sf"),  QStringLiteral("ft_df"),  QStringLiteral("znj")};
  return f;
}
// The fees of a check-out and of a vacant house's bills: the meters, the fixed and custom fees.
const QStringList& plainFees() {
  // These names are read from tf as well as from cb, and written to start_month_yw.
  static const QStringList f = {QStringLiteral("dsf"),    QStringLiteral("swf"),    QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"),
                                QStringLiteral("field5"), QStringLiteral("field6"), QStringLiteral("rsfy"),   QStringLiteral("lsfy"),   QStringLiteral("ydfy"),   QStringLiteral("mqfy")};
  return f;
}

// The month columns of a line, named once.
const QString kMonthColumns[12] = {QStringLiteral("month1"), QStringLiteral("month2"),  QStringLiteral("month3"),
                                   QStringLiteral("month4"), QStringLiteral("month5"),  QStringLiteral("month6"),
                                   QStringLiteral("month7"), QStringLiteral("month8"),  QStringLiteral("month9"),
                                   QStringLiteral("month10"), QStringLiteral("month11"), QStringLiteral("month12")};
const QString kRentColumns[12] = {QStringLiteral("zj1"), QStringLiteral("zj2"),  QStringLiteral("zj3"),
                                  QStringLiteral("zj4"), QStringLiteral("zj5"),  QStringLiteral("zj6"),
                                  QStringLiteral("zj7"), QStringLiteral("zj8"),  QStringLiteral("zj9"),
                                  QStringLiteral("zj10"), QStringLiteral("zj11"), QStringLiteral("zj12")};

// Keeps each column's own name as the alias, so that a Group can be asked for it by that name.
QString sums(const QStringList& columns) {
  QStringList out;
  for (const QString& c : columns) out << QStringLiteral("sum(iif(isnull(%1),0,%1)) as %1").arg(c);
  return out.join(QLatin1Char(','));
}

using reports::Group;

void setLineMoney(db::Query& q, const QString& f, Money m) { q.setValue(f, m.toYuan()); }

// The check-outs of the month by house: the refunds as negative received money, the rent kept,
// the deposits refunded as negative amounts and the fees. A let house's "(退)" line shows its
// first check-out (by tenant, phone and day); a vacant house's own line every check-out of the
// month together, however many tenants left it.
QHash<QString, Group> checkoutsOfMonth(db::Connection& c, const QString& month, bool eachCheckout) {
  // With eachCheckout a house can yield several groups, of which FirstGroups keeps the first;
  // without it there is one group per house. Refunds of 300 and then 200 to two tenants give a
  // bysf of -300 in the one case and -500 in the other.
  const QString keys = eachCheckout ? QStringLiteral("fw_code,lxr,lxdh,tfdate") : QStringLiteral("fw_code");
  return reports::FirstGroups(
      c, QStringLiteral("select ") + keys +
             s(",-sum(iif(isnull(tfje),0,tfje)) as bysf,sum(iif(isnull(thfz),0,thfz)) as fwzj,"
               "-sum(iif(isnull(yj1),0,yj1)) as yj1,-sum(iif(isnull(yj2),0,yj2)) as yj2,-sum(iif(isnull(yj3),0,yj3)) as yj3,"
               "-sum(iif(isnull(yj4),0,yj4)) as yj4,") +
             sums(plainFees()) + QStringLiteral(" from tf where ") + dash::InMonth(QStringLiteral("tfdate"), month) +
             QStringLiteral(" group by ") + keys + QStringLiteral(" order by ") + keys);
}

const char* const kDepositColumns[] = {"yj1", "yj2", "yj3", "yj4"};

// Writes the check-out sums onto a line (the vacant house's own line or its "(退)" line).
void setCheckout(db::Query& line, const Group& out) {
  // An empty Group reads as 0 for each field, so a house without check-outs has these amounts set
  // to 0 and not left as they were.
  setLineMoney(line, QStringLiteral("bysf"), out.m(QStringLiteral("bysf")));
  line.setValue(QStringLiteral("sflx"), QStringLiteral("退房"));
  setLineMoney(line, QStringLiteral("fwzj"), out.m(QStringLiteral("fwzj")));
  for (const char* d : kDepositColumns) setLineMoney(line, s(d), out.m(s(d)));
  for (const QString& f : plainFees()) setLineMoney(line, f, out.m(f));
}

// A line added beside a house's line.
using ExtraLine = QVariantMap;

void insertLines(db::Connection& c, const std::vector<ExtraLine>& lines) {
  if (lines.empty()) return;
  db::Query q(&c);
  // The condition matches no row: the query is opened just for its columns, to insert through.
  q.open(QStringLiteral("select * from start_month_yw where 1=0"));
  for (const ExtraLine& l : lines) {
    q.insert();
    for (auto it = l.cbegin(); it != l.cend(); ++it) q.setValue(it.key(), it.value());
    q.post();
  }
}

// What the extra lines copy of the house's line.
ExtraLine copyOf(const db::Query& line, const QStringList& columns) {
  // The values are taken as the line stands at the call, so callers copy before they write
  // receipts onto it. The monthly rents zj1 to zj12 are not carried over.
  ExtraLine e;
  for (const QString& col : columns) e.insert(col, line.value(col));
  for (const QString& month : kMonthColumns) e.insert(month, line.value(month));
  return e;
}

ExtraLine checkoutLine(const db::Query& line, const Group& out) {
  // bm_id is shared with the house's own line, so OverviewListSql lists the two together.
  ExtraLine e = copyOf(line, {QStringLiteral("fw_id"), QStringLiteral("bm_id"), QStringLiteral("glc"), QStringLiteral("zj")});
  e.insert(QStringLiteral("expand10"), true);
  e.insert(QStringLiteral("khname"), out[QStringLiteral("lxr")]);
  e.insert(QStringLiteral("zjyxq"), QVariant());
  e.insert(QStringLiteral("mj1"), out[QStringLiteral("lxdh")]);
  // The balances stay with the house's own line, so that a total over the lines counts them once.
  for (const char* z : {"byws", "dqqf", "dj", "dqys"}) e.insert(s(z), 0.0);
  // Set here because the closing state statements pass this line over: its type is 退房, its byws is
  // 0 and its state is not empty.
  e.insert(QStringLiteral("nbbm"), QStringLiteral("已收"));
  e.insert(QStringLiteral("fw_code"), line.asString(QStringLiteral("fw_code")) + QStringLiteral("(退)"));
  e.insert(QStringLiteral("bysf"), out.m(QStringLiteral("bysf")).toYuan());
  e.insert(QStringLiteral("sflx"), QStringLiteral("退房"));
  e.insert(QStringLiteral("fwzj"), out.m(QStringLiteral("fwzj")).toYuan());
  for (const char* d : kDepositColumns) e.insert(s(d), out.m(s(d)).toYuan());
  for (const QString& f : plainFees()) e.insert(f, out.m(f).toYuan());
  return e;
}

// The check-in columns a line takes: received money, rent, deposits, fees.
void checkinValues(const Group& in, const std::function<void(const QString&, Money)>& set) {
  set(QStringLiteral("bysf"), in.m(QStringLiteral("hj")));
  set(QStringLiteral("fwzj"), in.m(QStringLiteral("yjfy")));
  for (const char* d : kDepositColumns) set(s(d), in.m(s(d)));
  set(QStringLiteral("dsf"), in.m(QStringLiteral("rzds")));
  set(QStringLiteral("swf"), in.m(QStringLiteral("rzqt")));
  for (int i = 1; i <= 6; ++i) set(QStringLiteral("field%1").arg(i), in.m(QStringLiteral("field%1").arg(i)));
}

}  // namespace

// The day is cut to the month's length: today the 31st gives the 30th for April. A month outside 1
// to 12 gives an invalid date, which BuildHouseOverview turns into an error.
QDate QueryDate(int year, int month, const QDate& today) {
  const QDate first(year, month, 1);
  if (!first.isValid()) return {};
  return QDate(year, month, std::min(today.day(), first.daysInMonth()));
}

// Passing the day itself as today brings in the same cut: 29 February goes back to 28 February.
QDate OneYearBack(const QDate& day) {
  return QueryDate(day.year() - 1, day.month(), day);
}

QString MonthText(int year, int month) {
  return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString OverviewListSql() { return QStringLiteral("select * from start_month_yw order by bm_id"); }

// Writes what was received in the month onto let lines and adds "(退)" and "(入)" lines beside them.
// byPaidUntil picks bills and check-ins by the date they are paid up to, otherwise by bill month
// and contract start. Expects dqqf and dqys in money, not months. BuildHouseOverview calls this
// with its own transaction open, so the one here is then the inner one.
void AddMonthReceipts(db::Connection& c, const QString& month, bool byPaidUntil,
                      const std::function<void(int, int)>& progress) {
  db::Transaction t(c);
  const QString billMonth = byPaidUntil ? dash::InMonth(QStringLiteral("zjyxq"), month) : QStringLiteral("thismonth=") + db::quote(month);
  // By bill month the paid bills are found through the month's index: on isover's own index
  // SQLite would read every paid bill of every year. By paid-up-to date the (isover, zjyxq) index
  // serves both conditions.
  const QString paidBill = byPaidUntil ? QStringLiteral("isover=true") : QStringLiteral("isover+0=true");
  const QString checkinMonth = dash::InMonth(byPaidUntil ? QStringLiteral("zjyxq_zx") : QStringLiteral("startdate"), month);
  // Grouped by client as well, so a house with paid bills of two clients shows the sums of the
  // first name and takes that name.
  const QHash<QString, Group> paid = reports::FirstGroups(
      c, QStringLiteral("select fw_code,lxr,sum(iif(isnull(ssje),0,ssje)) as got,") + sums(billFees()) +
             QStringLiteral(" from cb where ") + paidBill + QStringLiteral(" and ") + billMonth +
             QStringLiteral(" group by fw_code,lxr order by fw_code,lxr"));
  const QString checkinSums = s("sum(iif(isnull(hj),0,hj)) as hj,sum(iif(isnull(yjfy),0,yjfy)) as yjfy,"
                                "sum(iif(isnull(yj1),0,yj1)) as yj1,sum(iif(isnull(yj2),0,yj2)) as yj2,"
                                "sum(iif(isnull(yj3),0,yj3)) as yj3,sum(iif(isnull(yj4),0,yj4)) as yj4,"
                                "sum(iif(isnull(rzds),0,rzds)) as rzds,sum(iif(isnull(rzqt),0,rzqt)) as rzqt,") +
                              sums({QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"), QStringLiteral("field5"), QStringLiteral("field6")});
  // The same check-ins are summed in two ways: per house, for a line without paid bills, and by
  // paid-up-to date, whose first group becomes the "(入)" line when there are paid bills.
  const QHash<QString, Group> checkins = reports::FirstGroups(
      c, QStringLiteral("select fw_code,") + checkinSums + QStringLiteral(" from client_into where istrue=true and ") + checkinMonth +
             QStringLiteral(" group by fw_code order by fw_code"));
  const QHash<QString, Group> checkinsByPeriod = reports::FirstGroups(
      c, QStringLiteral("select fw_code,zjyxq_zx,") + checkinSums + QStringLiteral(" from client_into where istrue=true and ") + checkinMonth +
             QStringLiteral(" group by fw_code,zjyxq_zx order by fw_code,zjyxq_zx"));
  const QHash<QString, Group> checkouts = checkoutsOfMonth(c, month, true);

  // dqqf already contains the carried yskye, so subtracting it leaves what is open besides the
  // balance. With byws 0, dqqf 50, dqys 0 and yskye 50 the result is 0 and the line is visited;
  // with byws 800 instead it is not, unless dqys is above 0.
  db::Query lines(&c);
  lines.setReadBackOnPost(false);
  // Vacant lines carry no balance and are never visited.
  lines.open(s("select * from start_month_yw where expand10=true and (iif(isnull(byws),0,byws)+"
               "iif(isnull(dqqf),0,dqqf)+iif(isnull(dqys),0,dqys)-yskye=0 or dqys>0)"));
  std::vector<ExtraLine> extra;
  const int total = lines.recordCount();
  int done = 0;
  for (lines.first(); !lines.eof(); lines.next()) {
    const QString house = HouseKey(lines.value(QStringLiteral("fw_code")));
    const auto out = checkouts.constFind(house);
    if (out != checkouts.cend()) extra.push_back(checkoutLine(lines, *out));
    lines.edit();
    auto set = [&](const QString& f, Money m) { setLineMoney(lines, f, m); };
    const auto bill = paid.constFind(house);
    if (bill == paid.cend()) {
      // No paid bill of the month: the line shows the check-ins of the month (zeros when none).
      checkinValues(checkins.value(house), set);
      lines.setValue(QStringLiteral("sflx"), QStringLiteral("入住"));
    } else {
      // The house's line will show the bills, so a check-in of the same month goes to a line of
      // its own. It is copied before khname is replaced by the bill's client.
      const auto in = checkinsByPeriod.constFind(house);
      if (in != checkinsByPeriod.cend()) {
        ExtraLine e = copyOf(lines, {QStringLiteral("fw_id"), QStringLiteral("bm_id"), QStringLiteral("glc"), QStringLiteral("khname"), QStringLiteral("zj"), QStringLiteral("mj1")});
        e.insert(QStringLiteral("expand10"), true);
        for (const char* z : {"yskye", "byws", "dqqf", "dj", "dqys"}) e.insert(s(z), 0.0);
        e.insert(QStringLiteral("nbbm"), QStringLiteral("已收"));
        e.insert(QStringLiteral("fw_code"), lines.asString(QStringLiteral("fw_code")) + QStringLiteral("(入)"));
        e.insert(QStringLiteral("sflx"), QStringLiteral("入住"));
        checkinValues(*in, [&](const QString& f, Money m) { e.insert(f, m.toYuan()); });
        e.insert(QStringLiteral("zjyxq"), (*in)[QStringLiteral("zjyxq_zx")]);
        extra.push_back(e);
      }
      set(QStringLiteral("bysf"), bill->m(QStringLiteral("got")));
      lines.setValue(QStringLiteral("sflx"), QStringLiteral("收租水电"));
      for (const QString& f : billFees()) set(f, bill->m(f));
      lines.setValue(QStringLiteral("khname"), (*bill)[QStringLiteral("lxr")]);
    }
    lines.post();
    if (progress) progress(++done, total);
  }
  // Held back until the walk is over, so that the loop does not write receipts onto the added
  // lines.
  insertLines(c, extra);
  t.commit();
}

// o.today is the reference day for arrears, prepayment and state, and falls back to the clock when
// not valid. Year and month are checked before the transaction opens, so a wrong month throws with
// the old lines untouched.
void BuildHouseOverview(db::Connection& c, const Options& o, const std::function<void(int, int)>& progress) {
  const QDate today = o.today.isValid() ? o.today : Clock::today();
  const QDate queryDate = QueryDate(o.year, o.month, today);
  if (!queryDate.isValid()) throw db::Error(QStringLiteral("查询年月不正确"), QString());
  const QString month = MonthText(o.year, o.month);
  const QString year = QString::number(o.year);

  db::Transaction t(c);
  c.execute(QStringLiteral("delete * from start_month_yw"));
  const QString building = o.building.trimmed();
  // Gives a fragment starting with " and", or nothing without a building. The match is by
  // containing text, so 3 also finds 13. The building is joined on after arg has run, which keeps
  // a % in it from being read as a placeholder.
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
    q.open(QStringLiteral("select fw_code,lxdh from client_into where istrue=true"));
    // A later row replaces an earlier one of the same house.
    for (q.first(); !q.eof(); q.next()) phones.insert(HouseKey(q.value(QStringLiteral("fw_code"))), q.value(QStringLiteral("lxdh")));

    // Each line is written once and not read again: its posts spare the read-back.
    q.setReadBackOnPost(false);
    q.open(QStringLiteral("select * from start_month_yw"));
    const int total = q.recordCount();
    int done = 0;
    for (q.first(); !q.eof(); q.next()) {
      dash::YearLine line;
      // Filled before MarkMonths, which is given the line to work on; months, rents and late days
      // are read from it afterwards.
      line.houseCode = q.asString(QStringLiteral("fw_code"));
      line.let = q.asBool(QStringLiteral("expand10"));
      line.paidUntil = q.asDate(QStringLiteral("zjyxq"));
      dash::MarkMonths(line, histories.of(line.houseCode, q.asString(QStringLiteral("hth"))), year);
      q.edit();
      for (int k = 1; k <= 12; ++k) {
        q.setValue(kMonthColumns[k - 1], line.month[k - 1]);
        setLineMoney(q, kRentColumns[k - 1], line.monthRent[k - 1]);
      }
      q.setValue(QStringLiteral("nbbm"), QString());
      int arrears = 0, prepaid = 0;
      if (line.let) {
        q.setValue(QStringLiteral("cjts"), line.lateDays);
        q.setValue(QStringLiteral("sflx"), QStringLiteral("入住"));
        q.setValue(QStringLiteral("mj1"), phones.value(HouseKey(line.houseCode)));
        const QDate until = line.paidUntil;
        // A tenant paid until any day of the queried month has no arrears, even if that day is
        // past: paid to the 10th and queried on the 20th counts 0.
        if (until.isValid() && ym(until) != month && overviewYmd(until) < overviewYmd(queryDate))
          arrears = dash::MonthsBetween(until, queryDate);
        // By due date one month is taken off, so 0 months between the dates would give -1; the
        // update of negative dqys below sets that to 0.
        if (until.isValid() && overviewYmd(until) > overviewYmd(queryDate))
          prepaid = dash::MonthsBetween(queryDate, until) - (o.byRentCollected ? 0 : 1);
      }
      q.setValue(QStringLiteral("dqqf"), arrears);
      q.setValue(QStringLiteral("dqys"), prepaid);
      q.post();
      if (progress) progress(++done, total);
    }
  }

  // The month's receivables: by due date the bills of the month, by rent collected the bills
  // whose paid-until date lies in the next month.
  const QString next = ym(queryDate.addMonths(1));
  dash::AddMonthReceivables(c, o.byRentCollected ? next : month, o.byRentCollected);
  // Arrears and prepaid rent in money; a house whose rent box was cleared owes no rent for its
  // months, and its carried balance still counts.
  const QString rent = QStringLiteral("iif(isnull(zj),0,zj)");
  // Months are multiplied first and the carried balance added after: 2 months at a rent of 800
  // with a balance of 150 give 1750. The other way round the balance would be multiplied too.
  c.execute(QStringLiteral("update start_month_yw set dqqf=dqqf*%1 where expand10=true and dqqf<>0").arg(rent));
  c.execute(s("update start_month_yw set dqqf=dqqf+iif(isnull(yskye),0,yskye) where expand10=true and "
              "iif(isnull(yskye),0,yskye)<>0"));
  c.execute(QStringLiteral("update start_month_yw set dqys=0 where dqys<0"));
  // By rent collected, a prepaid house also has its byws cleared in the same statement.
  c.execute(QStringLiteral("update start_month_yw set %1dqys=dqys*%2 where expand10=true and dqys>0")
                .arg(o.byRentCollected ? QStringLiteral("byws=0,") : QString(), rent));
  // Its selection compares byws, dqqf and dqys with yskye, so it must come after the conversions
  // to money above.
  AddMonthReceipts(c, month, o.byRentCollected, progress);

  // Vacant houses: booking deposits, then the check-outs and bills of the month.
  {
    QHash<QString, Money> bookings;
    db::Query q(&c);
    // There is no date condition: the house's rows with flag 29 are summed whatever their month.
    q.open(QStringLiteral("select code,sum(expand12) as total from baseinfo where flag=29 group by code"));
    for (q.first(); !q.eof(); q.next()) bookings.insert(HouseKey(q.value(QStringLiteral("code"))), q.asMoney(QStringLiteral("total")));
    const QHash<QString, Group> checkouts = checkoutsOfMonth(c, month, false);
    const QHash<QString, Group> bills =
        reports::FirstGroups(c, QStringLiteral("select fw_code,sum(iif(isnull(ssje),0,ssje)) as got,sum(iif(isnull(fwzj),0,fwzj)) as fwzj,") +
                           sums(plainFees()) + QStringLiteral(" from cb where ") + dash::InMonth(QStringLiteral("zjyxq"), month) +
                           // Only the vacant lines look their bills up: their houses' bills are
                           // found by house code instead of reading every bill.
                           QStringLiteral(" and fw_code in (select fw_code from start_month_yw where expand10=false)") +
                           QStringLiteral(" group by fw_code order by fw_code"));
    q.setReadBackOnPost(false);
    q.open(QStringLiteral("select * from start_month_yw where expand10=false"));
    for (q.first(); !q.eof(); q.next()) {
      const QString house = HouseKey(q.value(QStringLiteral("fw_code")));
      q.edit();
      const auto booked = bookings.constFind(house);
      if (booked != bookings.cend()) setLineMoney(q, QStringLiteral("dj"), *booked);
      // Sets the amounts outright, so it has to come before the bills are added: a refund of 300
      // and bills of 500 leave bysf at 200. The additions below read the value just set in the
      // same edit.
      setCheckout(q, checkouts.value(house));
      const Group bill = bills.value(house);
      setLineMoney(q, QStringLiteral("bysf"), q.asMoney(QStringLiteral("bysf")) + bill.m(QStringLiteral("got")));
      q.setValue(QStringLiteral("sflx"), QStringLiteral("收租水电"));
      setLineMoney(q, QStringLiteral("fwzj"), q.asMoney(QStringLiteral("fwzj")) + bill.m(QStringLiteral("fwzj")));
      for (const QString& f : plainFees()) setLineMoney(q, f, q.asMoney(f) + bill.m(f));
      q.post();
    }
  }

  // The month's state; later statements override earlier ones.
  c.execute(QStringLiteral("update start_month_yw set nbbm='空房' where expand10=false"));
  // With 500 received and a byws of 300, a let line is first 已收, then 未收, and ends as 欠费 if its
  // paid-until date lies before today.
  c.execute(QStringLiteral("update start_month_yw set nbbm='已收' where expand10=true and iif(isnull(sflx),'',sflx)<>'退房' and bysf>0"));
  c.execute(QStringLiteral("update start_month_yw set nbbm='未收' where expand10=true and byws>0"));
  // Catches let lines with nothing received and nothing due. The statement after it compares with
  // the reference day itself, not with queryDate, so the result for another month still depends on
  // that day.
  c.execute(QStringLiteral("update start_month_yw set nbbm='已收' where iif(isnull(nbbm),'',nbbm)=''"));
  // A check-in line ("(入)") carries the period paid at the check-in: money received, never arrears.
  c.execute(s("update start_month_yw set nbbm='欠费',sflx='' where expand10=true and iif(isnull(sflx),'',sflx)<>'退房' "
              "and fw_code not like '%(入)' and zjyxq<") +
            QLatin1Char('#') + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#'));
  t.commit();
}

}  // namespace overview
