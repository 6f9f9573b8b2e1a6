/*
 * Lets the user find one house and hands it to the rest of the program through the application
 * state. Each search runs its SQL into cdsFw, then listed() refreshes the grid model and selects
 * the first row. A grid row and its record in cdsFw share the same number, so moving the selection
 * moves the cursor, and Pick() hands over the record under the cursor. ShowAll() and QueryShow()
 * read PickRentedOnly from the application state each time, so an opener sets it before the window
 * is shown.
 */
#include "common/houses/usel_fw_ui.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/engine/doorcard.h"
#include "common/engine/listutil.h"
#include "common/houses/house_grid_ui.h"
#include "common/houses/house_records.h"
#include "platform/ui/dialogs.h"

using namespace houses;

TfrmSel_fw::TfrmSel_fw(DataModule& dm, QWidget* parent)
    : QDialog(parent), cdsFw(dm.connection()), dm_(dm), readCard_([] { return ReadDoorCard(); }) {
  setObjectName(QStringLiteral("frmSel_fw"));
  setWindowTitle(QStringLiteral("房屋选择窗体"));
  using Column = db::TableModel::Column;
  // The model only borrows cdsFw. cdsFw is declared before model_ in the class, so it is destroyed
  // after it and the pointer stays valid for the model's whole life.
  model_ = std::make_unique<HouseGridModel>(
      &cdsFw, std::vector<Column>{{QStringLiteral("expand30"), QStringLiteral("管理处")},
                                  {QStringLiteral("expand7"), QStringLiteral("楼栋号")},
                                  {QStringLiteral("code"), QStringLiteral("房号")},
                                  {QStringLiteral("dxze"), QStringLiteral("内部编码")},
                                  {kTenantColumn, QStringLiteral("客户名称")},
                                  {kStartColumn, QStringLiteral("合同开始日期")},
                                  {kPaymentTypeColumn, QStringLiteral("收费类型")},
                                  {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
                                  {kHouseTypeColumn, QStringLiteral("房屋类型")},
                                  {QStringLiteral("yskye"), QStringLiteral("结余")},
                                  {QStringLiteral("expand10"), QStringLiteral("已入住"), true}});
  model_->setColouring(false);
  model_->setHighlightField(QStringLiteral("zjyxq"));
  // The current tenancies and house types are read once, when the picker is made.
  model_->setStays(houses::OpenCurrentStays(*dm.connection()));
  {
    // Maps the id of each flag 13 row to its code, so the model can turn a stored type id into
    // readable text without a query per cell.
    QHash<qlonglong, QString> types;
    db::Query q(dm.connection());
    q.open(QStringLiteral("select id, code from baseinfo where flag=13"));
    for (q.first(); !q.eof(); q.next()) types.insert(q.asInt(QStringLiteral("id")), q.asString(QStringLiteral("code")));
    model_->setHouseTypes(types);
  }

  auto* layout = new QVBoxLayout(this);
  auto* find = new QGroupBox(QStringLiteral("快速定位"), this);
  auto* row = new QHBoxLayout(find);
  auto box = [&](const char* caption, const char* name) {
    row->addWidget(new QLabel(QString::fromUtf8(caption), find));
    auto* e = new QLineEdit(find);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(100);
    row->addWidget(e);
    return e;
  };
  edtCode_ = box("房号", "edtCode");
  edtInner_ = box("内部编码", "edtInner");
  edtClient_ = box("客户名称", "edtClient");
  auto button = [&](const char* caption, const char* name, QWidget* parent, QBoxLayout* into) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in an edit box presses an auto-default button; switching this off keeps
    // Enter in the search boxes from triggering one.
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
  };
  connect(button("查询显示", "btnQuery", find, row), &QPushButton::clicked, this, [this] { QueryShow(); });
  connect(button("全部数据", "btnAll", find, row), &QPushButton::clicked, this, [this] { ShowAll(); });
  QPushButton* card = button("刷卡查询", "btnCard", find, row);
  card->setVisible(isOn(dm_.appSettings().CardMode));
  connect(card, &QPushButton::clicked, this, [this] { CardSearch(); });
  row->addStretch();
  layout->addWidget(find);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
  grid_->setModel(model_.get());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setDefaultSectionSize(86);
  grid_->setColumnHidden(0, true);  // 管理处
  layout->addWidget(grid_, 1);
  connect(grid_, &QTableView::doubleClicked, this, [this] { Pick(); });
  // setModel() gives the view a new selection model, so this connection has to come after it.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            // The current index can become invalid, for instance when the model is reset; the
            // cursor is then left where it is.
            if (i.isValid()) cdsFw.moveTo(i.row());
          });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  connect(button("选择", "btnSelect", this, buttons), &QPushButton::clicked, this, [this] { Pick(); });
  connect(button("返回", "btnReturn", this, buttons), &QPushButton::clicked, this, [this] { reject(); });
  layout->addLayout(buttons);

  // The filter reads houseCodes_ at the moment it is called, so it can be installed here although
  // the codes are loaded only on the first showing.
  lstCodes_ = new SearchDropDown(
      edtCode_, [this](const QString& t) { QString r; return listutil::FilterListByText(houseCodes_, t, r); }, false,
      this);
  lstCodes_->setObjectName(QStringLiteral("lstCodes"));
  resize(960, 560);
}

