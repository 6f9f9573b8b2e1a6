/*
 * Describes the tabs of the analysis window as data, builds the SQL behind their charts and grids,
 * and turns query results into chart points and a footer line. Pages names the grid fields and the
 * fields to sum; DatedQueries, TenantQueries and DepositsSql supply SQL whose result columns are
 * read under those names. The chart queries share a convention that ChartPoints relies on: hj is
 * the value, rq or xx the label. No state is kept between calls, so a page and its queries are
 * tied together only by PageKind and the field names.
 */
#include "common/reports/ylfx.h"
#include "common/reports/report_text.h"

#include "common/engine/startup.h"
#include "platform/db/db.h"

namespace ylfx {
namespace {

using reports_text::s;

// A name of nothing but blanks counts as unset; any other name is returned as configured, outer
// blanks included.
QString orName(const QString& configured, const QString& fallback) {
  return configured.trimmed().isEmpty() ? fallback : configured;
}

// Appends to what is already there, so the order of the calls is the order of the grid's columns.
void add(std::vector<Column>& cols, std::initializer_list<std::pair<const char*, const char*>> list) {
  for (const auto& [field, caption] : list) cols.push_back({QString::fromLatin1(field), s(caption)});
}

// The four meter columns captioned with the meter names and a suffix, then the TV, other and
// six custom fee columns.
void addFees(std::vector<Column>& cols, const Settings& st, const char* const meterFields[4], const char* suffix,
             const char* tvField, const char* otherField) {
  // Index i ties together the field, the configured name and this default, so the three lists must
  // keep one order. With no name configured, i = 2 on the check-in page gives field df captioned
  // "电刻度".
  const char* usual[] = {"热水", "冷水", "电", "煤气"};
  for (int i = 0; i < 4; ++i)
    cols.push_back({QString::fromLatin1(meterFields[i]), orName(st.MeterNames[i], s(usual[i])) + s(suffix)});
  cols.push_back({QString::fromLatin1(tvField), orName(st.FeeNameTv, s("电视费"))});
  cols.push_back({QString::fromLatin1(otherField), orName(st.FeeNameOther, s("其他费"))});
  for (int i = 0; i < 6; ++i)
    cols.push_back({QStringLiteral("field%1").arg(i + 1), orName(st.CustomFeeNames[i], s("自定义费%1").arg(i + 1))});
}

// "D(x) >= 'from' and D(x) <= 'to'".
QString range(const char* column, const QString& from, const QString& to) {
  // The bounds go in as quoted yyyyMMdd texts. In that form alphabetical order is date order, so
  // "20240229" sorts before "20240301" and both end days are included.
  const QString d = SqlDate8(QString::fromLatin1(column));
  return d + s(">=") + db::quote(from) + s(" and ") + d + s("<=") + db::quote(to);
}

// A dated line chart: value and day of the rows in the range, grouped by day.
QString byDay(const char* value, const char* table, const char* where, const char* column, const QString& from,
              const QString& to) {
  // The day expression is repeated in select, group by and order by, so each day gives one row and
  // the line runs forward in time. A day without rows gives no point, not a zero. The where text
  // is joined directly to the range, so it must be empty or end in "and ".
  const QString d = SqlDate8(QString::fromLatin1(column));
  return s("select %1 as hj,").arg(QLatin1String(value)) + d + s(" as rq from %1 where ").arg(QLatin1String(table)) +
         QString::fromLatin1(where) + range(column, from, to) + s(" group by ") + d + s(" order by ") + d;
}

// Takes the same table, condition and range as byDay, so the grid lists exactly the rows the chart
// counts; the where text follows the same rule.
QString rowsByDay(const char* table, const char* where, const char* column, const QString& from, const QString& to) {
  return s("select * from %1 where ").arg(QLatin1String(table)) + QString::fromLatin1(where) +
         range(column, from, to) + s(" order by ") + SqlDate8(QString::fromLatin1(column));
}

// Other income (flag 8) or expenses (flag 23) by type; rows without a type form one slice.
Queries byType(int flag, const QString& from, const QString& to) {
  // Shared by the chart and the grid so both see the same rows. In the chart query, iif turns a
  // null type into an empty text before grouping, which puts null and empty types into the same
  // slice.
  const QString where = s("from baseinfo where flag=%1 and ").arg(flag) + range("expand9", from, to);
  return {s("select sum(iif(isnull(expand12),0,expand12)) as hj,iif(isnull(expand2),'',expand2) as rq ") + where +
              s(" group by iif(isnull(expand2),'',expand2)"),
          s("select * ") + where};
}

// A page with its tab, and with its range and chart when it has them.
Page page(PageKind kind, const char* caption, const char* objectName) {
  // Leaves the range labels empty and the chart at None; a page that needs them sets them
  // afterwards.
  Page p;
  p.kind = kind;
  p.caption = s(caption);
  p.objectName = QString::fromLatin1(objectName);
  return p;
}
// The axis texts may be left out, as the pie pages do. The chart title is copied from the caption
// here, so a later change of caption has to set both.
Page datedPage(PageKind kind, const char* caption, const char* objectName, const char* from, const char* to,
               ChartKind chart, const char* axisX = "", const char* axisY = "") {
  Page p = page(kind, caption, objectName);
  p.fromLabel = s(from);
  p.toLabel = s(to);
  p.chart = chart;
  p.chartTitle = p.caption;
  p.axisX = s(axisX);
  p.axisY = s(axisY);
  return p;
}

}  // namespace

bool IsLodgehome(const AppState& state) { return state.Product == ProductKind::Home; }

// The order of the push_back calls is the order of the tabs. The list is built anew on each call,
// so changed fee or meter names show up the next time it is asked for.
std::vector<Page> Pages(const AppState& state, const Settings& settings) {
  const bool home = IsLodgehome(state);
  const char* officeCaption = home ? "管理处" : "楼栋号";
  std::vector<Page> pages;

  Page vacancy = page(PageKind::Vacancy, "房屋闲置分析", "tsVacancy");
  vacancy.columns = {{s("glc"), s(officeCaption)}, {s("fw_code"), s("房号")}, {s("hjts"), s("合计闲置天数")}};
  // The grid has 31 day columns, day1 to day31, whatever the length of the month shown.
  for (int d = 1; d <= 31; ++d) vacancy.columns.push_back({QStringLiteral("day%1").arg(d), QString::number(d)});
  vacancy.countLabel = s("房间数：");
  // Footer reads this field from the rows and looks up its caption among the columns, so a summed
  // name should also be a grid column.
  vacancy.sums = {s("hjts")};
  pages.push_back(vacancy);

  Page penalty = datedPage(PageKind::Penalty, "违约金分析", "tsPenalty", "退房开始日期：", "退房结束日期：",
                          ChartKind::Line, "日期", "违约金");
  add(penalty.columns, {{"glc", "管理处"}, {"fw_code", "房号"}, {"lxr", "客户名称"}, {"wyj", "违约金"},
                        {"tfje", "财务退还金额"}, {"tfdate", "退房日期"}});
  penalty.countLabel = s("房间数：");
  penalty.sums = {s("wyj")};
  penalty.note = s("财务退还金额为0，表示意外退房(既租户突然搬走，不要押金也不缴纳费用的情况)。");
  pages.push_back(penalty);

  Page in = datedPage(PageKind::Checkins, "入住频率分析", "tsCheckins", "合同开始日期：", "合同结束日期：",
                      ChartKind::Line, "日期", "入住户数");
  add(in.columns, {{"glc", "管理处"}, {"fw_code", "房号"}, {"fwcode", "内部编码"}, {"zkhname", "主要客户"},
                   {"fwzj", "每月租金"}, {"jzlx", "收费类型"}, {"jfdate", "结算时间"}, {"zjdzrq", "租金递增日期"},
                   {"startdate", "合同开始日期"}, {"zjyxq_zx", "租金有效期"}, {"enddate", "合同结束日期"},
                   {"kdrq", "财务收费日期"}, {"ysje", "应收金额"}, {"hj", "财务实收金额"}, {"sbyj", "入住押金"},
                   {"yjfy", "入住租金"}, {"jznum", "居住人数"}});
  // Hot water, cold water, electricity, gas: the order addFees expects. Swapping two would show
  // one meter's readings under another's name.
  const char* readings[] = {"rs", "ls", "df", "mq"};
  addFees(in.columns, settings, readings, "刻度", "rzds", "rzqt");
  add(in.columns, {{"yj1", "房屋押金"}, {"yj2", "门卡押金"}, {"yj3", "设备押金"}, {"yj4", "其他押金"},
                   {"memo", "详细说明"}});
  in.countLabel = s("记录数：");
  in.sums = {s("sbyj"), s("yjfy"), s("ysje"), s("hj")};
  pages.push_back(in);

  Page out = datedPage(PageKind::Checkouts, "退房频率分析", "tsCheckouts", "退房开始日期：", "退房结束日期：",
                       ChartKind::Line, "日期", "退房次数");
  add(out.columns, {{"glc", "管理处"}, {"fw_code", "房号"}, {"lxr", "联系人"}, {"jzlx", "收费类型"},
                    {"fwzj", "每月租金"}, {"tfje", "退还金额"}, {"tfdate", "退房日期"}, {"yj", "应退押金"},
                    {"wyj", "违约金"}, {"thfz", "应收租金"}});
  // The check-out page shows fees where the check-in page shows readings, in the same meter order
  // but with the suffix "费用".
  const char* meterFees[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  addFees(out.columns, settings, meterFees, "费用", "dsf", "swf");
  add(out.columns, {{"cldate", "收费日期"}});
  out.countLabel = s("退房数：");
  out.sums = {s("yj"), s("wyj")};
  pages.push_back(out);

  Page deposits = page(PageKind::Deposits, "目前押金分析", "tsDeposits");
  deposits.columns = {{s("glc"), s(officeCaption)}};
  add(deposits.columns, {{"fw_code", "房号"}, {"zkhname", "客户名称"}, {"fwcode", "内部编码"}, {"sbyj", "押金合计"},
                         {"startdate", "合同开始日期"}, {"enddate", "合同结束日期"}, {"memo", "详细说明"}});
  deposits.countLabel = s("房间数：");
  deposits.sums = {s("sbyj")};
  pages.push_back(deposits);

  Page income = datedPage(PageKind::OtherIncome, "其他收入分析", "tsIncome", "收费开始日期：", "收费结束日期：",
                          ChartKind::Pie);
  add(income.columns, {{"name", "收费项目"}, {"expand2", "收入类型"}, {"expand12", "金额"}, {"expand9", "收费日期"},
                       {"expand20", "详细说明"}});
  income.countLabel = s("记录数：");
  income.sums = {s("expand12")};
  pages.push_back(income);

  // The copy takes over the range labels, pie chart, count label and summed field; only what
  // differs is set below.
  Page expense = income;
  expense.kind = PageKind::OtherExpense;
  expense.caption = expense.chartTitle = s("其他支出分析");
  expense.objectName = s("tsExpense");
  // add appends, so without this the five income columns would stay in front of the five expense
  // columns.
  expense.columns.clear();
  add(expense.columns, {{"name", "支出标题"}, {"expand2", "支出类型"}, {"expand12", "金额"}, {"expand9", "支出日期"},
                        {"expand20", "详细说明"}});
  pages.push_back(expense);

  if (home) {
    Page tenants = page(PageKind::TenantTypes, "租户类型分析", "tsTenants");
    // This page has a chart but no date range, so the chart is set by hand instead of through
    // datedPage.
    tenants.chart = ChartKind::Pie;
    tenants.chartTitle = tenants.caption;
    add(tenants.columns, {{"name", "客户名称"}, {"fw_code", "房号"}, {"dxze", "租户类型"}, {"expand4", "联系电话"},
                          {"expand1", "性别"}, {"expand5", "籍贯"}, {"expand9", "出生日期"}, {"expand3", "工作单位"},
                          {"expand15", "登记时间"}, {"expand2", "身份证号"}, {"expand19", "银行帐号"},
                          {"expand20", "详细说明"}});
    tenants.countLabel = s("客户数：");
    pages.push_back(tenants);
  }
  return pages;
}

Queries DatedQueries(PageKind page, const QString& from, const QString& to) {
  switch (page) {
    case PageKind::Penalty: {
      // A null penalty counts as 0 and is left out along with the real zeros, in both the chart
      // and the grid.
      const char* positive = "iif(isnull(wyj),0,wyj)>0 and ";
      return {byDay("sum(wyj)", "tf", positive, "tfdate", from, to), rowsByDay("tf", positive, "tfdate", from, to)};
    }
    case PageKind::Checkins:
      return {byDay("count(*)", "client_into", "", "startdate", from, to),
              rowsByDay("client_into", "", "startdate", from, to)};
    case PageKind::Checkouts:
      return {byDay("count(*)", "tf", "", "tfdate", from, to), rowsByDay("tf", "", "tfdate", from, to)};
    case PageKind::OtherIncome:
      return byType(8, from, to);
    case PageKind::OtherExpense:
      return byType(23, from, to);
    // The vacancy, deposit and tenant-type pages have no query here and get two empty texts.
    default:
      return {};
  }
}

QString DepositsSql() { return s("select * from client_into where istrue=true"); }

Queries TenantQueries(Tenants which) {
  // A tenancy without a client must not empty the "not in" list: such rows are left out.
  const auto where = [which](const char* id) {
    if (which == Tenants::All) return QString();
    return s(" and %1 %2 (select kh_id from client_into where istrue=true and not isnull(kh_id))")
        .arg(QLatin1String(id), which == Tenants::Current ? s("in") : s("not in"));
  };
  // The house code comes from a sub-select, so a client without a matching house stays in the grid
  // with an empty fw_code; a plain join would drop the row and the grid would no longer match the
  // chart's counts.
  return {s("select count(*) as hj,dxze as xx from baseinfo where flag=2") + where("id") + s(" group by dxze"),
          s("select c.*,(select h.code from baseinfo h where h.id=c.expand8) as fw_code from baseinfo c where c.flag=2") +
              where("c.id")};
}

QList<Point> ChartPoints(db::Connection& c, const QString& sql) {
  db::Query q(&c);
  q.open(sql);
  // The tenant chart names its label xx and the others rq; testing for the field spares the caller
  // from saying which page the SQL belongs to.
  const QString label = q.hasField(s("xx")) ? s("xx") : s("rq");
  QList<Point> out;
  for (q.first(); !q.eof(); q.next()) out.append({q.asString(label), q.asFloat(s("hj"))});
  return out;
}

QString Footer(const Page& page, db::Query& rows) {
  QStringList parts{page.countLabel + QString::number(rows.recordCount())};
  // Summing moves the query's cursor, so the current row is remembered first; -1 stands for an
  // empty result, which has no row to return to.
  const int at = rows.isEmpty() ? -1 : rows.recNo();
  for (const QString& field : page.sums) {
    double sum = 0;
    for (rows.first(); !rows.eof(); rows.next()) sum += rows.asFloat(field);
    // A summed field that is not among the columns appears under its field name.
    QString caption = field;
    for (const Column& col : page.columns)
      if (col.field == field) caption = col.caption;
    // Vacancy sums are whole days, shown as 12 rather than 12.00.
    const bool days = page.kind == PageKind::Vacancy;
    parts << caption + s("：") + QString::number(sum, 'f', days ? 0 : 2);
  }
  // Without this the query would be left past its last row after the sums.
  if (at >= 0) rows.moveTo(at);
  return parts.join(s("    "));
}

}  // namespace ylfx
