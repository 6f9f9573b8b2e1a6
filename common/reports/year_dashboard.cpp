/*
 * Rebuilds start_month_yw, a work table of let and vacant houses, and works out for each line
 * which months of the year are paid and what is due, overdue or prepaid. InsertLines copies the
 * raw house and contract data, Histories gathers bills, stays and bookings in a few queries,
 * ComputeLine calculates in memory and computeLines writes the result back. Lines have to be
 * freshly inserted before they are computed, because the hj column is both input and output. The
 * list and counter queries then read the table through one shared set of conditions, and
 * AddMonthReceivables overwrites some columns of a table already built.
 */
#include "common/reports/year_dashboard.h"

#include <QHash>
#include <algorithm>
#include <array>

#include "common/engine/rent_periods.h"
#include "common/reports/grouped_rows.h"
#include "platform/core/clock.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"

namespace dash {

namespace {

QString monthText(const QDate& d) { return db::datetext::yearMonthText(d); }
// Jet SQL takes date literals between # signs.
QString jetDate(const QDate& d) { return QLatin1Char('#') + db::datetext::dateText(d) + QLatin1Char('#'); }

// The first code to reach a month keeps it, so the order of the calls decides which source wins.
// Only bills store an amount. Both ends must lie in 1..12, since k - 1 indexes the arrays
// unchecked.
void markRange(YearLine& line, int first, int last, Money amount, MonthCode code) {
  for (int k = first; k <= last; ++k) {
    if (line.month[k - 1] != kNone) continue;
    line.month[k - 1] = code;
    if (code == kBillPaid) line.monthRent[k - 1] = amount;
  }
}

// The key of a house's contract: house code and contract number, compared without regard to
// case as the columns are.
QString contractKey(const QString& houseCode, const QString& contract) {
  // The line break keeps the two parts apart: without it "a1" with "23" and "a12" with "3" would
  // share a key.
  return houseCode.toLower() + QLatin1Char('\n') + contract.toLower();
}

}  // namespace

// Builds a half-open range, so a time of day on the last date still counts. "202412" gives from 1
// December 2024 up to but not including 1 January 2025. A month that cannot be parsed gives a
// condition matching no row.
QString InMonth(const QString& column, const QString& month) {
  const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  if (!first.isValid()) return QStringLiteral("1=0");
  return QStringLiteral("(%1>=%2 and %1<%3)").arg(column, jetDate(first), jetDate(first.addMonths(1)));
}

// Counts calendar months and ignores the day: 31 January to 1 February is 1. The result is
// negative when b lies in an earlier month.
int MonthsBetween(const QDate& a, const QDate& b) {
  return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
}

// Cuts the period down to the months inside the year. For 2024, 202402 to 202404 marks 2 to 4,
// 202411 to 202502 marks 11 and 12, and 202311 to 202402 marks 1 and 2. Periods wholly outside the
// year mark nothing.
void MarkRentMonthsRow(YearLine& line, const QString& from, const QString& to, Money amount, const QString& year,
                       MonthCode code) {
  // Blank or reversed periods are ignored. The branches below rely on this: a start outside the
  // year with an end inside it can then only be an earlier start.
  if (from.isEmpty() || to.isEmpty() || to.toInt() < from.toInt()) return;
  // Read in place: this runs for every bill of every line.
  const QStringView fromYear = QStringView(from).left(4), toYear = QStringView(to).left(4);
  const int fromMonth = QStringView(from).mid(4, 2).toInt(), toMonth = QStringView(to).mid(4, 2).toInt();
  const int fromVsYear = fromYear.compare(year), toVsYear = toYear.compare(year);
  if (fromVsYear == 0 && toVsYear == 0) return markRange(line, fromMonth, toMonth, amount, code);
  if (fromVsYear == 0 && toVsYear > 0) return markRange(line, fromMonth, 12, amount, code);
  if (fromVsYear != 0 && toVsYear == 0) return markRange(line, 1, toMonth, amount, code);
  // A period from before the year to after it covers all twelve months, whatever marked them.
  // Its rent is counted once, with the contract's total, not here.
  if (fromVsYear < 0 && toVsYear > 0) line.month.fill(code);
}

// Fills the months up to the paid-until month that no bill or check-in has claimed. Paid until
// 202405 covers January to May of 2024, all of 2023 and nothing of 2025.
void MarkCoveredMonthsRow(YearLine& line, const QString& year, const QString& paidUntilMonth) {
  if (paidUntilMonth.isEmpty()) return;
  const int until = paidUntilMonth.toInt();
  // A year of four digits followed by the month reads as year * 100 + month.
  const bool fourDigits = year.size() == 4 && std::all_of(year.begin(), year.end(), [](QChar ch) {
                            return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
                          });
  for (int k = 1; k <= 12; ++k) {
    // The arithmetic avoids building a string per month; any other form of year falls back to
    // joining the text with a two-digit month.
    const int month = fourDigits ? year.toInt() * 100 + k
                                 : (year + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'))).toInt();
    if (month <= until && line.month[k - 1] == kNone) line.month[k - 1] = kCovered;
  }
}

// A new payment falls due in the month the paid time runs out, for a whole payment period: rent
// 1000 with a three-month type gives 3000. An unusable payment type or an invalid date leaves the
// amount at zero.
void CalcDueThisMonthRow(YearLine& line, const QDate& today) {
  const int months = rent::PaymentTypeMonths(line.paymentType);
  if (line.let && months > 0 && line.paidUntil.isValid() && monthText(line.paidUntil) == monthText(today))
    line.dueThisMonth = line.rent * months;
}

// Arrears already include the balance, so subtracting it leaves only due, overdue rent and
// prepaid; the line counts as paid when these come to zero. With rent 1000, three months and a
// balance of 200, 0 + 200 + 0 - 200 is zero and 3000 is set. Due, arrears and prepaid must be
// computed beforehand.
void CalcPaidThisMonthRow(YearLine& line) {
  const int months = rent::PaymentTypeMonths(line.paymentType);
  if (line.let && months > 0 && line.dueThisMonth + line.arrears + line.prepaid - line.balance == Money())
    line.paidThisMonth = line.rent * months;
}

// Bills are marked first, then check-ins, then the paid-until date, so a month shows the most
// specific source. Running the last step earlier would hide the others, as markRange skips marked
// months.
void MarkMonths(YearLine& line, const LineHistory& history, const QString& year) {
  for (const RentPeriod& bill : history.bills)
    MarkRentMonthsRow(line, bill.from, bill.to, bill.amount, year, kBillPaid);
  if (line.let) line.lateDays = history.lateDays;
  for (const RentPeriod& stay : history.checkins)
    MarkRentMonthsRow(line, stay.from, stay.to, stay.amount, year, kPaidAtCheckin);
  MarkCoveredMonthsRow(line, year, monthText(line.paidUntil));
}

// Clears its results first, except collected, which arrives holding the amount charged at
// check-in. A second call on the same line would add the bill rent again.
void ComputeLine(YearLine& line, const LineHistory& history, const QString& year, const QDate& today) {
  line.month.fill(kNone);
  line.monthRent.fill(Money());
  line.lateDays = 0;
  line.completion = 0;
  line.dueThisMonth = line.arrears = line.prepaid = line.paidThisMonth = line.bookingDeposit = Money();

  MarkMonths(line, history, year);
  // A check-in charge of 3000, bills of 6000 and a balance of 500 give 8500.
  line.collected = line.collected + history.billRent - line.balance;

  // The result is a fraction, not a percentage: 8500 of 17000 gives 0.5. Without a contract total
  // it stays 0.
  if (line.let && line.contractRent != Money())
    line.completion = line.collected.toYuan() / line.contractRent.toYuan();
  CalcDueThisMonthRow(line, today);
  int overdueMonths = 0, prepaidMonths = 0;
  if (line.let && line.paidUntil.isValid()) {
    // A date already past but still in the current month is due, not overdue. On 10 June, paid
    // until 20 April gives 2 months.
    if (monthText(line.paidUntil) != monthText(today) && line.paidUntil < today)
      overdueMonths = MonthsBetween(line.paidUntil, today);
    // Only the full months between count. In June, paid until August gives 1, July gives 0 and a
    // later day in June gives -1, which is why the sum below tests for more than 0.
    if (line.paidUntil > today) prepaidMonths = MonthsBetween(today, line.paidUntil) - 1;
  }
  if (line.let) {
    line.arrears = line.rent * overdueMonths;
    // The balance carried on the house counts as arrears, also without an overdue month.
    line.arrears += line.balance;
    if (prepaidMonths > 0) line.prepaid = line.rent * prepaidMonths;
  }
  CalcPaidThisMonthRow(line);
  // Prepaid rent makes the test in CalcPaidThisMonthRow fail, so such a line gets one month's rent
  // here. This has to follow that call.
  if (line.paidThisMonth == Money() && line.prepaid > Money()) line.paidThisMonth = line.rent;
  // Booking money is shown only on houses that are not let.
  if (!line.let && history.bookings > Money()) line.bookingDeposit = history.bookings;
}

namespace {

// Pairs each house with its check-ins where istrue is set, so a house without one gets no line
// here. The check-in charge yjfy goes into hj as the starting value for ComputeLine.
const char* const kLetInsert =
    "insert into start_month_yw(tfdate,mj,jfdate,hth,hj,fw_id,nbbm,fw_code,glc,yskye,zjyxq,bm_id,startdate,enddate,"
    "jzlx,yj,khname,zj,zlq,htze,expand10,tp,zjyxq_ys,month1,month2,month3,month4,month5,month6,month7,month8,"
    "month9,month10,month11,month12) select a.expand9,iif(isnull(a.expand1),0,a.expand1),b.jfdate,b.hth,b.yjfy,"
    "a.id,a.dxze,a.code,a.expand30,iif(isnull(a.yskye),0,a.yskye),a.zjyxq,a.bm_id,b.startdate,b.enddate,b.jzlx,"
    "b.sbyj,b.zkhname,a.expand5,DATEDIFF(\"m\",b.startdate,b.enddate),b.bszj,a.expand10,a.tp,a.zjyxq_ys,"
    "0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo a,client_into b where a.flag=4 and a.code=b.fw_code and b.istrue=true";
// Contract columns are left out, as there is no contract to copy; the house's expand10=false later
// makes ComputeLine treat the line as not let.
const char* const kVacantInsert =
    "insert into start_month_yw(tfdate,mj,fw_id,nbbm,fw_code,glc,bm_id,expand10,tp,month1,month2,month3,month4,"
    "month5,month6,month7,month8,month9,month10,month11,month12) select expand9,iif(isnull(expand1),0,expand1),id,"
    "dxze,code,expand30,bm_id,expand10,tp,0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo where flag=4 and expand10=false";

}  // namespace

// Both conditions are blank or begin with " and ". The let one must name its columns through the
// alias a, because that insert joins two tables; the vacant one uses bare names.
void InsertLines(db::Connection& c, bool utilitiesMonthly, const QString& letCondition,
                 const QString& vacantCondition) {
  // Sets the reminder date to the paid-until date less tq_ts days, counted from zjyxq_sd when
  // utilities are monthly. It must run before the let insert, which copies zjyxq_ys into the
  // lines.
  c.execute((utilitiesMonthly ? QStringLiteral("update baseinfo set zjyxq_ys=zjyxq_sd-tq_ts")
                                : QStringLiteral("update baseinfo set zjyxq_ys=zjyxq-tq_ts")) +
            QStringLiteral(" where flag=4 and expand10=true") + vacantCondition);
  c.execute(QString::fromLatin1(kLetInsert) + letCondition + QStringLiteral(" order by a.bm_id"));
  c.execute(QString::fromLatin1(kVacantInsert) + vacantCondition);
}

// Reads everything up front with one query per kind of record, so that computing a line needs no
// query of its own. A blank house code loads all houses.
Histories::Histories(db::Connection& c, const QString& year, const QString& houseCode) {
    auto only = [&](const char* column) {
      return houseCode.isEmpty() ? QString()
                                 : QStringLiteral(" and %1=").arg(QLatin1String(column)) + db::quote(houseCode);
    };
    db::Query q(&c);
    // These totals span the whole contract, not just the year. A bill settled before its cb_update
    // date lowers the late days.
    q.open(QStringLiteral("select fw_code,hth,sum(fwzj) as rent,sum(DateDiff(\"d\",cb_update,cldate)) as late from cb "
                          "where isover=true and not isnull(hth)") +
           only("fw_code") + QStringLiteral(" group by fw_code,hth"));
    for (q.first(); !q.eof(); q.next()) {
      LineHistory& h = at(q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("hth")));
      h.billRent = q.asMoney(QStringLiteral("rent"));
      h.lateDays = q.asInt(QStringLiteral("late"));
    }
    // Only bills whose period reaches into the year can mark one of its months.
    const QDate first(year.toInt(), 1, 1);
    // The order matters: where two bills cover the same month, the first one read marks it.
    q.open(QStringLiteral("select fw_code,hth,fwzj,cb_update,zjyxq from cb where isover=true and not isnull(hth) "
                          "and zjyxq>=") +
           jetDate(first) + QStringLiteral(" and cb_update<") + jetDate(first.addYears(1)) + only("fw_code") +
           QStringLiteral(" order by thismonth,id"));
    for (q.first(); !q.eof(); q.next())
      at(q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("hth")))
          .bills.push_back({monthText(q.asDate(QStringLiteral("cb_update"))),
                            monthText(q.asDate(QStringLiteral("zjyxq"))), q.asMoney(QStringLiteral("fwzj"))});
    q.open(QStringLiteral("select fw_code,hth,yjfy,startdate,zjyxq_zx from client_into where not isnull(hth)") +
           only("fw_code") + QStringLiteral(" order by id"));
    for (q.first(); !q.eof(); q.next()) {
      // A stay that charged no rent at its start (a room change) paid for no months: the months
      // up to its date were paid before it.
      if (!q.isNull(QStringLiteral("yjfy")) && q.asMoney(QStringLiteral("yjfy")).isZero()) continue;
      // A stay whose charge is null still gets here; only a recorded zero is skipped.
      at(q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("hth")))
          .checkins.push_back({monthText(q.asDate(QStringLiteral("startdate"))),
                               monthText(q.asDate(QStringLiteral("zjyxq_zx"))), q.asMoney(QStringLiteral("yjfy"))});
    }
    // Bookings are keyed by house code alone, in lower case as in contractKey.
    q.open(QStringLiteral("select code,sum(expand12) as total from baseinfo where flag=29") + only("code") +
           QStringLiteral(" group by code"));
    for (q.first(); !q.eof(); q.next())
      bookings_.insert(q.asString(QStringLiteral("code")).toLower(), q.asMoney(QStringLiteral("total")));
  }

