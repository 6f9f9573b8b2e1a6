/*
 * Runs the data checks one after another on a button press and shows the records they find in four
 * tables. The checks return only ids; fill then reads the columns to show for each id. The ids of
 * stale bills stay in billIds_ in the order of the table's rows, which is how the delete finds the
 * bill behind the selected row. That list and that table must therefore change together.
 */
#include "lodgedesk/billing/ucwfx_ui.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "lodgedesk/billing/data_checks.h"
#include "lodgedesk/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

// The grid is created without a parent; the tab widget or page layout it is added to takes
// ownership.
QTableWidget* makeGrid(const char* name, const QStringList& captions) {
  auto* grid = new QTableWidget(0, int(captions.size()));
  grid->setObjectName(QLatin1String(name));
  grid->setHorizontalHeaderLabels(captions);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return grid;
}

}  // namespace

TfrmCwfx::TfrmCwfx(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmCwfx"));
  setWindowTitle(QStringLiteral("系统错误智能识别窗口"));
  rents_ = makeGrid("grid1", {QStringLiteral("房号"), QStringLiteral("结余"), QStringLiteral("现在租金有效期"),
                              QStringLiteral("正常租金有效期")});
  buildings_ = makeGrid("grid2", {QStringLiteral("楼栋号"), QStringLiteral("房号")});
  types_ = makeGrid("grid3", {QStringLiteral("房号"), QStringLiteral("主要客户"), QStringLiteral("每月租金"),
                              QStringLiteral("收费类型")});
  bills_ = makeGrid("grid4", {QStringLiteral("房号"), QStringLiteral("客户名称"), QStringLiteral("抄表月份"),
                              QStringLiteral("房屋租金"), QStringLiteral("应收金额")});
  auto* tabs = new QTabWidget(this);
  tabs->addTab(rents_, QStringLiteral("租金有效期"));
  tabs->addTab(buildings_, QStringLiteral("房屋没楼栋号"));
  tabs->addTab(types_, QStringLiteral("收费类型"));
  auto* billPage = new QWidget;
  auto* billLayout = new QVBoxLayout(billPage);
  billLayout->addWidget(bills_);
  auto* remove = new QPushButton(QStringLiteral("删除"), billPage);
  remove->setObjectName(QStringLiteral("btnDelete"));
  billLayout->addWidget(remove, 0, Qt::AlignRight);
  tabs->addTab(billPage, QStringLiteral("无效抄表结算"));
  auto* scan = new QPushButton(QStringLiteral("开始全面扫描"), this);
  scan->setObjectName(QStringLiteral("btnScan"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("lblSummary"));
  summary_->setWordWrap(true);
  connect(scan, &QPushButton::clicked, this, &TfrmCwfx::ScanClick);
  connect(remove, &QPushButton::clicked, this, &TfrmCwfx::DeleteBillClick);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scan, 0, Qt::AlignLeft);
  layout->addWidget(summary_);
  layout->addWidget(tabs, 1);
  resize(760, 520);
}

// Row r shows the record ids[r], read with one query per id. For buildings_ and id 12 the
// statement is "select expand7,code from baseinfo where id=12". An empty id list sets the row
// count to 0 and so clears the previous scan. Table and column names enter the SQL unquoted, so
// pass only fixed names.
void TfrmCwfx::fill(QTableWidget* grid, const QString& table, const QStringList& columns, const QList<qlonglong>& ids) {
  grid->setRowCount(int(ids.size()));
  db::Query row(dm_.connection());
  for (int r = 0; r < ids.size(); ++r) {
    row.open(QStringLiteral("select %1 from %2 where id=%3").arg(columns.join(QLatin1Char(',')), table).arg(ids[r]));
    for (int c = 0; c < columns.size(); ++c) grid->setItem(r, c, new QTableWidgetItem(row.asString(columns[c])));
  }
}

void TfrmCwfx::ScanClick() {
  db::Connection& c = *dm_.connection();
  try {
    // Must come first: the rent date and building checks look at let houses, so they need the
    // occupied flags already put right.
    const auto counts = datachecks::RepairHousesAndSettlementDays(c);
    summary_->setText(QStringLiteral("已修正：%1 间房屋改为空房，%2 间房屋改为已租，%3 条入住记录的结算时间。")
                          .arg(counts.madeVacant)
                          .arg(counts.madeLet)
                          .arg(counts.settleDays));
    // The check is an argument, so it has finished before fill starts reading. That matters
    // because it writes the www_date values shown in the last column.
    fill(rents_, QStringLiteral("baseinfo"), {QStringLiteral("code"), QStringLiteral("yskye"), QStringLiteral("zjyxq"),
                                              QStringLiteral("www_date")},
         datachecks::MarkWrongRentDates(c));
    fill(buildings_, QStringLiteral("baseinfo"), {QStringLiteral("expand7"), QStringLiteral("code")},
         datachecks::HousesWithoutBuilding(c));
    fill(types_, QStringLiteral("client_into"), {QStringLiteral("fw_code"), QStringLiteral("zkhname"),
                                                 QStringLiteral("fwzj"), QStringLiteral("jzlx")},
         datachecks::MarkUnknownPaymentTypes(c));
    // When an earlier step throws, the ids and the bill table both keep the previous scan's
    // content and still match.
    billIds_ = datachecks::StaleBills(c);
    fill(bills_, QStringLiteral("cb"), {QStringLiteral("fw_code"), QStringLiteral("lxr"), QStringLiteral("thismonth"),
                                        QStringLiteral("fwzj"), QStringLiteral("ysje")},
         billIds_);
    ui::info(QStringLiteral("扫描完毕！"));
  } catch (const db::Error& e) {
    // Each check that writes has its own transaction, so the message speaks of the failed step
    // only. If marking the payment types fails, the house repairs and rent date marks made before
    // it remain.
    ui::info(QStringLiteral("扫描失败，本步未作任何修改：") + e.message());
  }
}

void TfrmCwfx::DeleteBillClick() {
  // currentRow is -1 when nothing is selected, and the index is held against billIds_ because that
  // is the list read below.
  const int r = bills_->currentRow();
  if (billIds_.isEmpty() || r < 0 || r >= billIds_.size()) {
    ui::info(QStringLiteral("没有数据可以删除！"));
    return;
  }
  if (!ui::ask(QStringLiteral("是否要删除?"))) return;
  try {
    // A non-empty text is the reason for a refusal; the bill still exists then, so its row stays
    // listed.
    const QString refused = datachecks::DeleteStaleBill(*dm_.connection(), dm_.appState(), billIds_[r]);
    if (!refused.isEmpty()) {
      ui::info(refused);
      return;
    }
    // Both removals use the same index to keep rows and ids in step: with ids 4, 7, 9, deleting
    // row 1 leaves 4, 9, and row 1 now stands for bill 9.
    billIds_.removeAt(r);
    bills_->removeRow(r);
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("删除失败，数据未作任何修改：") + e.message());
  }
}