// Whatever the way of closing, the next picker lists every house again.
TfrmSel_fw::~TfrmSel_fw() { dm_.appState().PickRentedOnly = false; }

void TfrmSel_fw::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt can send further show events, for example after minimising; only the first one loads data,
  // so the user's list and selection survive.
  if (shown_) return;
  shown_ = true;
  if (edtCode_->text().isEmpty()) ShowAll();
  else QueryShow();
  // Emptied on opening, so that closing without a pick, or picking from an empty list, leaves
  // "nothing picked" for the caller.
  dm_.appState().CurHouseId.clear();
  houseCodes_ = listutil::HouseCodeList(*dm_.connection());
}

void TfrmSel_fw::listed() {
  model_->refresh();
  if (!cdsFw.isEmpty()) grid_->selectRow(0);
}

void TfrmSel_fw::ShowAll() {
  GetAllClass().DataType.OpenSQL(AllHousesSql(dm_.appState().PickRentedOnly), cdsFw);
  listed();
}

void TfrmSel_fw::QueryShow() {
  lstCodes_->hide();
  GetAllClass().DataType.OpenSQL(QueryHousesSql(*dm_.connection(), edtCode_->text(), edtInner_->text(),
                                                edtClient_->text(), dm_.appState().PickRentedOnly, true),
                                 cdsFw);
  listed();
}

void TfrmSel_fw::CardSearch() {
  // The reader can be replaced by SetCardReader, even with an empty function, which counts as a
  // failed read. In that case the current list stays as it was.
  const QString number = readCard_ ? readCard_().trimmed() : QString();
  if (number.isEmpty()) {
    ui::info(QStringLiteral("读卡失败！"));
    return;
  }
  // Shows the card number in the inner code box, so a later query starts from the same house.
  edtInner_->setText(number);
  GetAllClass().DataType.OpenSQL(CardHouseSql(number), cdsFw);
  listed();
}

// Runs the normal query with the typed text, then walks all listed records, so the cursor moves
// even when the result is false. If rows 2 and 5 both match, match becomes 2 and row 5 ends the
// search with false. On success the cursor is put back on the match, because Pick() hands over the
// current record.
bool TfrmSel_fw::PickTyped(const QString& typed) {
  const QString text = typed.trimmed();
  edtCode_->setText(text);
  QueryShow();
  int match = -1;
  for (int row = 0; row < cdsFw.recordCount(); ++row) {
    cdsFw.moveTo(row);
    const QString code = cdsFw.asString(QStringLiteral("code"));
    // The full code and its room part count equally, both ignoring case; rows that merely contain
    // the text are passed over here.
    if (code.compare(text, Qt::CaseInsensitive) != 0 && RoomPart(code).compare(text, Qt::CaseInsensitive) != 0) continue;
    if (match >= 0) return false;  // the same room number in two buildings
    match = row;
  }
  // A partial text is enough when it leaves a single house: one listed row that equals neither
  // form is still taken as row 0.
  if (match < 0 && cdsFw.recordCount() == 1) match = 0;
  if (match < 0) return false;
  cdsFw.moveTo(match);
  Pick();
  return true;
}

void TfrmSel_fw::Pick() {
  // Without a current record nothing is handed over, yet the dialog still closes as accepted;
  // callers tell the cases apart by CurHouseId, not by the dialog result.
  if (cdsFw.isOpen() && !cdsFw.isEmpty() && cdsFw.recNo() >= 0) houses::HandOverHouse(dm_.appState(), cdsFw);
  accept();
}
