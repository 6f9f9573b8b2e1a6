// lodgehome's 收费统计 pages of a month, every line of every kind: 实收汇总 (page 0) and 实收明细表
// (page 2) rebuilt as the window rebuilds them, and every amount column of each line against the
// columns of the documents it shows (check-ins, check-outs, paid bills, other income and
// expenses, bookings, extra fees), per kind, house, tenant, office and day.
#include <functional>

#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString monthOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMM")) : QString(); }
QString dayOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }

// Every amount column of the work table the pages fill.
const char* const kLineAmounts[] = {"zj",     "cqgf",   "dj",   "wyj",  "rsf",  "lsf",  "df",   "mqf",
                                    "dsf",    "qtf",    "field1", "field2", "field3", "field4", "field5", "field6",
                                    "znj",    "pcf",    "wh",   "wsfy", "gz",   "ysje", "ssje", "czf",
                                    "srxm",   "zcxm",   "yj",   "yj1",  "yj2",  "yj3",  "yj4",  "fwzj_new"};

// A line column and the document column it shows, with its sign.
struct Shown {
  const char* line;
  const char* document;
  int sign = 1;
};

const Shown kCustom[] = {{"field1", "field1"}, {"field2", "field2"}, {"field3", "field3"},
                         {"field4", "field4"}, {"field5", "field5"}, {"field6", "field6"}};

// One kind of document as the pages show it: the rows of `table` (with `where`) whose `dated`
// column falls in the month, the line's key texts from the row, and the amounts per page.
struct Kind {
  const char* name;
  const char* table;
  const char* where;
  const char* dated;
  std::function<QString(const db::Query&)> code, tenant, office, type, memo;
  const char* lineDay;  // the detail's day (the summary shows the month of it)
  std::vector<Shown> summary, detail;
};

QString col(const db::Query& q, const char* name) { return q.asString(QLatin1String(name)); }
auto column(const char* name) {
  return [name](const db::Query& q) { return col(q, name); };
}
auto none() {
  return [](const db::Query&) { return QString(); };
}
// A text joined with '+' in the statement: NULL when either side is.
QString joined(const db::Query& q, const char* a, const char* b) {
  if (q.isNull(QLatin1String(a)) || q.isNull(QLatin1String(b))) return QString();
  return col(q, a) + QLatin1Char('/') + col(q, b);
}

std::vector<Kind> kinds() {
  std::vector<Shown> checkinDetail = {{"cqgf", "sbyj"}, {"yj", "sbyj"}, {"zj", "yjfy"},  {"dsf", "rzds"},
                                      {"qtf", "rzqt"},  {"ssje", "hj"}, {"ysje", "ysje"}, {"czf", "czje"},
                                      {"gz", "yskye"},  {"fwzj_new", "fwzj"}};
  std::vector<Shown> checkoutDetail = {{"cqgf", "yj", -1}, {"wyj", "wyj"}, {"lsf", "lsfy"}, {"rsf", "rsfy"},
                                       {"df", "ydfy"},     {"mqf", "mqfy"}, {"zj", "thfz"},  {"dsf", "dsf"},
                                       {"qtf", "swf"},     {"ssje", "tfje", -1}, {"ysje", "tfje", -1},
                                       {"wsfy", "yskye"}};
  std::vector<Shown> billDetail = {{"wsfy", "up_yskye"}, {"zj", "fwzj"}, {"rsf", "rsfy"}, {"lsf", "lsfy"},
                                   {"df", "ydfy"},       {"mqf", "mqfy"}, {"dsf", "dsf"},  {"qtf", "swf"},
                                   {"znj", "znj"},       {"ssje", "ssje"}, {"ysje", "ysje"}, {"gz", "yskye"},
                                   {"fwzj_new", "fwzj_new"}};
  std::vector<Shown> feeDetail = {{"zj", "fwzj"}, {"cqgf", "yj"},  {"rsf", "rsfy"}, {"lsf", "lsfy"},
                                  {"df", "ydfy"}, {"mqf", "mqfy"}, {"dsf", "dsf"},  {"qtf", "swf"},
                                  {"znj", "znj"}, {"ssje", "hj"},  {"ysje", "hj"},  {"wsfy", "up_yskye"},
                                  {"gz", "yskye"}};
  for (auto* d : {&checkinDetail, &checkoutDetail, &billDetail, &feeDetail}) d->insert(d->end(), std::begin(kCustom), std::end(kCustom));
  return {
      {"入住", "client_into", "1=1", "startdate", column("fw_code"), column("zkhname"), column("glc"),
       column("sflx_type"), column("memo"), "kdrq", {{"ssje", "hj"}, {"ysje", "ysje"}}, checkinDetail},
      {"退房", "tf", "1=1", "tfdate", column("fw_code"), column("lxr"), column("glc"), column("sflx_type"),
       column("memo"), "tfdate", {{"ssje", "tfje", -1}, {"ysje", "tfje", -1}}, checkoutDetail},
      {"收租水电", "cb", "isover=true", "", column("fw_code"), column("lxr"), column("glc"), column("sflx_type"), none(),
       "cbdatetime", {{"ssje", "ssje"}, {"ysje", "ysje"}}, billDetail},
      {"其他支出", "baseinfo", "flag=23", "expand9", [](const db::Query& q) { return joined(q, "name", "expand2"); }, none(),
       none(), none(), column("expand20"), "expand9", {{"ssje", "expand12", -1}, {"ysje", "expand12", -1}},
       {{"wh", "expand12"}, {"ssje", "expand12", -1}, {"ysje", "expand12", -1}}},
      {"其他收入", "baseinfo", "flag=8", "expand9", column("code"), column("expand3"), column("expand30"), none(),
       column("expand20"), "expand9", {{"ssje", "expand12"}, {"ysje", "expand12"}},
       {{"pcf", "expand12"}, {"ssje", "expand12"}, {"ysje", "expand12"}}},
      {"定金", "baseinfo", "flag=29", "expand9", column("code"), column("name"), column("expand30"), none(),
       column("expand20"), "expand9", {{"ssje", "expand12"}, {"ysje", "expand12"}},
       {{"dj", "expand12"}, {"ssje", "expand12"}, {"ysje", "expand12"}}},
      {"中途补费", "bfy", "1=1", "expand9", column("code"), column("khname"), column("glc"), column("sflx_type"),
       column("expand20"), "expand9", {{"ssje", "hj"}, {"ysje", "hj"}}, feeDetail},
  };
}

