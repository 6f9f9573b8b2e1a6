/*
 * Lays out a tool bar, a date range and a read-only grid bound to cdsBill through dsBill, for
 * descendants to complete. The first show sets the dates and clicks btnRefresh, so a descendant
 * must have connected its query to that button by then.
 */
#include "common/houses/ubaseqry_ui.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"

TfrmBase_Qry::TfrmBase_Qry(DataModule& dm_, QWidget* parent)
    : QDialog(parent), dm(dm_), cdsBill(dm_.connection()), dsBill(&cdsBill) {
  setObjectName(QStringLiteral("frmBase_Qry"));
  auto* layout = new QVBoxLayout(this);
  toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("ToolBar1"));
  btnExcel = new QPushButton(QStringLiteral("导出数据"), this);
  btnExcel->setObjectName(QStringLiteral("btnExcel"));
  btnRefresh = new QPushButton(QStringLiteral("本期查询"), this);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
  toolBar->addWidget(btnExcel);
  toolBar->addWidget(btnRefresh);
  layout->addWidget(toolBar);

  grpRange = new QGroupBox(QStringLiteral("查询条件"), this);
  grpRange->setObjectName(QStringLiteral("grpRange"));
  auto* range = new QHBoxLayout(grpRange);
  auto dateEdit = [this](const char* name) {
    auto* e = new QDateEdit(grpRange);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
  };
  dtStart = dateEdit("dtStart");
  dtEnd = dateEdit("dtEnd");
  range->addWidget(new QLabel(QStringLiteral("开始日期"), grpRange));
  range->addWidget(dtStart);
  range->addWidget(new QLabel(QStringLiteral("结束日期"), grpRange));
  range->addWidget(dtEnd);
  range->addStretch();
  layout->addWidget(grpRange);

  cxGrid = new QTableView(this);
  cxGrid->setObjectName(QStringLiteral("cxGrid"));
  cxGrid->setModel(&dsBill);
  cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid->verticalHeader()->setVisible(true);  // the row indicator
  cxGrid->verticalHeader()->setDefaultSectionSize(22);
  layout->addWidget(cxGrid, 1);

  connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
  resize(900, 560);
}

void TfrmBase_Qry::FormShow() {
  // Both dates are set before the click so that a handler reading StartDate and EndDate sees
  // today.
  dtStart->setDate(Clock::today());
  dtEnd->setDate(Clock::today());
  btnRefresh->click();
}

// The export right is passed along with the grid; it is not tested here.
void TfrmBase_Qry::btnExcelClick() { GetAllClass().Form.GridToExcel(cxGrid, dm.appState().RightExport); }

QDate TfrmBase_Qry::StartDate() const { return dtStart->date(); }
QDate TfrmBase_Qry::EndDate() const { return dtEnd->date(); }

void TfrmBase_Qry::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time a hidden window reappears; without this test the user's dates
  // would be reset.
  if (shown_) return;
  // Set before FormShow, so a show event arriving while the query runs cannot start it twice.
  shown_ = true;
  FormShow();
}
