#include "common/engine/ledger_fill.h"

#include <QRegularExpression>
#include <utility>
#include <vector>

#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace ledger {
namespace {

using Columns = std::vector<std::pair<QString, QString>>;  // dzday column, source expression

// One insert-select into dzday.
struct Kind {
  QString czy;            // kind of document
  QString table;
  QString condition;      // row condition, may be empty
  QString dateColumn;     // date that selects and dates the row
  QString filterColumn;   // house code column the filter applies to; empty = no filter
  // Records that agree in every grouped column merge into one row with summed amounts; empty
  // for the documents with an id, where each source row is one ledger row.
  QString groupBy;
  bool groupByDate;       // the date text ends the group
  Columns columns;
  // The date of a row whose dateColumn is empty; empty when every row has its date.
  QString undatedColumn = QString();
};

QString s(const char* text) { return QString::fromUtf8(text); }

// A date column as "yyyymmdd" text, inside the SQL (the database layer runs this idiom as one
// function call).
QString dateText(const QString& column) {
  return QStringLiteral(
             "Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))+"
             "Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))")
      .arg(column);
}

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

Kind checkins(DateBasis basis) {
  return {s("入住"), s("client_into"), QString(),
          basis == DateBasis::Document ? s("kdrq") : s("startdate"), s("fw_code"),
          QString(), false,
          Columns{{s("fw_id"), s("sflx_type")},
                  {s("fw_code"), s("fw_code")},
                  {s("memo1"), s("Cstr(startdate)+'至'+Cstr(zjyxq_zx)+'租金、'+iif(isnull(memo),'',memo)")},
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
                      {s("yj4"), s("yj4")}}};
}

const char* kBaseinfoGroup = "is_scxz,scxz_rq,dj_dir,dj_h,zdb,expand24,js_man,js_date,expand20,";

Kind expenses() {
  return {s("其他支出"), s("baseinfo"), s("flag=23"), s("expand9"), QString(),
          s(kBaseinfoGroup) + s("name,expand2,expand9"), false,
          Columns{{s("fw_code"), s("name")},
                  {s("memo1"), s("expand20")},
                  {s("wh"), s("sum(expand12)")},
                  {s("ssje"), s("-sum(expand12)")},
                  {s("ysje"), s("-sum(expand12)")},
                  {s("sfr"), s("zdb")},
                  {s("zcxm"), s("sum(expand12)")}}};
}

Kind otherIncome() {
  return {s("其他收入"), s("baseinfo"), s("flag=8"), s("expand9"), s("code"),
          s(kBaseinfoGroup) + s("expand3,code,expand30,expand9"), false,
          Columns{{s("fw_code"), s("code")},
                  {s("memo1"), s("expand20")},
                  {s("khname"), s("expand3")},
                  {s("glc"), s("expand30")},
                  {s("pcf"), s("sum(expand12)")},
                  {s("ssje"), s("sum(expand12)")},
                  {s("ysje"), s("sum(expand12)")},
                  {s("sfr"), s("zdb")},
                  {s("srxm"), s("sum(expand12)")}}};
}

Kind bookings(bool taken) {
  Columns c{{s("fw_code"), s("code")},     {s("memo1"), s("expand20")},
            {s("khname"), s("name")},      {s("glc"), s("expand30")},
            {s("dj"), s("sum(expand12)")}, {s("ssje"), s("sum(expand12)")},
            {s("ysje"), s("sum(expand12)")}, {s("sfr"), s("zdb")}};
  if (taken)
    c.emplace_back(s("srxm"), s("sum(expand12)"));
  else
    c.emplace_back(s("zcxm"), s("-sum(expand12)"));
  return {s("定金"), s("baseinfo"), taken ? s("flag=29 and expand12>=0") : s("flag=29 and expand12<0"),
          s("expand9"), s("code"), s(kBaseinfoGroup) + s("code,name,expand30"), true, c};
}

Kind checkouts(bool rentOwed) {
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
  return {s("退房"), s("tf"), rentOwed ? s("thfz>=0") : s("thfz<0"), s("tfdate"), s("fw_code"),
          QString(), false, c};
}

Kind bills(DateBasis basis) {
  // A paid bill without a payment date is dated by its reading date; cb itself is not changed.
  const bool byPayment = basis == DateBasis::Document;
  return {s("收租水电"), s("cb"), s("isover=true"), byPayment ? s("cldate") : s("cbdatetime"), s("fw_code"),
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
          byPayment ? s("cbdatetime") : QString()};
}

Kind extraFees(bool received) {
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
  return {s("中途补费"), s("bfy"), received ? s("hj>=0") : s("hj<0"), s("expand9"), s("code"),
          QString(), false, c};
}

// A "yyyymmdd" bound as a date literal; the upper bound is the day after, compared with "<",
// so that a stored time of day on the last day still counts.
QString dateLiteral(const QString& yyyymmdd, int addDays = 0) {
  const QDate d = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")).addDays(addDays);
  return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

QString insertSelect(const Kind& k, const QString& from, const QString& to, const QString& filter) {
  QStringList targets{s("thismonth"), s("czy"), s("dh"), s("is_scxz"), s("scxz_rq"),
                      s("dj_dir"),    s("js_man"), s("js_date")};
  const QString dated = k.undatedColumn.isEmpty()
                            ? k.dateColumn
                            : QStringLiteral("iif(isnull(%1),%2,%1)").arg(k.dateColumn, k.undatedColumn);
  const QString date = dateText(dated);
  QStringList values{date, db::quote(k.czy), s("dj_h"), s("is_scxz"), s("scxz_rq"),
                     s("dj_dir"), s("js_man"), s("js_date")};
  for (const auto& [column, expr] : k.columns) {
    targets << column;
    values << expr;
  }
  // The range on the date itself: the same days as its yyyymmdd text between the bounds, and an
  // empty date is in no range.
  const auto inRange = [&](const QString& column) {
    return column + s(">=") + dateLiteral(from) + s(" and ") + column + s("<") + dateLiteral(to, 1);
  };
  QStringList conditions;
  if (k.undatedColumn.isEmpty()) {
    if (!k.condition.isEmpty()) conditions << k.condition;
    conditions << inRange(k.dateColumn);
  } else {
    // The dated rows and the undated ones as two ranges, so that an index on each date serves.
    const QString kind = k.condition.isEmpty() ? QString() : k.condition + s(" and ");
    conditions << s("((") + kind + inRange(k.dateColumn) + s(") or (") + kind + s("isnull(") + k.dateColumn +
                      s(") and ") + inRange(k.undatedColumn) + s("))");
  }
  if (!filter.isEmpty() && !k.filterColumn.isEmpty())
    conditions << k.filterColumn + s(" like ") + db::quote(s("%") + filter + s("%"));
  QString sql = s("insert into dzday(") + targets.join(QLatin1Char(',')) + s(") select ") +
                values.join(QLatin1Char(',')) + s(" from ") + k.table + s(" where ") +
                conditions.join(s(" and "));
  if (!k.groupBy.isEmpty()) {
    sql += s(" group by ") + k.groupBy;
    if (k.groupByDate) sql += s(",") + date;
  }
  return sql;
}

void checkBound(const QString& bound) {
  static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
  if (!eightDigits.match(bound).hasMatch() ||
      !QDate::fromString(bound, QStringLiteral("yyyyMMdd")).isValid())
    throw rent::InputError(QStringLiteral("日期\"%1\"不正确，应为yyyymmdd!").arg(bound));
}

void fill(db::Connection& connection, DateBasis basis, const QString& from, const QString& to,
          const QString& houseFilter) {
  const QStringList statements = LedgerFillStatements(basis, from, to, houseFilter);
  db::Transaction transaction(connection);
  for (const QString& sql : statements) connection.execute(sql);
  transaction.commit();
}

}  // namespace

QStringList LedgerFillStatements(DateBasis basis, const QString& from, const QString& to,
                                 const QString& houseFilter) {
  checkBound(from);
  checkBound(to);
  const Kind kinds[] = {checkins(basis), expenses(),      otherIncome(),   bookings(true),
                        bookings(false), checkouts(true), checkouts(false), bills(basis),
                        extraFees(true), extraFees(false)};
  QStringList statements{s("delete * from dzday")};
  for (const Kind& k : kinds) statements << insertSelect(k, from, to, houseFilter);
  return statements;
}

void FillLedgerByDocDate(db::Connection& connection, const QString& from, const QString& to,
                         const QString& houseFilter) {
  fill(connection, DateBasis::Document, from, to, houseFilter);
}

void FillLedgerByPeriodDate(db::Connection& connection, const QString& from, const QString& to,
                            const QString& houseFilter) {
  fill(connection, DateBasis::Period, from, to, houseFilter);
}

}  // namespace ledger
