/*
 * Collects client rows from one or more workbooks and saves them together. The rows live in rows_:
 * ImportFile appends to it, showRows rebuilds the table from it, and SaveClick passes it to
 * SaveImportedClients and empties it once that call has returned. The table is display only and
 * nothing is read back from it, so a change to rows_ has to be followed by showRows.
 */
#include "common/clients/uclient_dr_ui.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

TfrmClient_dr::TfrmClient_dr(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmClient_dr"));
  setWindowTitle(QStringLiteral("客户资料批量导入"));
  grid_ = new QTableWidget(0, 3, this);
  grid_->setObjectName(QStringLiteral("DBGridEh1"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("联系电话"), QStringLiteral("身份证号")});
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblCount"));
  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("Memo1"));
  result_->setReadOnly(true);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  // The code here sets the bar only to 0 or to its maximum, so it shows empty or full and no steps
  // between.
  progress_->setRange(0, clients::kLastImportRow);
  progress_->setValue(0);
  auto* import = new QPushButton(QStringLiteral("导入客户资料"), this);
  import->setObjectName(QStringLiteral("BitBtn1"));
  auto* save = new QPushButton(QStringLiteral("审核并保存"), this);
  save->setObjectName(QStringLiteral("BitBtn2"));
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("BitBtn3"));
  connect(import, &QPushButton::clicked, this, &TfrmClient_dr::ImportClick);
  connect(save, &QPushButton::clicked, this, &TfrmClient_dr::SaveClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(import);
  buttons->addWidget(save);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(grid_, 3);
  layout->addWidget(footer_);
  layout->addWidget(new QLabel(QStringLiteral("处理结果"), this));
  layout->addWidget(result_, 1);
  layout->addWidget(progress_);
  resize(640, 520);
  // Called with no rows yet, so that the footer starts with a count of 0.
  showRows();
}

void TfrmClient_dr::showRows() {
  // The row count is set first because setItem needs an existing row. The table owns the items and
  // deletes those that are replaced or cut off.
  grid_->setRowCount(int(rows_.size()));
  for (int r = 0; r < rows_.size(); ++r) {
    const auto& row = rows_.at(r);
    const QString cells[] = {row.name, row.phone, row.idNumber};
    for (int c = 0; c < 3; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  footer_->setText(QStringLiteral("共 %1 条").arg(rows_.size()));
}

bool TfrmClient_dr::ImportFile(const QString& path) {
  // The sheet is read into a local list, so a workbook that fails leaves the rows collected
  // earlier as they were.
  QList<clients::ImportRow> read;
  QString error;
  progress_->setValue(0);
  int beyond = 0;
  if (!clients::ReadClientSheet(path, &read, &error, &beyond)) {
    ui::info(QStringLiteral("请选择EXCEL数据表格！\n") + error);
    return false;
  }
  // Rows are appended without comparing them to those already there; importing the same workbook
  // twice lists its clients twice.
  rows_ += read;
  showRows();
  progress_->setValue(progress_->maximum());
  QString done = QStringLiteral("数据导入完毕！");
  // Rows past the limit do not make the import fail. With beyond = 12 the rows up to
  // kLastImportRow are kept and the message adds that 12 were left out.
  if (beyond > 0)
    done += QStringLiteral("第%1行以后的%2条数据没有导入，请把它们放到另一个表格中再导入。")
                .arg(clients::kLastImportRow)
                .arg(beyond);
  ui::info(done);
  return true;
}

void TfrmClient_dr::ImportClick() {
  const QString path = ui::openFile(QStringLiteral("选择客户资料表格"), QString(),
                                    QStringLiteral("Excel 表格 (*.xlsx *.xls)"));
  if (!path.isEmpty()) ImportFile(path);
}

void TfrmClient_dr::SaveClick() {
  // The right is asked for only here, so a user without it can still load and view a workbook.
  if (!dm_.appState().RightDataOperation) {
    ui::info(clients::kNoDataRight);
    return;
  }
  if (rows_.isEmpty()) return;
  result_->clear();
  progress_->setValue(0);
  try {
    const auto result = clients::SaveImportedClients(dm_, rows_);
    for (const QString& line : result.refused) result_->appendPlainText(line);
    // Reached only when the save did not throw; after a db::Error the rows stay in the table for
    // another try. Refused rows leave the table too and remain only as lines in the result box.
    rows_.clear();
    showRows();
    progress_->setValue(progress_->maximum());
    ui::info(QStringLiteral("处理完毕！共导入 %1 个客户。").arg(result.ids.size()));
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("客户资料保存失败，数据未作任何修改：") + e.message());
  }
}
