/*
 * Lets the user change the display order number of house rows in a modal grid. OrderModel sits
 * over the dialog's houses query, and SaveClick posts the row that query has in edit. The
 * OpenHouseOrder method runs the query again, then refreshes the model and the row count, so the
 * constructor calls it last, once the model and the footer exist. The data right is read at
 * construction to open or lock the order column, and again in both button handlers before anything
 * is written.
 */
#include "common/houses/ufwsx_ui.h"

#include <QBoxLayout>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "common/engine/dm_api.h"
#include "common/houses/house_upkeep.h"
#include "common/shell/uhelp.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// The order column is shown in green; the grid changes only that column.
class OrderModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  bool writable = false;
  QVariant data(const QModelIndex& index, int role) const override {
    // Column 4 is bm_id by its place in the constructor's column list; reordering that list means
    // changing the number here and in flags().
    if (role == Qt::BackgroundRole && index.column() == 4) return QColor(0xC0, 0xDC, 0xC0);
    return db::TableModel::data(index, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The editable flag is first taken from every cell and then given back to column 4 alone, so
    // setEditable(true) on the base model cannot open the other columns.
    Qt::ItemFlags f = db::TableModel::flags(index) & ~Qt::ItemIsEditable;
    if (writable && index.column() == 4) f |= Qt::ItemIsEditable;
    return f;
  }
};

const QString kRefusal = QStringLiteral("你没数据操作权力，不能操作数据！");

}  // namespace

// houses is declared before dm_ and so initialised first; it takes its connection from the
// parameter because dm_ is not bound yet.
TfrmFwsx::TfrmFwsx(DataModule& dm, QWidget* parent) : QDialog(parent), houses(dm.connection()), dm_(dm) {
  setObjectName(QStringLiteral("frmFwsx"));
  setWindowTitle(QStringLiteral("房屋信息显示的顺序调整窗体"));
  auto* layout = new QVBoxLayout(this);
  auto* model = new OrderModel(&houses, {{QStringLiteral("expand30"), QStringLiteral("管理处")},
                                         {QStringLiteral("expand7"), QStringLiteral("楼栋号")},
                                         {QStringLiteral("code"), QStringLiteral("房号")},
                                         {QStringLiteral("dxze"), QStringLiteral("内部编码")},
                                         {QStringLiteral("bm_id"), QStringLiteral("顺序序号")}});
  // Without the data right the order is shown, not changed.
  model->writable = dm_.appState().RightDataOperation;
  model->setEditable(model->writable);
  model_.reset(model);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("tvOrder"));
  // The view does not take ownership of the model; model_ keeps it.
  grid_->setModel(model_.get());
  // Hiding a column does not renumber the rest, so bm_id stays column 4.
  grid_->setColumnHidden(0, true);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setDefaultSectionSize(110);
  grid_->setEditTriggers(model->writable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  layout->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblFooter"));
  layout->addWidget(footer_);
  auto* note = new QLabel(
      QStringLiteral("房屋信息功能的房屋顺序将按照顺序序号进行前后显示，直接改变顺序序号，序号输入整数，从0开始输入，0为最上面第一个。"), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  connect(add("保存新序号", "btnSave"), &QPushButton::clicked, this, &TfrmFwsx::SaveClick);
  connect(add("清除全部顺序序号", "btnClear"), &QPushButton::clicked, this, &TfrmFwsx::ClearClick);
  connect(add("帮助", "btnHelp"), &QPushButton::clicked, this, [] { ShowHelp(9); });
  buttons->addStretch();
  connect(add("退出", "btnQuit"), &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
  resize(620, 600);
  OpenHouseOrder();
}

// Defaulted here because the header only forward-declares db::TableModel, and unique_ptr needs the
// full type to delete it.
TfrmFwsx::~TfrmFwsx() = default;

void TfrmFwsx::OpenHouseOrder() {
  houses.open(houses::HouseOrderSql());
  model_->refresh();
  footer_->setText(QStringLiteral("房间数：%1").arg(houses.recordCount()));
}

void TfrmFwsx::SaveClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(kRefusal);
  try {
    // Posting is valid only for a row in edit, so any other state skips it. A failed post shows
    // the database's message and returns before the success message.
    if (houses.state() == db::Query::State::Edit) houses.post();
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  ui::info(QStringLiteral("新序号保存成功！"));
}

void TfrmFwsx::ClearClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(kRefusal);
  if (!ui::ask(QStringLiteral("确定要清除所有的顺序序号吗？"))) return;
  // This writes through the connection, not through houses, so the grid holds the old numbers
  // until OpenHouseOrder reads them again.
  houses::ClearDisplayOrder(*dm_.connection());
  ui::info(QStringLiteral("序号清除成功！"));
  OpenHouseOrder();
}

void OpenHouseOrder(DataModule& dm, QWidget* parent) {
  TfrmFwsx w(dm, parent);
  ui::showModal(&w);
}
