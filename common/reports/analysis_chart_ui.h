#pragma once
// Pieces shared by the analysis windows: spin boxes and buttons found by object name, a
// progress step that keeps the window responsive, and the red line chart of month values.
#include <QFont>
#include <QString>

class QBoxLayout;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QValueAxis;
class QWidget;
namespace db {
class Query;
class TableModel;
}

namespace analysis {

QSpinBox* Spin(QWidget* parent, const char* name, int from, int to, int value);
QPushButton* Button(QWidget* parent, const char* name, const char* caption);
// The read-only list "cxGrid" of an analysis over the model, whole rows selected.
QTableView* ListGrid(QWidget* parent, db::TableModel* model);
// The top of a window that analyses one year: "分析年份" with the year box "edtYear" (this
// year), the button "BitBtn22" "查询分析", and below them the progress bar "ProgressBar1".
struct YearBar {
  QSpinBox* year;
  QPushButton* run;
  QProgressBar* progress;
};
YearBar AddYearBar(QWidget* parent, QBoxLayout* root);
// The footer "lblFooter" under a list, added to the layout; the window writes its totals there.
QLabel* AddFooter(QWidget* parent, QBoxLayout* layout);
// The title font of the analysis charts: larger and bold, so the chart is named at a glance.
QFont TitleFont();

// A chart view "DBChart1" with one red line with point marks and value labels over the months
// 1 to 12, added to the layout; *valueAxis gets the left axis.
QLineSeries* AddMonthLineChart(QWidget* parent, QBoxLayout* layout, const QString& title, const QString& seriesName,
                               const QString& valueTitle, QValueAxis** valueAxis);
// Replaces the series' points by the rows of the query (x from je, y from je1) and fits the
// value axis to the largest value (at least maxAtLeast), with room for the labels.
void FillSeries(QLineSeries* series, QValueAxis* axis, db::Query& q, double maxAtLeast);

}  // namespace analysis
