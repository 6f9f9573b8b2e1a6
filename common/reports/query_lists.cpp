/*
 * Builds the select statements of the browse lists as text and carries out two tasks on data:
 * matching a closed bill to its tenancy, and running a work button on the current row. The list
 * functions only return SQL for the caller to open. Filters share contains() and inRange(), while
 * ReprintSql relies on BillTenancyId to choose the tenancy it puts into the print query.
 */
#include "common/reports/query_lists.h"
#include "common/reports/report_text.h"

#include "common/engine/dm_api.h"
#include "common/engine/listutil.h"
#include "platform/db/db.h"

namespace qry {

namespace {

using reports_text::s;

// A null column is read as empty text, so a blank filter, which becomes '%%', still keeps rows
// where the column is null. The search text is appended after arg() has run, so a "%1" typed by
// the user is not taken for a placeholder.
QString contains(const QString& column, const QString& text) {
  return QStringLiteral("iif(isnull(%1),'',%1) like ").arg(column) + db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

// The day of a date column as yyyymmdd text, inside the SQL.
QString dayOf(const QString& column) {
  // Month and day are padded to two digits, which makes text order equal date order: 5 March 2024
  // gives 20240305, below 20241001.
  return QStringLiteral(
             "Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))+"
             "Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))")
      .arg(column);
}

QString listDay(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Both ends are included, and the time of day in the column plays no part because only its day is
// compared.
QString inRange(const QString& column, const QDate& from, const QDate& to) {
  return dayOf(column) + QStringLiteral(" >=") + db::quote(listDay(from)) + QStringLiteral(" and ") + dayOf(column) +
         QStringLiteral(" <=") + db::quote(listDay(to));
}

}  // namespace

QString BillListSql(const QString& from, const QString& to, const QString& innerCode, const QString& houseCode,
                    bool closedOnly, QString* message) {
  // Comparing as text is right only for six-digit months: "202312" sorts before "202401". Equal
  // months pass and give a single month.
  if (from > to) {
    if (message) *message = s("开始月份不能大于结束月份!");
    return QString();
  }
  // "isover <> false" rather than "= true": the months pick the rows, not an index over the
  // paid flag that nearly every bill shares.
  return (closedOnly ? s("select * from cb where isover <> false and thismonth >= ")
                     : s("select *,jzlx as lx from cb where thismonth >= ")) +
         db::quote(from) + s(" and thismonth <= ") + db::quote(to) + s(" and ") + contains(s("fwcode"), innerCode) +
         s(" and ") + contains(s("fw_code"), houseCode) + s(" order by bm_id");
}

// The order of the dates is not checked here; a reversed range simply finds no rows.
QString CheckoutListSql(const QDate& from, const QDate& to) {
  return s("select * from tf where ") + inRange(s("tfdate"), from, to);
}

QString CheckinListSql(const QDate& from, const QDate& to, const QString& innerCode, const QString& houseCode,
                       QString* message) {
  if (listDay(from) > listDay(to)) {
    if (message) *message = s("开始日期不能大于结束日期");
    return QString();
  }
  return s("select * from client_into  where ") + inRange(s("kdrq"), from, to) + s(" and ") +
         contains(s("fwcode"), innerCode) + s(" and ") + contains(s("fw_code"), houseCode) + s(" order by kdrq desc");
}

QString DeviceListSql() { return s("select * from baseinfo where flag=4"); }

QString LogListSql(const QDate& from, const QDate& to, const QString& houseCode, const QString& tenant) {
  return s("select * from log1 where ") + inRange(s("czdate"), from, to) + s(" and ") + contains(s("fw_code"), houseCode) +
         s(" and ") + contains(s("zkhname"), tenant) + s(" order by id desc");
}

// Tries up to three conditions from most to least specific and takes the first that finds a
// tenancy; among several matches the highest id wins. A condition that finds nothing falls through
// to the next.
qlonglong BillTenancyId(db::Connection& c, qlonglong billId) {
  db::Query bill(&c);
  bill.open(QStringLiteral("select fw_id,fw_code,hth,kh_id,lxr from cb where id=%1").arg(billId));
  if (bill.isEmpty()) return 0;
  const QString house = QString::number(bill.asInt(s("fw_id")));
  QStringList tries;
  // A blank contract number or a client id of 0 identifies nobody and could match unrelated
  // tenancies, so that step is left out.
  if (!bill.asString(s("hth")).trimmed().isEmpty())
    tries << s("fw_id=") + house + s(" and hth=") + db::quote(bill.asString(s("hth")));
  if (bill.asInt(s("kh_id")) != 0)
    tries << s("fw_id=") + house + s(" and kh_id=") + QString::number(bill.asInt(s("kh_id")));
  tries << s("fw_code=") + db::quote(bill.asString(s("fw_code"))) + s(" and zkhname=") + db::quote(bill.asString(s("lxr")));
  for (const QString& where : tries) {
    const QVariant id = c.scalar(s("select top 1 id from client_into where ") + where + s(" order by id desc"));
    if (!id.isNull()) return id.toLongLong();
  }
  return 0;
}

QString ReprintSql(DataModule& dm, qlonglong billId) {
  const qlonglong tenancy = BillTenancyId(*dm.connection(), billId);
  if (tenancy == 0) return QString();
  QString sql;
  dm.BuildSql(24, QString::number(billId), QString(), true, sql);
  // The shared print query joins the house's current tenancy; a reprint takes the bill's own.
  const QString current = s("b.istrue=true");
  // The replacement depends on this exact text being in the statement BuildSql returns. If it is
  // absent, an empty result is given rather than a query that would print another tenancy's data.
  if (!sql.contains(current)) return QString();
  return sql.replace(current, s("b.id=") + QString::number(tenancy));
}

// Each selector counts once however often it occurs, and unknown characters are ignored: "1d1"
// adds fwzj and mqfy.
QString SpacedCapitals(const db::Query& bill, const QString& selectors) {
  static const std::pair<QChar, const char*> kFees[] = {
      {u'1', "fwzj"},   {u'2', "dsf"},    {u'3', "swf"},    {u'4', "field1"}, {u'5', "field2"},
      {u'6', "field3"}, {u'7', "field4"}, {u'8', "field5"}, {u'9', "field6"}, {u'a', "rsfy"},
      {u'b', "lsfy"},   {u'c', "ydfy"},   {u'd', "mqfy"}};
  Money sum;
  for (const auto& [selector, fee] : kFees)
    if (selectors.contains(selector)) sum += bill.asMoney(QString::fromLatin1(fee));
  // Every unit becomes two blanks, so 壹佰元整 would end as 壹 followed by six blanks.
  QString text = listutil::AmountToCapitals(sum);
  for (const char* unit : {"拾", "亿", "仟", "佰", "万", "元", "角", "分", "整"})
    text.replace(QString::fromUtf8(unit), QStringLiteral("  "));
  return text;
}

bool RunWorkAction(DataModule& dm, db::Query& list, WorkAction action, QString* message) {
  struct Texts {
    const char* empty;
    const char* done;
  };
  // Indexed by the value of WorkAction, so the order here must follow the enum.
  static const Texts kTexts[] = {{"没有需要审批的工作!", "审批完毕!"},
                                 {"没有需要取消审批的工作!", "取消审批完毕!"},
                                 {"没有执行的工作!", "执行完毕!"},
                                 {"没有需要取消执行的工作!", "取消执行完毕!"}};
  const Texts& t = kTexts[static_cast<int>(action)];
  // Unlike the list functions, this one writes message without testing it, so the caller must pass
  // a valid pointer.
  if (!list.isOpen() || list.isEmpty()) {
    *message = s(t.empty);
    return false;
  }
  list.edit();
  const bool on = action == WorkAction::Approve || action == WorkAction::Done;
  list.setValue(s("expand11"), on);
  // Only approval writes the operator's name; cancelling clears the expand11 mark but leaves
  // expand1 as it was.
  if (action == WorkAction::Approve) list.setValue(s("expand1"), dm.appState().OperatorName);
  dm.PostWithLogReopen(list, QString(), QString());
  *message = s(t.done);
  return true;
}

}  // namespace qry
