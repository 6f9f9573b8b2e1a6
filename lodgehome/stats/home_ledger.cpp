/*
 * Describes each money table as a source of ledger rows and turns the descriptions into the SQL
 * that fills dzday. sources() lists the kinds for the chosen date basis, ledgerSource() converts
 * each to the shared engine's form, and the engine builds and runs the statements. Signs are
 * settled in the column expressions: refunds and expenses go in negative, so received and due
 * amounts can be summed across kinds.
 */
#include "lodgehome/stats/home_ledger.h"

#include <utility>
#include <vector>

#include "platform/db/db.h"

namespace homeledger {
namespace {

using ledger::DateBasis;
using Columns = std::vector<std::pair<const char*, const char*>>;  // dzday column, source expression

// One kind of document and how its columns map to dzday. The entries in sources() are filled by
// position, so a new or moved field must be matched in all of them.
struct Source {
  // Being an expression, it must arrive already quoted when it is plain text; kind() does that.
  QString czy;          // kind text, as an SQL expression
  const char* table;
  const char* condition;
  const char* selectDate;    // the date that selects the rows
  // It can differ from selectDate: a check-in with kdrq 28 March and startdate 2 April is selected
  // for April by period, while its thismonth comes from the March date.
  const char* documentDate;  // the date thismonth is made of
  // Group of the baseinfo kinds (by their serial number and every copied column); empty: one
  // ledger row per source row.
  const char* groupBy;
  // With a groupBy, an expression here must be an aggregate or be built from grouped columns only;
  // a newly copied column has to be added to both.
  Columns columns;
  QString undatedDate = {};  // the date of a row whose selectDate is empty
};

// The result is also filled by position, in the order of LedgerSource's fields. groupBy is
// dereferenced to derive the grouping flag, so it must be an empty string and not null for
// ungrouped kinds.
ledger::LedgerSource ledgerSource(const Source& k) {
  std::vector<std::pair<QString, QString>> columns;
  for (const auto& [column, expr] : k.columns) columns.emplace_back(QString::fromUtf8(column), QString::fromUtf8(expr));
  return {k.czy, QLatin1String(k.table), QLatin1String(k.condition), QLatin1String(k.selectDate),
          QLatin1String(k.documentDate), k.undatedDate, QString(), QLatin1String(k.groupBy),
          *k.groupBy != 0, std::move(columns)};
}

// These six columns carry the same names in the source tables and in dzday.
const Columns kFees = {{"field1", "field1"}, {"field2", "field2"}, {"field3", "field3"},
                       {"field4", "field4"}, {"field5", "field5"}, {"field6", "field6"}};
// The meter charges are named differently on the two sides: ledger column first, source column
// second.
const Columns kMeters = {{"lsf", "lsfy"}, {"rsf", "rsfy"}, {"df", "ydfy"}, {"mqf", "mqfy"}};

// Parts are appended in order and duplicates are kept, so a ledger column must not appear in two
// parts of one kind, or the insert would name it twice.
Columns join(std::initializer_list<Columns> parts) {
  Columns all;
  for (const Columns& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Turns the text into a quoted SQL literal, ready for use as the czy expression.
QString kind(const char* text) { return db::quote(QString::fromUtf8(text)); }

// Amounts are signed from the cash side: an expense of 50 gives wh 50 but ssje and ysje -50, and a
// refund with tfje 300 gives -300 in both. On a supplementary fee the due amount is rebuilt from
// its parts, so hj 80 with yskye 20 gives ysje 100, and a null yskye counts as 0. The order of the
// list is the order in which the kinds are passed on to the engine.
std::vector<Source> sources(DateBasis basis) {
  // The basis affects only check-ins and bills. For check-ins it switches the selecting date; for
  // bills it also switches the kind text and whether undated rows get a fallback date. The
  // remaining kinds have a single date and come out the same either way.
  const bool byDoc = basis == DateBasis::Document;
  return {
      {kind("入住"), "client_into", "", byDoc ? "kdrq" : "startdate", "kdrq", "",
       join({{{"fw_id", "sflx_type"}, {"fw_code", "fw_code"}, {"memo1", "memo"}, {"dh", "id"}, {"glc", "glc"},
              {"khname", "zkhname"}, {"cqgf", "sbyj"}},
             kFees,
             {{"yj", "sbyj"}, {"zj", "yjfy"}, {"dsf", "rzds"}, {"qtf", "rzqt"}, {"ssje", "hj"}, {"ysje", "ysje"},
              {"czf", "czje"}, {"gz", "iif(isnull(yskye),0,yskye)"}, {"js_man", "js_man"}, {"js_date", "js_date"},
              {"zjyxq", "zjyxq_zx"}, {"enddate", "enddate"}, {"jzlx", "jzlx_old"}, {"fwzj_new", "fwzj"}}})},
      {kind("车位费"), "cw_sf", "", "expand9", "expand9", "",
       // Parking fees are money received: under other income, so that the columns add up.
       {{"fw_code", "cw_code"}, {"khname", "zkhname"}, {"memo1", "memo"}, {"dh", "id"}, {"pcf", "hj"},
        {"ssje", "hj"}, {"ysje", "hj"}, {"js_man", "js_man"}, {"js_date", "js_date"}}},
      {kind("其他支出"), "baseinfo", "flag=23", "expand9", "expand9", "expand24,name,expand2,expand20,js_man,js_date",
       {{"fw_code", "name+'/'+expand2"}, {"memo1", "expand20"}, {"dh", "expand24"}, {"wh", "sum(expand12)"},
        {"ssje", "-sum(expand12)"}, {"ysje", "-sum(expand12)"}, {"js_man", "js_man"}, {"js_date", "js_date"}}},
      {kind("其他收入"), "baseinfo", "flag=8", "expand9", "expand9", "expand24,code,expand20,expand3,expand30,js_man,js_date",
       {{"fw_code", "code"}, {"memo1", "expand20"}, {"dh", "expand24"}, {"khname", "expand3"}, {"glc", "expand30"},
        {"pcf", "sum(expand12)"}, {"ssje", "sum(expand12)"}, {"ysje", "sum(expand12)"}, {"js_man", "js_man"},
        {"js_date", "js_date"}}},
      {kind("定金"), "baseinfo", "flag=29", "expand9", "expand9", "expand24,code,expand20,expand30,name,js_man,js_date",
       {{"fw_code", "code"}, {"memo1", "expand20"}, {"dh", "expand24"}, {"glc", "expand30"}, {"khname", "name"},
        {"dj", "sum(expand12)"}, {"ssje", "sum(expand12)"}, {"ysje", "sum(expand12)"}, {"js_man", "js_man"},
        {"js_date", "js_date"}}},
      {kind("退房"), "tf", "", "tfdate", "tfdate", "",
       join({{{"fw_id", "sflx_type"}, {"fw_code", "fw_code"}, {"memo1", "memo"}, {"dh", "id"}, {"khname", "lxr"},
              {"glc", "glc"}, {"cqgf", "-yj"}, {"wyj", "wyj"}},
             kFees,
             {{"yj", "0"}, {"ssje", "-tfje"}, {"ysje", "-tfje"}},
             kMeters,
             {{"zj", "thfz"}, {"dsf", "dsf"}, {"qtf", "swf"}, {"wsfy", "iif(isnull(yskye),0,yskye)"}, {"js_man", "js_man"},
              {"js_date", "js_date"}}})},
      {byDoc ? kind("收租水电") : kind("收租水电★正常结算时间") + QStringLiteral("+CStr(cbdatetime)"), "cb",
       "isover=true", byDoc ? "cldate" : "cbdatetime", "cldate", "",
       join({{{"fw_id", "sflx_type"}, {"fw_code", "fw_code"}, {"memo1", "memo"}, {"dh", "id"}, {"khname", "lxr"},
              {"wsfy", "iif(isnull(up_yskye),0,up_yskye)"}, {"glc", "glc"}},
             kFees,
             {{"ssje", "ssje"}, {"ysje", "ysje"}},
             kMeters,
             {{"zj", "fwzj"}, {"dsf", "dsf"}, {"qtf", "swf"}, {"znj", "znj"}, {"gz", "iif(isnull(yskye),0,yskye)"}, {"js_man", "js_man"},
              {"js_date", "js_date"}, {"zjyxq", "zjyxq"}, {"enddate", "enddate"}, {"jzlx", "jzlx"},
              {"fwzj_new", "fwzj_new"}}}),
       // A paid bill without a payment date counts on its reading date, as in lodgedesk's ledger.
       byDoc ? ledger::BillPaymentDate().fallback : QString()},
      {kind("中途补费"), "bfy", "", "expand9", "expand9", "",
       join({{{"fw_id", "sflx_type"}, {"fw_code", "code"}, {"memo1", "expand20"}, {"dh", "id"}, {"khname", "khname"},
              {"glc", "glc"}},
             kFees,
             // Due is what was received and what the fee left owing, as on a bill.
             {{"ssje", "hj"}, {"ysje", "hj+iif(isnull(yskye),0,yskye)"}},
             kMeters,
             {{"zj", "fwzj"}, {"cqgf", "yj"}, {"dsf", "dsf"}, {"qtf", "swf"}, {"znj", "znj"},
              {"wsfy", "iif(isnull(up_yskye),0,up_yskye)"}, {"gz", "iif(isnull(yskye),0,yskye)"}, {"js_man", "js_man"}, {"js_date", "js_date"}}})},
  };
}

}  // namespace

// Only builds text and touches no database, so the statements can be inspected without running
// them.
QStringList LedgerFillStatements(DateBasis basis, const QString& from, const QString& to) {
  std::vector<ledger::LedgerSource> kinds;
  for (const Source& k : sources(basis)) kinds.push_back(ledgerSource(k));
  return ledger::LedgerFillStatements(kinds, from, to, QString());
}

// The statements are built before RunLedgerFill is entered, so an invalid day throws while the old
// ledger is still intact.
void FillLedgerByDocDate(db::Connection& connection, const QString& from, const QString& to) {
  ledger::RunLedgerFill(connection, LedgerFillStatements(DateBasis::Document, from, to));
}

// Fills the same dzday as FillLedgerByDocDate, so the table reflects whichever of the two
// succeeded last.
void FillLedgerByPeriodDate(db::Connection& connection, const QString& from, const QString& to) {
  ledger::RunLedgerFill(connection, LedgerFillStatements(DateBasis::Period, from, to));
}

}  // namespace homeledger
