/*
 * Builds and runs the SQL that empties the table dzday and refills it from the check-in,
 * check-out, bill, extra-fee and baseinfo tables. Small builder functions each describe one kind
 * of document as a LedgerSource: table, row condition, dates, grouping, and pairs of dzday column
 * and source expression. insertSelect turns such a description and a day range into one
 * insert-select statement. LedgerFillStatements checks the range and puts the delete in front, and
 * RunLedgerFill executes the list in order inside one transaction. The date basis changes the date
 * used for check-ins and bills; the remaining kinds have one date for both.
 */
#include "common/engine/ledger_fill.h"

#include <QRegularExpression>
#include <utility>
#include <vector>

#include "common/engine/rent_periods.h"
#include "common/engine/startup.h"
#include "platform/db/db.h"

namespace ledger {
namespace {

using Columns = std::vector<std::pair<QString, QString>>;  // dzday column, source expression

QString s(const char* text) { return QString::fromUtf8(text); }

// One of lodgedesk's kinds: every row carries its document's number, upload and review marks.
LedgerSource kind(const char* czy, const char* table, const QString& condition, const QString& date,
                  const QString& filterColumn, const QString& groupBy, bool groupByDate, const Columns& columns,
                  const QString& undatedDate = QString()) {
  // Each pair is the dzday column first, then the expression read from the source table; the
  // document number dj_h therefore lands in dh.
  Columns all{{s("dh"), s("dj_h")},         {s("is_scxz"), s("is_scxz")}, {s("scxz_rq"), s("scxz_rq")},
              {s("dj_dir"), s("dj_dir")},   {s("js_man"), s("js_man")},   {s("js_date"), s("js_date")}};
  all.insert(all.end(), columns.begin(), columns.end());
  // The date goes in twice, as the date a row shows and as the date that selects it, so for these
  // kinds the two agree. czy is quoted here because insertSelect puts it into the select list as
  // it stands.
  return {db::quote(s(czy)), s(table), condition, date, date, undatedDate, filterColumn, groupBy, groupByDate, all};
}

// The fee columns field1 to field6 carry the same names in the source table and in dzday.
Columns fees() {
  Columns c;
  for (int i = 1; i <= 6; ++i)
    c.emplace_back(QStringLiteral("field%1").arg(i), QStringLiteral("field%1").arg(i));
  return c;
}

Columns operator+(Columns a, const Columns& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// On the document basis a check-in is dated by kdrq, otherwise by startdate; both the shown day
// and the row selection follow that choice.
LedgerSource checkins(DateBasis basis) {
  return kind("入住", "client_into", QString(), basis == DateBasis::Document ? s("kdrq") : s("startdate"),
              s("fw_code"), QString(), false,
          Columns{{s("fw_id"), s("sflx_type")},
                  {s("fw_code"), s("fw_code")},
                  // A stay that charged no rent at its start (a room change) shows no rent period.
                  {s("memo1"), s("iif(yjfy=0,'',Cstr(startdate)+'至'+Cstr(zjyxq_zx)+'租金、')+iif(isnull(memo),'',memo)")},
                  {s("glc"), s("glc")},
                  {s("khname"), s("zkhname")},
                  {s("cqgf"), s("sbyj")}} +
              fees() +
              Columns{{s("yj"), s("sbyj")},
                      {s("zj"), s("yjfy")},
                      {s("dsf"), s("rzds")},
                      {s("qtf"), s("rzqt")},
                      {s("ssje"), s("hj")},
                      {s("ysje"), s("ysje")},
                      {s("czf"), s("czje")},
                      {s("gz"), s("yskye")},
                      {s("zjyxq"), s("zjyxq_zx")},
                      {s("enddate"), s("enddate")},
                      {s("jzlx"), s("jzlx_old")},
                      {s("fwzj_new"), s("fwzj")},
                      {s("sfr"), s("kdr")},
                      {s("srxm"), s("hj")},
                      {s("yj1"), s("yj1")},
                      {s("yj2"), s("yj2")},
                      {s("yj3"), s("yj3")},
                      {s("yj4"), s("yj4")}});
}

// Shared start of the group-by lists on baseinfo. It ends with a comma, so a column must follow.
// Columns selected without sum() have to appear in the full list, or the grouped select is
// rejected.
const char* kBaseinfoGroup = "is_scxz,scxz_rq,dj_dir,dj_h,zdb,expand24,js_man,js_date,expand20,";

// Rows of one document are summed per group. The amount is stored positive and leaves as money
// paid out: a sum of 100 gives ssje and ysje -100 and zcxm 100. The filter column is empty, so a
// house filter does not narrow these rows.
LedgerSource expenses() {
  return kind("其他支出", "baseinfo", s("flag=23"), s("expand9"), QString(),
          s(kBaseinfoGroup) + s("name,expand2,expand9"), false,
          Columns{{s("fw_code"), s("name")},
                  {s("memo1"), s("expand20")},
                  {s("wh"), s("sum(expand12)")},
                  {s("ssje"), s("-sum(expand12)")},
                  {s("ysje"), s("-sum(expand12)")},
                  {s("sfr"), s("zdb")},
                  {s("zcxm"), s("sum(expand12)")}});
}

// The counterpart with money coming in: the sum goes unsigned into ssje, ysje and srxm. The date
// column expand9 is already in the group list, so the date needs no separate grouping.
LedgerSource otherIncome() {
  return kind("其他收入", "baseinfo", s("flag=8"), s("expand9"), s("code"),
          s(kBaseinfoGroup) + s("expand3,code,expand30,expand9"), false,
          Columns{{s("fw_code"), s("code")},
                  {s("memo1"), s("expand20")},
                  {s("khname"), s("expand3")},
                  {s("glc"), s("expand30")},
                  {s("pcf"), s("sum(expand12)")},
                  {s("ssje"), s("sum(expand12)")},
                  {s("ysje"), s("sum(expand12)")},
                  {s("sfr"), s("zdb")},
                  {s("srxm"), s("sum(expand12)")}});
}

// The sign of expand12 picks the kind row by row, before summing, so positive and negative rows of
// one document are not netted. For a sum of -500, dj, ssje and ysje get -500 and zcxm gets 500; a
// positive sum goes to srxm instead.
LedgerSource bookings(bool taken) {
  Columns c{{s("fw_code"), s("code")},     {s("memo1"), s("expand20")},
            {s("khname"), s("name")},      {s("glc"), s("expand30")},
            {s("dj"), s("sum(expand12)")}, {s("ssje"), s("sum(expand12)")},
            {s("ysje"), s("sum(expand12)")}, {s("sfr"), s("zdb")}};
  if (taken)
    c.emplace_back(s("srxm"), s("sum(expand12)"));
  else
    c.emplace_back(s("zcxm"), s("-sum(expand12)"));
  // expand9 is missing from this group list, so groupByDate is true and insertSelect appends the
  // day expression. Rows of one document on the same day are summed even when their times differ.
  return kind("定金", "baseinfo", taken ? s("flag=29 and expand12>=0") : s("flag=29 and expand12<0"),
              s("expand9"), s("code"), s(kBaseinfoGroup) + s("code,name,expand30"), true, c);
}

// Both variants keep srxm minus zcxm equal to ssje, which is -tfje. With yj 1000, thfz -200 and
// tfje 900, the second variant gives srxm 300 and zcxm 1200, a difference of -900. Change the two
// expressions together. The two conditions exclude each other, so a check-out is listed once.
LedgerSource checkouts(bool rentOwed) {
  Columns c = Columns{{s("fw_id"), s("sflx_type")},
                      {s("fw_code"), s("fw_code")},
                      {s("memo1"), s("memo")},
                      {s("khname"), s("lxr")},
                      {s("glc"), s("glc")},
                      {s("cqgf"), s("-yj")},
                      {s("wyj"), s("wyj")}} +
              fees() +
              Columns{{s("yj"), s("0")},
                      {s("ssje"), s("-tfje")},
                      {s("ysje"), s("-tfje")},
                      {s("lsf"), s("lsfy")},
                      {s("rsf"), s("rsfy")},
                      {s("df"), s("ydfy")},
                      {s("mqf"), s("mqfy")},
                      {s("zj"), s("thfz")},
                      {s("dsf"), s("dsf")},
                      {s("qtf"), s("swf")},
                      {s("wsfy"), s("yskye")},
                      {s("sfr"), s("sfr")},
                      {s("srxm"), rentOwed ? s("yj-tfje") : s("yj-thfz-tfje")},
                      {s("zcxm"), rentOwed ? s("yj") : s("yj-thfz")},
                      {s("yj1"), s("-yj1")},
                      {s("yj2"), s("-yj2")},
                      {s("yj3"), s("-yj3")},
                      {s("yj4"), s("-yj4")}};
  // A check-out without a rent amount (empty thfz) kept no rent: listed with those that owe none.
  return kind("退房", "tf", rentOwed ? s("iif(isnull(thfz),0,thfz)>=0") : s("thfz<0"), s("tfdate"), s("fw_code"),
              QString(), false, c);
}

LedgerSource bills(DateBasis basis) {
  // A paid bill without a payment date is dated by its reading date; cb itself is not changed.
  const bool byPayment = basis == DateBasis::Document;
  // Only rows with isover set are listed. The fallback date is passed only with the payment date;
  // on the other basis cbdatetime is the sole date.
  return kind("收租水电", "cb", s("isover=true"), byPayment ? BillPaymentDate().date : s("cbdatetime"), s("fw_code"),
          QString(), false,
          Columns{{s("fw_id"), s("sflx_type")},
                  {s("fw_code"), s("fw_code")},
                  {s("memo1"), s("Cstr(cb_update)+'至'+Cstr(zjyxq)+'租金'")},
                  {s("khname"), s("lxr")},
                  {s("wsfy"), s("up_yskye")},
                  {s("glc"), s("glc")}} +
              fees() +
              Columns{{s("ssje"), s("ssje")},
                      {s("ysje"), s("ysje")},
                      {s("lsf"), s("lsfy")},
                      {s("rsf"), s("rsfy")},
                      {s("df"), s("ydfy")},
                      {s("mqf"), s("mqfy")},
                      {s("zj"), s("fwzj")},
                      {s("dsf"), s("dsf")},
                      {s("qtf"), s("swf")},
                      {s("znj"), s("znj")},
                      {s("gz"), s("yskye")},
                      {s("zjyxq"), s("zjyxq")},
                      {s("enddate"), s("enddate")},
                      {s("jzlx"), s("jzlx")},
                      {s("fwzj_new"), s("fwzj_new")},
                      {s("sfr"), s("oprman_sf")},
                      {s("srxm"), s("ssje")}},
          byPayment ? BillPaymentDate().fallback : QString());
}

// The sign of hj decides the column: 300 goes to srxm as 300, -80 goes to zcxm as 80, while ssje
// keeps the sign. The deposits shift by one name here: the source's yj to yj3 fill yj1 to yj4, and
// their sum fills cqgf. For ysje, hj 300 with yskye 50 gives 350, and an empty yskye counts as 0.
LedgerSource extraFees(bool received) {
  Columns c = Columns{{s("fw_id"), s("sflx_type")},
                      {s("fw_code"), s("code")},
                      {s("memo1"), s("expand20")},
                      {s("khname"), s("khname")},
                      {s("glc"), s("glc")}} +
              fees() +
              // Due is what was received and what the fee left owing, as on a bill.
              Columns{{s("ssje"), s("hj")},
                      {s("ysje"), s("hj+iif(isnull(yskye),0,yskye)")},
                      {s("lsf"), s("lsfy")},
                      {s("rsf"), s("rsfy")},
                      {s("df"), s("ydfy")},
                      {s("mqf"), s("mqfy")},
                      {s("zj"), s("fwzj")},
                      {s("cqgf"), s("yj+yj1+yj2+yj3")},
                      {s("dsf"), s("dsf")},
                      {s("qtf"), s("swf")},
                      {s("znj"), s("znj")},
                      {s("wsfy"), s("up_yskye")},
                      {s("gz"), s("yskye")},
                      {s("sfr"), s("sfr")},
                      {s("yj1"), s("yj")},
                      {s("yj2"), s("yj1")},
                      {s("yj3"), s("yj2")},
                      {s("yj4"), s("yj3")}};
  if (received)
    c.emplace_back(s("srxm"), s("hj"));
  else
    c.emplace_back(s("zcxm"), s("-hj"));
  return kind("中途补费", "bfy", received ? s("hj>=0") : s("hj<0"), s("expand9"), s("code"), QString(), false, c);
}

// Text that is no date gives an invalid QDate; LedgerFillStatements runs checkBound on both bounds
// before this is reached.
QDate day(const QString& yyyymmdd) { return QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")); }

QString insertSelect(const LedgerSource& k, const QString& from, const QString& to, const QString& filter) {
  const QString dated = DateWithFallback{k.documentDate, k.undatedDate}.expression();
  // The yyyymmdd text inside the SQL (the database layer runs this idiom as one function call).
  const QString date = SqlDate8(dated);
  // Targets and values are parallel lists: whatever is added to one needs its partner at the same
  // position in the other. thismonth receives the full yyyymmdd day.
  QStringList targets{s("thismonth"), s("czy")};
  QStringList values{date, k.czy};
  for (const auto& [column, expr] : k.columns) {
    targets << column;
    values << expr;
  }
  // The upper bound is the day after, compared with "<", so that a stored time of day on the
  // last day still counts.
  QStringList conditions{
      DateWithFallback{k.selectDate, k.undatedDate}.inRange(k.condition, day(from), day(to).addDays(1))};
  // Matches the filter text anywhere in the column. A kind without a filter column stays
  // unfiltered.
  if (!filter.isEmpty() && !k.filterColumn.isEmpty())
    conditions << k.filterColumn + s(" like ") + db::quote(s("%") + filter + s("%"));
  QString sql = s("insert into dzday(") + targets.join(QLatin1Char(',')) + s(") select ") +
                values.join(QLatin1Char(',')) + s(" from ") + k.table + s(" where ") +
                conditions.join(s(" and "));
  if (!k.groupBy.isEmpty()) {
    sql += s(" group by ") + k.groupBy;
    // The selected day is not an aggregate, so the very same expression must be grouped by when
    // the group list lacks its column.
    if (k.groupByDate) sql += s(",") + date;
  }
  return sql;
}

// Eight digits alone are not enough: 20240230 passes the pattern but is no calendar day and
// throws. The order of the two bounds is not checked; a start after the end selects nothing.
void checkBound(const QString& bound) {
  static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
  if (!eightDigits.match(bound).hasMatch() ||
      !QDate::fromString(bound, QStringLiteral("yyyyMMdd")).isValid())
    throw rent::InputError(QStringLiteral("日期\"%1\"不正确，应为yyyymmdd!").arg(bound));
}

}  // namespace

// With a fallback, cldate and cbdatetime become iif(isnull(cldate),cbdatetime,cldate); without one
// the column stands alone.
QString DateWithFallback::expression() const {
  return fallback.isEmpty() ? date : QStringLiteral("iif(isnull(%1),%2,%1)").arg(date, fallback);
}

// The range is half-open: first counts, end does not, and an invalid end leaves it open upwards.
// February 2024 becomes >=#2024-02-01# and <#2024-03-01#. The condition is joined with "and"
// without parentheses of its own, so one containing a bare "or" would bind wrongly.
QString DateWithFallback::inRange(const QString& condition, const QDate& first, const QDate& end) const {
  const auto literal = [](const QDate& d) {
    return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
  };
  const auto range = [&](const QString& column) {
    const QString from = column + s(">=") + literal(first);
    return end.isValid() ? from + s(" and ") + column + s("<") + literal(end) : from;
  };
  const QString rows = condition.isEmpty() ? QString() : condition + s(" and ");
  if (fallback.isEmpty()) return rows + range(date);
  // Dated rows are tested on their date and undated ones on the fallback, with the condition
  // repeated in both halves. The outer parentheses keep a house filter appended later applying to
  // both.
  return s("((") + rows + range(date) + s(") or (") + rows + s("isnull(") + date + s(") and ") + range(fallback) +
         s("))");
}

DateWithFallback BillPaymentDate() { return {s("cldate"), s("cbdatetime")}; }

// Both bounds are checked before any SQL is built, so bad input throws without a statement being
// returned.
QStringList LedgerFillStatements(const std::vector<LedgerSource>& kinds, const QString& from, const QString& to,
                                 const QString& houseFilter) {
  checkBound(from);
  checkBound(to);
  // The whole table is cleared, not just the requested days, so this must run before the inserts.
  QStringList statements{s("delete * from dzday")};
  for (const LedgerSource& k : kinds) statements << insertSelect(k, from, to, houseFilter);
  return statements;
}

// The commit comes only after the last statement; an exception from any of them skips it.
void RunLedgerFill(db::Connection& connection, const QStringList& statements) {
  db::Transaction transaction(connection);
  for (const QString& sql : statements) connection.execute(sql);
  transaction.commit();
}

// Bookings, check-outs and extra fees appear twice, once for each side of their sign condition;
// dropping one call would lose those rows.
QStringList LedgerFillStatements(DateBasis basis, const QString& from, const QString& to,
                                 const QString& houseFilter) {
  return LedgerFillStatements({checkins(basis), expenses(), otherIncome(), bookings(true), bookings(false),
                               checkouts(true), checkouts(false), bills(basis), extraFees(true), extraFees(false)},
                              from, to, houseFilter);
}

void FillLedgerByDocDate(db::Connection& connection, const QString& from, const QString& to,
                         const QString& houseFilter) {
  RunLedgerFill(connection, LedgerFillStatements(DateBasis::Document, from, to, houseFilter));
}

// Differs from FillLedgerByDocDate in that check-ins count by startdate and bills by cbdatetime.
// Either call replaces what the other left in dzday.
void FillLedgerByPeriodDate(db::Connection& connection, const QString& from, const QString& to,
                            const QString& houseFilter) {
  RunLedgerFill(connection, LedgerFillStatements(DateBasis::Period, from, to, houseFilter));
}

}  // namespace ledger
