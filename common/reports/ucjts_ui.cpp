/*
 * Lists settled bills with the days between the start of their rent period and the payment,
 * narrowed by house and client. The first show runs the query with both boxes empty, and the
 * button runs it again with what was typed. Each run reopens list_, refreshes the grid, then walks
 * the rows to sum the differences for the footer.
 */
#include "common/reports/ucjts_ui.h"
#include "common/reports/report_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/reports/analysis_chart_ui.h"
#include "common/reports/client_quality.h"
#include "platform/db/table_model.h"
#include "platform/ui/grid_fit.h"

namespace {
using reports_text::s;

// Appends a caption and its edit box to the bar, so the order of the calls is the order on screen.
QLineEdit* box(QWidget* parent, QHBoxLayout* bar, const char* name, const char* caption) {
  bar->addWidget(new QLabel(s(caption), parent));
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  bar->addWidget(e);
  return e;
}
}  // namespace

TfrmCjts::TfrmCjts(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), list_(dm.connection()) {
  setObjectName(QStringLiteral("frmCjts"));
  setWindowTitle(s("迟缴天数分析"));
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  house_ = box(this, bar, "edtCheck", "房号");
  client_ = box(this, bar, "Edit1", "客户名称");
  QPushButton* run = analysis::Button(this, "BitBtn1", "分析数据");
  bar->addWidget(run);
  bar->addStretch();
  root->addLayout(bar);
  model_ = new db::TableModel(&list_,
                              {{s("thismonth"), s("抄表月份")},
                               {s("glc"), s("楼栋号")},
                               {s("fw_code"), s("房号")},
                               {s("lxr"), s("客户名称")},
                               {s("cb_update"), s("收租开始日期")},
                               {s("cldate"), s("财务收费日期")},
                               {s("ts"), s("天数差")}},
                              this);
  grid_ = analysis::ListGrid(this, model_);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  root->addWidget(grid_, 1);
  footer_ = analysis::AddFooter(this, root);
  resize(720, 520);
  connect(run, &QPushButton::clicked, this, &TfrmCjts::BitBtn1Click);
}

void TfrmCjts::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later show events must not repeat the query, or they would reload the list under the user.
  if (shown_) return;
  shown_ = true;
  BitBtn1Click();
}

void TfrmCjts::BitBtn1Click() {
  list_.close();
  list_.open(latedays::LateBillsSql(house_->text(), client_->text()));
  model_->refresh();
  ui::FitColumns(grid_);
  // Differences are added with their sign, so 5 days late and 2 days early (-2) give 3. A null
  // difference converts to 0.
  qlonglong total = 0;
  for (list_.first(); !list_.eof(); list_.next()) total += list_.value(QStringLiteral("ts")).toLongLong();
  // The summing loop leaves the query at its end; this returns it to the first record.
  list_.first();
  footer_->setText(s("记录数：%1    天数差合计：%2").arg(list_.recordCount()).arg(total));
}
