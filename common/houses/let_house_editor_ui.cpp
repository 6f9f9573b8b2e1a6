/*
 * Runs a window in which one dataset cursor, houses, feeds both the grid and the edit panel. Every
 * query goes through reopen, which refreshes the model, the footer count and the panel; choosing a
 * grid row moves the cursor and then calls pull. While a record is edited the list and the search
 * are locked, so the cursor stays on it. A subclass has to call finish once its panel widgets
 * exist, because finish ends with the first query and so with pull.
 */
#include "common/houses/let_house_editor_ui.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/engine/dm_api.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// Auto-default is off because in a QDialog Enter in a line edit would otherwise click one of these
// buttons.
QPushButton* addButton(QWidget* parent, QBoxLayout* to, const char* caption, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  to->addWidget(b);
  return b;
}

// Blank text becomes '%%', which matches any text, so an unused box does not narrow the list; "
// 101 " becomes '%101%'.
QString like(const QString& text) { return db::quote(QLatin1Char('%') + text.trimmed() + QLatin1Char('%')); }

}  // namespace

LetHouseEditor::LetHouseEditor(DataModule& dm, const QString& footerCaption, QWidget* parent)
    : QDialog(parent), houses(dm.connection()), dm_(dm), footerCaption_(footerCaption) {
  layout_ = new QVBoxLayout(this);
  search_ = new QWidget(this);
  auto* bar = new QHBoxLayout(search_);
  bar->setContentsMargins(0, 0, 0, 0);
  auto box = [&](const QString& caption, const char* name) {
    bar->addWidget(new QLabel(caption, search_));
    auto* e = new QLineEdit(search_);
    e->setObjectName(QLatin1String(name));
    bar->addWidget(e);
    return e;
  };
  edtCode_ = box(QStringLiteral("房号"), "edtCode");
  edtInner_ = box(QStringLiteral("内部编码"), "edtInner");
  connect(addButton(search_, bar, "查询显示", "btnQuery"), &QPushButton::clicked, this, &LetHouseEditor::QueryShow);
  connect(addButton(search_, bar, "全部数据", "btnAll"), &QPushButton::clicked, this, &LetHouseEditor::ShowAll);
  bar->addStretch();
  layout_->addWidget(search_);
}

// Defaulted here because the header only forward declares db::TableModel, and unique_ptr needs the
// complete type to delete it.
LetHouseEditor::~LetHouseEditor() = default;

void LetHouseEditor::finish(std::unique_ptr<db::TableModel> model, const char* gridName, QGroupBox* panel,
                            QWidget* note) {
  model_ = std::move(model);
  grid_ = new QTableView(this);
  grid_->setObjectName(QLatin1String(gridName));
  grid_->setModel(model_.get());
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  layout_->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblFooter"));
  layout_->addWidget(footer_);
  // setModel creates the selection model, so this connection has to come after it. The grid row is
  // used as the record position, so the model must list the records in dataset order.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (i.isValid() && houses.state() == db::Query::State::Browse) {
      houses.moveTo(i.row());
      pull();
    }
  });
  panel_ = panel;
  panel_->setEnabled(false);
  layout_->addWidget(panel_);
  if (note) layout_->addWidget(note);
  auto* buttons = new QHBoxLayout;
  edit_ = addButton(this, buttons, "编辑", "btnEdit");
  save_ = addButton(this, buttons, "保存", "btnSave");
  cancel_ = addButton(this, buttons, "取消", "btnCancel");
  save_->setEnabled(false);
  cancel_->setEnabled(false);
  connect(edit_, &QPushButton::clicked, this, &LetHouseEditor::EditClick);
  connect(save_, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(cancel_, &QPushButton::clicked, this, &LetHouseEditor::CancelClick);
  buttons->addStretch();
  connect(addButton(this, buttons, "退出", "btnQuit"), &QPushButton::clicked, this, &QDialog::reject);
  layout_->addLayout(buttons);
  QueryShow();
}

void LetHouseEditor::reopen(const QString& sql) {
  try {
    houses.open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  footer_->setText(footerCaption_ + QString::number(houses.isOpen() ? houses.recordCount() : 0));
  if (houses.isOpen() && !houses.isEmpty()) grid_->selectRow(0);
  // Needed besides selectRow: with no rows nothing gets selected, and the panel would go on
  // showing the previous house.
  pull();
}

void LetHouseEditor::QueryShow() {
  // A null column is read as '', which still matches '%%'; a bare like would drop such houses even
  // with empty boxes.
  reopen(QStringLiteral("select * from baseinfo where flag=4 and expand10=true and iif(isnull(code),'',code) like ") +
         like(edtCode_->text()) + QStringLiteral(" and iif(isnull(dxze),'',dxze) like ") + like(edtInner_->text()) +
         QStringLiteral(" order by bm_id"));
}

void LetHouseEditor::ShowAll() {
  reopen(QStringLiteral("select * from baseinfo where flag=4 and expand10=true order by bm_id"));
}

void LetHouseEditor::refreshList() { model_->refresh(); }

void LetHouseEditor::toggleEditMode() {
  // Each widget is inverted on its own, starting from the states finish sets, so calls must come
  // in pairs: a stray one would unlock the panel while browsing.
  for (QWidget* w : std::initializer_list<QWidget*>{edit_, save_, cancel_, grid_, panel_, search_})
    w->setEnabled(!w->isEnabled());
}

void LetHouseEditor::EditClick() {
  if (!houses.isOpen() || houses.isEmpty()) return ui::info(QStringLiteral("没有需要编辑的房屋信息！"));
  houses.edit();
  toggleEditMode();
}

void LetHouseEditor::CancelClick() {
  // The edit is dropped before pull, so the panel is refilled from the record and the typed values
  // disappear.
  houses.cancel();
  pull();
  toggleEditMode();
}
