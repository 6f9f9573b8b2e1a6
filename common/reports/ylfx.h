#pragma once
// The pages of the profit-analysis window: what each page shows (captions, grid columns,
// footer), the queries behind its chart and grid over a date range, and the chart's points.
// Only the vacancy page writes (its work table, see vacancy.h). No widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/engine/app_state.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace ylfx {

enum class PageKind { Vacancy, Penalty, Checkins, Checkouts, Deposits, OtherIncome, OtherExpense, TenantTypes };
enum class ChartKind { None, Line, Pie };

struct Column {
  QString field;
  QString caption;
};

struct Page {
  PageKind kind = PageKind::Vacancy;
  QString caption;     // the tab
  QString objectName;  // the tab's widget
  QString fromLabel, toLabel;  // the range's pickers; empty: the page has no range
  ChartKind chart = ChartKind::None;
  QString chartTitle, axisX, axisY;
  std::vector<Column> columns;  // the grid
  QString countLabel;           // footer: the label of the row count
  QStringList sums;             // footer: the fields summed, as "0.00"
  QString note;                 // a remark shown on the page
};

// The program's pages in order: the tenant-type page only in lodgehome, whose vacancy and
// deposit grids also caption the office column "管理处" instead of "楼栋号". Fee and meter
// captions come from the configured names.
std::vector<Page> Pages(const AppState& state, const Settings& settings);
bool IsLodgehome(const AppState& state);

// A page's chart data (hj with rq or xx) and the rows behind it.
struct Queries {
  QString chart;
  QString list;
};
// The dated pages over from..to (yyyyMMdd, both days included; a start after the end finds
// nothing). Empty amounts count as 0; rows without a type form one slice.
Queries DatedQueries(PageKind page, const QString& from, const QString& to);
// The current tenancies with their deposits.
QString DepositsSql();
enum class Tenants { All, Current, Former };
// Clients by tenant type; the grid's fw_code is the code of the client's house (expand8).
Queries TenantQueries(Tenants which);

// One point of a chart: its label (a day yyyymmdd or a type) and its value (empty counts 0).
struct Point {
  QString label;
  double value = 0;
};
// The rows of a chart query in their order; the label is rq, or xx for the tenant types.
QList<Point> ChartPoints(db::Connection& c, const QString& sql);

// The footer of a page's grid: "<count label>N" and each summed field's caption and sum.
QString Footer(const Page& page, db::Query& rows);

}  // namespace ylfx
