#pragma once
// The profit-analysis window "经营分析图解": one tab per analysis (vacancy days, penalties,
// check-ins, check-outs, deposits held, other income and expenses, and in the sister program
// tenant types), each a chart over a date range with the grid of the rows behind it.
#include <QDialog>
#include <map>
#include <memory>

#include "common/reports/ylfx.h"

class DataModule;
class QAbstractSeries;
class QChart;
class QDateEdit;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPieSeries;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QTableView;
class Tclass_ctr_form;
namespace db {
class Query;
class TableModel;
}  // namespace db

class Tfrm_ylfx : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_ylfx(DataModule& dm, QWidget* parent = nullptr);
  ~Tfrm_ylfx() override;

  // "查询显示" of the page (the vacancy analysis on the vacancy page).
  void Query(ylfx::PageKind page);
  void Export(ylfx::PageKind page);  // "导出"
  void ShowTenants(ylfx::Tenants which);

  // What the pages show, for the tests.
  QLineSeries* lineSeries(ylfx::PageKind page) const;
  QPieSeries* pieSeries(ylfx::PageKind page) const;
  QChart* chart(ylfx::PageKind page) const;
  QTableView* grid(ylfx::PageKind page) const;
  QWidget* pageWidget(ylfx::PageKind page) const;

 private:
  struct PageView;
  PageView& view(ylfx::PageKind page) const;
  void buildPage(const ylfx::Page& page);
  void pageChanged(int index);
  void clearPage(PageView& v);
  void closeAll();
  void showRows(PageView& v, const QString& sql);
  void showChart(PageView& v, const QString& sql);
  void analyseVacancy(PageView& v);

  DataModule& dm_;
  QTabWidget* tabs_ = nullptr;
  std::map<ylfx::PageKind, std::unique_ptr<PageView>> views_;
  std::vector<ylfx::PageKind> order_;
};

void RegisterProfitAnalysisForm(Tclass_ctr_form& dispatcher, DataModule& dm);