// A house or contract without records yields an empty history, and the lookup adds no entry.
LineHistory Histories::of(const QString& houseCode, const QString& contract) const {
  LineHistory h = contracts_.value(contractKey(houseCode, contract));
  h.bookings = bookings_.value(houseCode.toLower());
  return h;
}

// Creates the entry on first use, so totals, bills and check-ins of one contract gather in the
// same history whichever query finds it first.
LineHistory& Histories::at(const QString& houseCode, const QString& contract) {
  return contracts_[contractKey(houseCode, contract)];
}

namespace {

void setMoney(db::Query& q, const QString& field, Money m) { q.setValue(field, m.toYuan()); }

// Computes and writes back every line, or the lines of the one house given.
void computeLines(db::Connection& c, const Options& o, const QString& houseCode,
                  const std::function<void(int, int)>& progress) {
  const Histories histories(c, o.year, houseCode);
  const QDate today = Clock::today();
  db::Query q(&c);
  q.open(QStringLiteral("select * from start_month_yw") +
         (houseCode.isEmpty() ? QString() : QStringLiteral(" where fw_code=") + db::quote(houseCode)));
  // Taken before the loop because progress reports each line against the total.
  const int total = q.recordCount();
  int done = 0;
  // The names of the twelve month columns, made once rather than for every line.
  static const auto kMonth = [] {
    std::array<QString, 12> names;
    for (int k = 1; k <= 12; ++k) names[k - 1] = QStringLiteral("month%1").arg(k);
    return names;
  }();
  static const auto kRent = [] {
    std::array<QString, 12> names;
    for (int k = 1; k <= 12; ++k) names[k - 1] = QStringLiteral("zj%1").arg(k);
    return names;
  }();
  for (q.first(); !q.eof(); q.next()) {
    YearLine line;
    line.houseCode = q.asString(QStringLiteral("fw_code"));
    line.let = q.asBool(QStringLiteral("expand10"));
    line.paymentType = q.asString(QStringLiteral("jzlx"));
    line.rent = q.asMoney(QStringLiteral("zj"));
    line.balance = q.asMoney(QStringLiteral("yskye"));
    line.contractRent = q.asMoney(QStringLiteral("htze"));
    line.paidUntil = q.asDate(QStringLiteral("zjyxq"));
    line.collected = q.asMoney(QStringLiteral("hj"));
    ComputeLine(line, histories.of(line.houseCode, q.asString(QStringLiteral("hth"))), o.year, today);

    q.edit();
    for (int k = 1; k <= 12; ++k) {
      q.setValue(kMonth[k - 1], line.month[k - 1]);
      setMoney(q, kRent[k - 1], line.monthRent[k - 1]);
    }
    // Replaces the check-in charge read from hj above with the collected total, so the row must be
    // inserted anew before it is computed again.
    setMoney(q, QStringLiteral("hj"), line.collected);
    q.setValue(QStringLiteral("cjts"), line.lateDays);
    q.setValue(QStringLiteral("ht_wcl"), line.completion);
    setMoney(q, QStringLiteral("byws"), line.dueThisMonth);
    setMoney(q, QStringLiteral("dqqf"), line.arrears);
    setMoney(q, QStringLiteral("dqys"), line.prepaid);
    setMoney(q, QStringLiteral("bysf"), line.paidThisMonth);
    setMoney(q, QStringLiteral("dj"), line.bookingDeposit);
    q.post();
    if (progress) progress(++done, total);
  }
}

QString likeFilter(const QString& column, const QString& text) {
  return QStringLiteral("iif(isnull(%1),'',%1) like ").arg(column) + db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString condition(ListFilter filter, const QDate& today, int expiryDays) {
  switch (filter) {
    // The empty text cannot follow a "where", so ListSql handles All by itself.
    case ListFilter::All: return QString();
    case ListFilter::Vacant: return QStringLiteral("expand10=false");
    case ListFilter::Booked: return QStringLiteral("iif(isnull(tp),'',tp)<>''");
    case ListFilter::Overdue:
      // An outstanding balance lists a let house even when its rent is paid ahead.
      return QStringLiteral("expand10=true and ((zjyxq<%1) or (yskye>0))").arg(jetDate(today));
    case ListFilter::DueNow:
      // Lists a house from its reminder date through its paid-until date. With a reminder on 10
      // June and rent paid until 20 June it appears on 10 to 20 June, and from the 21st it falls
      // under Overdue.
      return QStringLiteral("expand10=true and zjyxq_ys<%1 and zjyxq>=%2").arg(jetDate(today.addDays(1)), jetDate(today));
    case ListFilter::ContractEnding:
      // The extra day with "<" takes in the whole last day: on 1 June with 30 days the limit is
      // before 2 July. There is no lower bound, so contracts that have already ended are listed
      // too.
      return QStringLiteral("expand10=true and enddate<%1").arg(jetDate(today.addDays(expiryDays + 1)));
  }
  return QString();
}

}  // namespace

void BuildYearDashboard(db::Connection& c, const Options& o, const std::function<void(int, int)>& progress) {
  // Clearing, inserting and computing share one transaction, so the table is committed only with
  // its lines computed.
  db::Transaction t(c);
  c.execute(QStringLiteral("delete * from start_month_yw"));
  const QString text = o.houseFilter.trimmed();
  // The same filter is built twice because the let insert needs the alias a and the other
  // statements do not.
  InsertLines(c, o.utilitiesMonthly, text.isEmpty() ? QString() : QStringLiteral(" and ") + likeFilter(QStringLiteral("a.code"), o.houseFilter),
              text.isEmpty() ? QString() : QStringLiteral(" and ") + likeFilter(QStringLiteral("code"), o.houseFilter));
  computeLines(c, o, QString(), progress);
  t.commit();
}

bool RefreshHouseRow(db::Connection& c, const QString& houseCode, const Options& o) {
  const QString quoted = db::quote(houseCode);
  // A house without a line in the table, for example one the house filter left out, is not added;
  // the caller gets false and nothing changes.
  if (houseCode.isEmpty() ||
      c.scalar(QStringLiteral("select count(*) from start_month_yw where fw_code=") + quoted).toInt() == 0)
    return false;
  db::Transaction t(c);
  // The line is inserted again rather than updated, since the house may have changed between let
  // and vacant, and computing needs the original hj value.
  c.execute(QStringLiteral("delete * from start_month_yw where fw_code=") + quoted);
  InsertLines(c, o.utilitiesMonthly, QStringLiteral(" and a.code=") + quoted, QStringLiteral(" and code=") + quoted);
  computeLines(c, o, houseCode, {});
  t.commit();
  return true;
}

// The house filter applies only to All; the other lists ignore it.
QString ListSql(ListFilter filter, const QString& houseFilter, const QDate& today, int contractExpiryDays) {
  if (filter == ListFilter::All)
    return QStringLiteral("select * from start_month_yw where ") + likeFilter(QStringLiteral("fw_code"), houseFilter) +
           QStringLiteral(" order by bm_id");
  return QStringLiteral("select * from start_month_yw where ") + condition(filter, today, contractExpiryDays) +
         (filter == ListFilter::ContractEnding ? QString() : QStringLiteral(" order by bm_id"));
}

// Uses the same conditions as ListSql, so for the same date and expiry days a counter equals the
// rows of its list. One house can count under several headings, such as overdue and contract
// ending.
Counters CountLines(db::Connection& c, const QDate& today, int contractExpiryDays) {
  auto count = [&](ListFilter f) {
    return c.scalar(QStringLiteral("select count(*) from start_month_yw where ") + condition(f, today, contractExpiryDays))
        .toInt();
  };
  return {count(ListFilter::Vacant), count(ListFilter::Booked), count(ListFilter::Overdue), count(ListFilter::DueNow),
          count(ListFilter::ContractEnding)};
}

// Puts the unsettled bills of a month on the let lines whose paid-until date falls in it. Bills
// are chosen by their own zjyxq date or by their thismonth text, as byPaidUntil says. It needs a
// computed table because it reads dqys, and a later RefreshHouseRow replaces the line and drops
// what was written here.
void AddMonthReceivables(db::Connection& c, const QString& month, bool byPaidUntil) {
  // Each name serves both as a column summed from cb and as the column of start_month_yw it is
  // written to, so a new fee must exist in both tables.
  static const QStringList kFees = {
      QStringLiteral("fwzj"),   QStringLiteral("rsfy"),   QStringLiteral("lsfy"),   QStringLiteral("ydfy"),
      QStringLiteral("mqfy"),   QStringLiteral("dsf"),    QStringLiteral("swf"),    QStringLiteral("field1"),
      QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"), QStringLiteral("field5"),
      QStringLiteral("field6"), QStringLiteral("ft_sf"),  QStringLiteral("ft_df"),  QStringLiteral("znj")};
  QStringList sums;
  for (const QString& fee : kFees) sums << QStringLiteral("sum(%1) as %1").arg(fee);
  db::Transaction t(c);
  // Each line finds its house's first group by key: a search of the bills per line would grow
  // with the square of the houses.
  const QHash<QString, reports::Group> bills = reports::FirstGroups(
      c, QStringLiteral("select fw_code,lxr,sum(iif(isnull(ysje),0,ysje)) as due,") + sums.join(QLatin1Char(',')) +
             QStringLiteral(" from cb where isover=false and ") +
             (byPaidUntil ? InMonth(QStringLiteral("zjyxq"), month) : QStringLiteral("thismonth=") + db::quote(month)) +
             QStringLiteral(" group by fw_code,lxr order by fw_code,lxr"));
  db::Query lines(&c);
  lines.setReadBackOnPost(false);  // each line is written once and not read again
  lines.open(QStringLiteral("select * from start_month_yw where expand10=true"));
  for (lines.first(); !lines.eof(); lines.next()) {
    // Lines paid until another month keep the values computeLines gave them.
    if (monthText(lines.asDate(QStringLiteral("zjyxq"))) != month) continue;
    lines.edit();
    const auto bill = bills.constFind(reports::HouseKey(lines.value(QStringLiteral("fw_code"))));
    if (bill != bills.cend()) {
      // The billed total replaces the rent-based amount, and the tenant name is taken from the
      // bill.
      lines.setValue(QStringLiteral("byws"), bill->m(QStringLiteral("due")).toYuan());
      lines.setValue(QStringLiteral("sflx"), QStringLiteral("收租水电"));
      for (const QString& fee : kFees) lines.setValue(fee, bill->m(fee).toYuan());
      lines.setValue(QStringLiteral("khname"), (*bill)[QStringLiteral("lxr")]);
    } else {
      // Without a bill the line shows a single month's rent, whatever the payment period, and the
      // label depends on whether rent is prepaid.
      lines.setValue(QStringLiteral("byws"), lines.asMoney(QStringLiteral("zj")).toYuan());
      lines.setValue(QStringLiteral("sflx"), lines.asMoney(QStringLiteral("dqys")) > Money()
                                                 ? QStringLiteral("收租水电")
                                                 : QStringLiteral("未抄表"));
    }
    lines.post();
  }
  t.commit();
}

}  // namespace dash