QString key(const QStringList& parts) { return parts.join(QLatin1Char('|')) + QLatin1Char(' '); }

// The lines of the page last built, every amount column per key (the summary page has no kind,
// day or type column).
Sums lineSums(db::Connection& c, bool detail) {
  Sums got;
  db::Query q(&c);
  q.open(home::LedgerListSql());
  for (q.first(); !q.eof(); q.next()) {
    // A bill's kind names its reading time as the statement formats it: the kind alone is compared.
    QString kind = col(q, "czy");
    if (kind.startsWith(u("收租水电"))) kind = u("收租水电");
    const QString k = detail ? key({kind, col(q, "fw_code"), col(q, "khname"), col(q, "glc"), col(q, "thismonth"),
                                    col(q, "fw_id")})
                             : key({col(q, "fw_code"), col(q, "khname"), col(q, "glc"), col(q, "thismonth")});
    for (const char* amount : kLineAmounts) got[k + QLatin1String(amount)] += q.asMoney(QLatin1String(amount));
  }
  return got;
}

}  // namespace

void CheckHomeStatLines(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  Sums summary, detail;
  db::Query q(&c);
  for (const Kind& k : kinds()) {
    q.open(QStringLiteral("select * from %1 where %2").arg(QLatin1String(k.table), QLatin1String(k.where)));
    for (q.first(); !q.eof(); q.next()) {
      // Paid bills by their month, the others by the month of their date.
      const bool bill = !*k.dated;
      if ((bill ? col(q, "thismonth") : monthOf(q.asDate(QLatin1String(k.dated)))) != month) continue;
      const QDate day = q.asDate(QLatin1String(k.lineDay));
      const QString kindText = bill ? u(k.name) : u(k.name) + QChar(0x2605) + k.memo(q);
      const QString d = key({kindText, k.code(q), k.tenant(q), k.office(q), dayOf(day), k.type(q)});
      // The summary dates a bill by its month, the others by the month of their line's day.
      const QString s = key({k.code(q), k.tenant(q), k.office(q), bill ? month : monthOf(day)});
      for (const Shown& x : k.detail) detail[d + QLatin1String(x.line)] += q.asMoney(QLatin1String(x.document)) * x.sign;
      for (const Shown& x : k.summary) summary[s + QLatin1String(x.line)] += q.asMoney(QLatin1String(x.document)) * x.sign;
    }
  }
  auto drop = [](Sums& sums) { std::erase_if(sums, [](const auto& kv) { return kv.second.isZero(); }); };
  for (const bool isDetail : {false, true}) {
    const home::RebuildResult r = isDetail ? home::BuildReceivedDetail(c, month) : home::BuildReceivedMonth(c, month);
    const QString page = isDetail ? u("实收明细表") : u("实收汇总");
    if (!r.ok()) {
      out->push_back({QStringLiteral("a database error is a violation, not a refusal"), page + QLatin1Char(' ') + month,
                      QStringLiteral("every statement runs"), r.failed});
      continue;
    }
    Sums want = isDetail ? detail : summary;
    Sums got = lineSums(c, isDetail);
    drop(want);
    drop(got);
    CompareSums(want, got,
                QStringLiteral("reports: lodgehome's %1 of %2 shows every amount of each document on the line of its "
                               "kind, house, tenant, office and day")
                    .arg(page, month),
                out);
  }
}

}  // namespace sim
