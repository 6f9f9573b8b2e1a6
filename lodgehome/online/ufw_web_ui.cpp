/*
 * Runs the dialog in which houses are ticked, edited and published to the web, with a second page
 * for the publishing history. Two queries on the data module's connection carry it, cdsFw_ for the
 * houses and history_ for past publications; the current row of each grid moves the cursor of its
 * query, and showRow() and showHistoryBody() fill the fields from there. Edit() only prefills the
 * form and Save() writes it to the record under the cursor, so the cursor must stay put between
 * the two. Ticks live in the xztg column of baseinfo, not in the window.
 */
#include "lodgehome/online/ufw_web_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "common/houses/house_grid_ui.h"
#include "lodgehome/online/online_service.h"
#include "lodgehome/online/web_promotion.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// The leading "@" marks a column that is no field of the house query; HouseModel::data answers it
// from the tenant map instead of the record.
const QString kWebPhoneColumn = QStringLiteral("@lxdh");

using Column = db::TableModel::Column;

// The order here is the order on screen. dxze and expand10 are listed although build() hides them,
// and build() finds them by field name, so columns can be moved without touching it. A field
// removed here must lose its columnOf() call there too.
std::vector<Column> houseColumns() {
  return {{QStringLiteral("xztg"), QStringLiteral("选择"), true},
          {QStringLiteral("expand30"), QStringLiteral("管理处")},
          {QStringLiteral("expand7"), QStringLiteral("楼栋号")},
          {QStringLiteral("code"), QStringLiteral("房号")},
          {QStringLiteral("dxze"), QStringLiteral("内部编码")},
          {QStringLiteral("fwlx"), QStringLiteral("房屋类型")},
          {QStringLiteral("www_date"), QStringLiteral("推广时间")},
          {QStringLiteral("tp"), QStringLiteral("特殊标志")},
          {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
          {QStringLiteral("yskye"), QStringLiteral("结余")},
          {houses::kTenantColumn, QStringLiteral("客户")},
          {kWebPhoneColumn, QStringLiteral("联系电话")},
          {QStringLiteral("expand5"), QStringLiteral("房屋租金")},
          {QStringLiteral("expand1"), QStringLiteral("面积")},
          {QStringLiteral("expand10"), QStringLiteral("已入住"), true},
          {QStringLiteral("expand20"), QStringLiteral("详细说明")}};
}

// The body text is no column: it is shown in the box below the grid, read from the same record. lc
// and qymc1 are listed but hidden by build().
std::vector<Column> historyColumns() {
  return {{QStringLiteral("id"), QStringLiteral("序号")},       {QStringLiteral("title"), QStringLiteral("房源标题")},
          {QStringLiteral("list"), QStringLiteral("房型")},     {QStringLiteral("qy"), QStringLiteral("区域")},
          {QStringLiteral("lc"), QStringLiteral("楼层")},       {QStringLiteral("fwlx"), QStringLiteral("房屋类型")},
          {QStringLiteral("snss"), QStringLiteral("室内设施")}, {QStringLiteral("zxqk"), QStringLiteral("装修情况")},
          {QStringLiteral("fwly"), QStringLiteral("房屋来源")}, {QStringLiteral("dh"), QStringLiteral("联系电话")},
          {QStringLiteral("expand1"), QStringLiteral("建筑面积")}, {QStringLiteral("lxr"), QStringLiteral("联系人")},
          {QStringLiteral("expand5"), QStringLiteral("房屋租金")}, {QStringLiteral("qymc1"), QStringLiteral("企业名称")},
          {QStringLiteral("fbrq"), QStringLiteral("推广时间")}};
}

// Gives the position of a field in the list, or -1 when it is not there; the callers pass only
// fields that the two lists above contain.
int columnOf(const std::vector<Column>& columns, const QString& field) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return int(i);
  return -1;
}

// Adding items to an empty box makes Qt select the first one, so the index is set back to -1 at
// the end. Without that, an untouched box would read as if its first entry had been chosen.
void fillCombo(QComboBox* box, const QStringList& items, bool editable) {
  box->clear();
  box->addItems(items);
  box->setEditable(editable);
  box->setCurrentIndex(-1);
}

// An editable box takes any text as it is. A fixed list can only show its own entries: for a text
// it lacks, findText() gives -1, the box goes blank and comboText() then returns an empty text.
void setComboText(QComboBox* box, const QString& text) {
  const int at = box->findText(text);
  if (box->isEditable()) box->setEditText(text);
  else box->setCurrentIndex(at);
}

}  // namespace

// The house rows with the current tenant looked up and the listing colours.
class TfrmFw_web::HouseModel : public db::TableModel {
 public:
  // columns_ is a second copy of the list given to the base class, in the same order, so that
  // index.column() picks the right field name in data().
  HouseModel(db::Query* q, QObject* parent) : db::TableModel(q, houseColumns(), parent), columns_(houseColumns()) {}

  // Keyed by house id, with the tenant's name first and the phone second. Nothing is signalled to
  // the view here, so the caller has to refresh the model afterwards, as openHouses() does.
  void setTenants(QHash<qlonglong, QPair<QString, QString>> tenants) { tenants_ = std::move(tenants); }

  QVariant data(const QModelIndex& index, int role) const override {
    db::Query* q = query();
    // An index outside the open result goes to the base class, so that the code below can read the
    // record without further checks.
    if (!index.isValid() || !q || !q->isOpen() || index.row() >= q->recordCount())
      return db::TableModel::data(index, role);
    const QString& field = columns_[size_t(index.column())].field;
    // Only the displayed text comes from the map, matched by the row's id; other roles go on to
    // the colours or the base class. A house without a current stay shows an empty cell.
    if (field.startsWith(QLatin1Char('@')) && role == Qt::DisplayRole) {
      const auto it = tenants_.constFind(q->valueAt(index.row(), q->fieldIndex(QStringLiteral("id"))).toLongLong());
      if (it == tenants_.constEnd()) return QVariant();
      return field == houses::kTenantColumn ? it->first : it->second;
    }
    // Cuts the time off the stored value: 2024-03-05 14:20 shows as 2024-03-05, and a missing date
    // as an empty cell.
    if (field == QLatin1String("www_date") && role == Qt::DisplayRole) {
      const QDate day = q->valueAt(index.row(), q->fieldIndex(field)).toDate();
      return day.isValid() ? day.toString(Qt::ISODate) : QString();
    }
    // The text colour is the same for all rows. The background is worked out at each request from
    // expand10, zjyxq, yskye and today's date, so it follows a changed record or a new day without
    // any stored colour.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
      if (role == Qt::ForegroundRole) return QColor(QRgb(kListingRowText));
      const int row = index.row();
      const ListingRowStyle style = ListingRowStyleOf(
          q->valueAt(row, q->fieldIndex(QStringLiteral("expand10"))).toBool(),
          q->valueAt(row, q->fieldIndex(QStringLiteral("zjyxq"))).toDate(),
          q->valueAt(row, q->fieldIndex(QStringLiteral("yskye"))).toDouble(), Clock::today());
      return QColor(QRgb(ListingRowBackground(style)));
    }
    return db::TableModel::data(index, role);
  }

 private:
  std::vector<Column> columns_;
  QHash<qlonglong, QPair<QString, QString>> tenants_;
};

// The order matters: build() makes the widgets that the later steps fill and switch. Ticks are
// stored in the table, so those left from an earlier window would otherwise still count for
// publishing; if clearing them fails, the message is shown and the window opens all the same. The
// district list depends on the city fetched at login. The houses and the history are not read here
// but at the first showEvent().
TfrmFw_web::TfrmFw_web(DataModule& dm, OnlineService& service, QWidget* parent)
    : QDialog(parent), dm_(dm), service_(service), cdsFw_(dm.connection()), history_(dm.connection()) {
  setObjectName(QStringLiteral("frmFw_web"));
  setWindowTitle(QStringLiteral("闲置房源网络推广"));
  build();
  // Every tick is cleared when the window is made.
  try {
    dm_.connection()->execute(QStringLiteral("update baseinfo set xztg=false where flag=4"));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  fillCombo(qy_, DistrictsOfCity(service_.state().ServiceCity), false);
  setEditing(false);
}

TfrmFw_web::~TfrmFw_web() = default;

// Makes both pages first and connects the signals last. The grids must have their models by then,
// because setModel() gives a view a new selection model and a connection to the former one would
// hear nothing.
void TfrmFw_web::build() {
  resize(1180, 720);
  auto* outer = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  outer->addWidget(pages_);

  // Page "发布房源".
  auto* publishPage = new QWidget;
  auto* pageLayout = new QHBoxLayout(publishPage);
  auto* left = new QVBoxLayout;
  quick_ = new QGroupBox(publishPage);
  quick_->setObjectName(QStringLiteral("grpQuick"));
  auto* quickLayout = new QHBoxLayout(quick_);
  auto button = [](QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Buttons in a dialog are auto-default in Qt, so Enter in a text field would press one of
    // them; this turns that off.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* btnAll = button(quick_, "btnAll", QStringLiteral("全部数据"));
  QPushButton* btnVacant = button(quick_, "btnVacant", QStringLiteral("闲置房"));
  quickLayout->addWidget(btnAll);
  quickLayout->addWidget(btnVacant);
  quickLayout->addStretch();
  left->addWidget(quick_);
  grid_ = new QTableView(publishPage);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  model_ = new HouseModel(&cdsFw_, grid_);
  model_->setEditable(true);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model accepts changes, but the view opens no cell editor by itself; the listing texts are
  // edited in the form on the right.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setColumnHidden(columnOf(houseColumns(), QStringLiteral("dxze")), true);
  grid_->setColumnHidden(columnOf(houseColumns(), QStringLiteral("expand10")), true);
  left->addWidget(grid_, 1);
  count_ = new QLabel(publishPage);
  count_->setObjectName(QStringLiteral("lblCount"));
  left->addWidget(count_);
  pageLayout->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  editGroup_ = new QGroupBox(QStringLiteral("网络房源编辑"), publishPage);
  editGroup_->setObjectName(QStringLiteral("grpEdit"));
  auto* form = new QGridLayout(editGroup_);
  auto line = [this](const char* name) {
    auto* e = new QLineEdit(editGroup_);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  auto combo = [this](const char* name) {
    auto* c = new QComboBox(editGroup_);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  title_ = line("edtTitle");
  list_ = combo("cmbList");
  qy_ = combo("cmbQy");
  lc_ = line("edtLc");
  fwlx_ = combo("cmbFwlx");
  snss_ = line("edtSnss");
  zxqk_ = combo("cmbZxqk");
  fwly_ = combo("cmbFwly");
  lxr_ = line("edtLxr");
  dh_ = line("edtDh");
  rent_ = line("edtRent");
  area_ = line("edtArea");
  zjfw_ = combo("cmbZjfw");
  qymc1_ = line("edtQymc1");
  photo1_ = line("edtPhoto1");
  body_ = new QPlainTextEdit(editGroup_);
  body_->setObjectName(QStringLiteral("memBody"));
  fillCombo(list_, ListingHouseForms(), false);
  fillCombo(fwlx_, ListingHouseKinds(), true);
  fillCombo(zxqk_, ListingDecorations(), false);
  fillCombo(fwly_, ListingSources(), false);
  fillCombo(zjfw_, {QStringLiteral("500以下"), QStringLiteral("500-1000"), QStringLiteral("1000-2000"),
                    QStringLiteral("2000-3000"), QStringLiteral("3000-5000"), QStringLiteral("5000-8000"),
                    QStringLiteral("8000-10000"), QStringLiteral("1万以上")},
            false);
  // These fields are filled by Edit() from the account's service settings, and the source with a
  // fixed text, so the user can see but not change them.
  for (QLineEdit* readOnly : {lxr_, dh_, qymc1_, photo1_}) readOnly->setReadOnly(true);
  fwly_->setEnabled(false);
  const QList<std::pair<QString, QWidget*>> rows = {
      {QStringLiteral("房源标题："), title_},       {QStringLiteral("房型："), list_},
      {QStringLiteral("所在区域："), qy_},          {QStringLiteral("楼 层："), lc_},
      {QStringLiteral("房屋类型："), fwlx_},        {QStringLiteral("室内设施："), snss_},
      {QStringLiteral("装修情况："), zxqk_},        {QStringLiteral("房屋来源："), fwly_},
      {QStringLiteral("联系人："), lxr_},           {QStringLiteral("咨询电话："), dh_},
      {QStringLiteral("房屋租金："), rent_},        {QStringLiteral("面 积："), area_},
      {QStringLiteral("租金范围："), zjfw_},        {QStringLiteral("企业名称："), qymc1_},
      {QStringLiteral("图片默认路径："), photo1_},
  };
  for (int i = 0; i < rows.size(); ++i) {
    // Two label and field pairs share a grid row, labels in columns 0 and 2, fields in 1 and 3.
    // For i = 3, r is 1 and c is 2: the label stands in column 2 and its field in column 3.
    const int r = i / 2, c = (i % 2) * 2;
    form->addWidget(new QLabel(rows[i].first, editGroup_), r, c);
    QWidget* field = rows[i].second;
    if (field == rent_ || field == area_) {
      auto* box = new QHBoxLayout;
      box->addWidget(field);
      box->addWidget(new QLabel(field == rent_ ? QStringLiteral("(元/月)") : QStringLiteral("(平米)"), editGroup_));
      form->addLayout(box, r, c + 1);
    } else {
      form->addWidget(field, r, c + 1);
    }
  }
  // The first row below the pairs, rounded up for an odd count: 15 pairs fill rows 0 to 7, and (15
  // + 1) / 2 gives 8. The text box spans the three columns beside its label.
  const int bodyRow = int(rows.size() + 1) / 2;
  form->addWidget(new QLabel(QStringLiteral("房源推广详细说明："), editGroup_), bodyRow, 0);
  form->addWidget(body_, bodyRow, 1, 1, 3);
  right->addWidget(editGroup_);

  deviceGroup_ = new QGroupBox(QStringLiteral("设备信息"), publishPage);
  deviceGroup_->setObjectName(QStringLiteral("grpDevices"));
  auto* devices = new QGridLayout(deviceGroup_);
  // Five devices to a row, each a box with its count beside it. For i = 7 the row is 1 and the
  // columns are 4 and 5, while the object name counts from 1: chkDevice8.
  for (int i = 0; i < 20; ++i) {
    devices_[size_t(i)] = new QCheckBox(deviceGroup_);
    devices_[size_t(i)]->setObjectName(QStringLiteral("chkDevice%1").arg(i + 1));
    deviceCounts_[size_t(i)] = new QLabel(deviceGroup_);
    devices->addWidget(devices_[size_t(i)], i / 5, (i % 5) * 2);
    devices->addWidget(deviceCounts_[size_t(i)], i / 5, (i % 5) * 2 + 1);
  }
  // The devices are for display only: setEditing() does not touch this group, so it stays disabled
  // during an edit as well.
  deviceGroup_->setEnabled(false);
  right->addWidget(deviceGroup_);

  auto* buttons = new QHBoxLayout;
  btnEdit_ = button(publishPage, "btnEdit", QStringLiteral("编辑"));
  btnSave_ = button(publishPage, "btnSave", QStringLiteral("保存"));
  btnCancel_ = button(publishPage, "btnCancel", QStringLiteral("取消"));
  btnPublish_ = button(publishPage, "btnPublish", QStringLiteral("发布房源"));
  btnSelectAll_ = button(publishPage, "btnSelectAll", QStringLiteral("选择所有闲置房源房源"));
  btnClearAll_ = button(publishPage, "btnClearAll", QStringLiteral("取消所有选择"));
  for (QPushButton* b : {btnEdit_, btnSave_, btnCancel_, btnPublish_, btnSelectAll_, btnClearAll_})
    buttons->addWidget(b);
  right->addLayout(buttons);
  progress_ = new QProgressBar(publishPage);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  right->addWidget(progress_);
  for (const QString& note :
       {QStringLiteral("说明：点击左边的【选择】，选择好要发布的房源再点【发布房源】按钮。"),
        QStringLiteral("说明：互联网规定不可以重复文章标题，所以请各位用户【房源标题】不要重复！比如：景田2楼有房出租或梅"
                       "林村1房1厅民房出租等等！")}) {
    auto* label = new QLabel(note, publishPage);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    right->addWidget(label);
  }
  right->addStretch();
  pageLayout->addLayout(right, 2);
  pages_->addTab(publishPage, QStringLiteral("发布房源"));

  // Page "发布历史".
  auto* historyPage = new QWidget;
  auto* historyLayout = new QVBoxLayout(historyPage);
  historyGrid_ = new QTableView(historyPage);
  historyGrid_->setObjectName(QStringLiteral("DBGrid2"));
  historyModel_ = new db::TableModel(&history_, historyColumns(), historyGrid_);
  historyGrid_->setModel(historyModel_);
  historyGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  historyGrid_->setColumnHidden(columnOf(historyColumns(), QStringLiteral("lc")), true);
  historyGrid_->setColumnHidden(columnOf(historyColumns(), QStringLiteral("qymc1")), true);
  historyLayout->addWidget(historyGrid_, 1);
  historyCount_ = new QLabel(historyPage);
  historyCount_->setObjectName(QStringLiteral("lblHistoryCount"));
  historyLayout->addWidget(historyCount_);
  historyBody_ = new QPlainTextEdit(historyPage);
  historyBody_->setObjectName(QStringLiteral("memHistoryBody"));
  historyBody_->setReadOnly(true);
  historyBody_->setMaximumHeight(120);
  historyLayout->addWidget(historyBody_);
  QPushButton* btnRefresh = button(historyPage, "btnRefresh", QStringLiteral("刷新"));
  historyLayout->addWidget(btnRefresh, 0, Qt::AlignLeft);
  pages_->addTab(historyPage, QStringLiteral("发布历史"));
  pages_->setCurrentIndex(0);

  connect(btnAll, &QPushButton::clicked, this, [this] { ShowAll(); });
  connect(btnVacant, &QPushButton::clicked, this, [this] { ShowVacant(); });
  connect(btnEdit_, &QPushButton::clicked, this, [this] { Edit(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(btnPublish_, &QPushButton::clicked, this, [this] { Publish(); });
  connect(btnSelectAll_, &QPushButton::clicked, this, [this] { SelectAllVacant(); });
  connect(btnClearAll_, &QPushButton::clicked, this, [this] { ClearAllSelections(); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshHistory(); });
  // Moves the query's cursor along with the grid, since Edit() and Save() work on the cursor's
  // record. Ignored during an edit, when a move would make Save() write the typed texts to another
  // house.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (!editing_ && i.isValid() && i.row() < cdsFw_.recordCount()) {
      cdsFw_.moveTo(i.row());
      showRow();
    }
  });
  connect(historyGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            // With no valid row the cursor stays where it is, but the body text is still filled
            // anew.
            if (i.isValid() && i.row() < history_.recordCount()) history_.moveTo(i.row());
            showHistoryBody();
          });
  // textEdited comes only from typing, not from setText(). When showRow() fills in the rent, the
  // stored range is therefore left alone; only a rent changed by the user picks a new one.
  connect(rent_, &QLineEdit::textEdited, this, [this](const QString& t) { setComboText(zjfw_, RentBand(t)); });
}

// Loads the data at the first showing only; the property keeps a window that is hidden and shown
// again from losing its place in the list. Device names count from 1, so the first box takes
// names[1].
void TfrmFw_web::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (property("shownOnce").toBool()) return;
  setProperty("shownOnce", true);
  const auto& names = dm_.appSettings().DeviceNames;
  for (int i = 0; i < 20; ++i) devices_[size_t(i)]->setText(names[size_t(i + 1)]);
  ShowVacant();
  RefreshHistory();
}

QString TfrmFw_web::comboText(QComboBox* box) const { return box->currentText().trimmed(); }

// Reads the current stays into the tenant map, then opens the house query with the given SQL. When
// two current stays name the same house, the later one read replaces the earlier. A database error
// is shown and the rest still runs, so that grid, count and fields match what the query holds. The
// closing showRow() is needed for an empty result, where no row is selected and the fields would
// keep the former house.
void TfrmFw_web::openHouses(const QString& sql) {
  try {
    QHash<qlonglong, QPair<QString, QString>> tenants;
    db::Query stays(dm_.connection());
    stays.open(QStringLiteral("select fw_id,zkhname,jzlx,jfdate,lxdh from client_into where istrue=true"));
    for (; !stays.eof(); stays.next())
      tenants.insert(stays.asInt(QStringLiteral("fw_id")),
                     {stays.asString(QStringLiteral("zkhname")), stays.asString(QStringLiteral("lxdh"))});
    model_->setTenants(std::move(tenants));
    cdsFw_.open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  count_->setText(QStringLiteral("房间数：%1").arg(cdsFw_.isOpen() ? cdsFw_.recordCount() : 0));
  if (cdsFw_.isOpen() && !cdsFw_.isEmpty()) {
    cdsFw_.first();
    grid_->selectRow(0);
  }
  showRow();
}

void TfrmFw_web::ShowVacant() {
  openHouses(QStringLiteral("select * from baseinfo where flag=4 and expand10=false order by bm_id"));
}

void TfrmFw_web::ShowAll() { openHouses(QStringLiteral("select * from baseinfo where flag=4 order by bm_id")); }

// The ticks are written straight to the table, so the query has to be opened again to show them.
// This also switches the list to the vacant houses when all were shown before.
void TfrmFw_web::SelectAllVacant() {
  dm_.connection()->tryExecute(QStringLiteral("update baseinfo set xztg=true where flag=4 and expand10=false"));
  ShowVacant();
}

void TfrmFw_web::ClearAllSelections() {
  dm_.connection()->tryExecute(QStringLiteral("update baseinfo set xztg=false where flag=4 and expand10=false"));
  ShowVacant();
}

// Fills the form from the cursor's record. Without a current record s() gives empty texts and the
// boxes are unticked, so the same code also clears the form. The combo boxes go through
// setComboText(), which leaves a fixed list blank for a text it does not know.
void TfrmFw_web::showRow() {
  const bool has = cdsFw_.isOpen() && !cdsFw_.isEmpty() && !cdsFw_.eof();
  const auto s = [&](const char* f) { return has ? cdsFw_.asString(QLatin1String(f)) : QString(); };
  title_->setText(s("title"));
  setComboText(list_, s("list"));
  setComboText(qy_, s("qy"));
  lc_->setText(s("lc"));
  setComboText(fwlx_, s("fwlx"));
  snss_->setText(s("snss"));
  setComboText(zxqk_, s("zxqk"));
  setComboText(fwly_, s("fwly"));
  lxr_->setText(s("lxr"));
  dh_->setText(s("dh"));
  rent_->setText(s("expand5"));
  area_->setText(s("expand1"));
  setComboText(zjfw_, s("zjfw"));
  qymc1_->setText(s("qymc1"));
  photo1_->setText(s("photo1"));
  body_->setPlainText(s("body"));
  const QStringList& columns = DeviceColumns();
  // The ticks come from the fields named by DeviceColumns(), the counts from sbsl1 to sbsl20: i =
  // 0 reads sbsl1. The temporary bytes of the field name live until the end of the statement, long
  // enough for s().
  for (int i = 0; i < 20; ++i) {
    devices_[size_t(i)]->setChecked(has && cdsFw_.asBool(columns[i]));
    deviceCounts_[size_t(i)]->setText(s(QStringLiteral("sbsl%1").arg(i + 1).toLatin1().constData()));
  }
}

// The one place that switches between browsing and editing. Everything that could move the cursor
// or reopen the house query is disabled during an edit, and the form with its two buttons
// otherwise.
void TfrmFw_web::setEditing(bool editing) {
  editing_ = editing;
  quick_->setEnabled(!editing);
  grid_->setEnabled(!editing);
  editGroup_->setEnabled(editing);
  btnEdit_->setEnabled(!editing);
  btnSave_->setEnabled(editing);
  btnCancel_->setEnabled(editing);
  btnPublish_->setEnabled(!editing);
  btnSelectAll_->setEnabled(!editing);
  btnClearAll_->setEnabled(!editing);
}

// Puts the house's listing into the form with fresh defaults: decoration, source, facilities from
// the ticked devices, the rent range worked out from the stored rent, and contact data from the
// service settings. These replace what the form showed but not the record, which changes only in
// Save(). The title is kept aside for the check there.
void TfrmFw_web::Edit() {
  if (!cdsFw_.isOpen() || cdsFw_.isEmpty()) {
    ui::info(QStringLiteral("没有需要编辑的房屋信息!"));
    return;
  }
  if (!dm_.CheckReviewLock(cdsFw_)) return;
  oldTitle_ = cdsFw_.asString(QStringLiteral("title"));
  const OnlineState& s = service_.state();
  setComboText(zxqk_, QStringLiteral("简装"));
  setComboText(zjfw_, RentBand(cdsFw_.asString(QStringLiteral("expand5"))));
  snss_->setText(TickedDevicesText(cdsFw_, dm_.appSettings().DeviceNames));
  setComboText(fwly_, QStringLiteral("诚信企业"));
  lxr_->setText(s.ServiceCompany);
  dh_->setText(s.ServicePhone);
  qymc1_->setText(s.ServiceCompanyName);
  photo1_->setText(s.ServicePhoto);
  // Comes before setFocus(), because a disabled widget does not take the focus.
  setEditing(true);
  title_->setFocus();
}

void TfrmFw_web::Save() {
  if (!editing_) return;
  // Starts from the record so that what the form does not show, such as the house id, is filled in
  // too; the sixteen texts are then replaced by the form's.
  Listing l = ListingFromRow(cdsFw_);
  l.title = title_->text().trimmed();
  l.list = comboText(list_);
  l.qy = comboText(qy_);
  l.lc = lc_->text().trimmed();
  l.fwlx = comboText(fwlx_);
  l.snss = snss_->text().trimmed();
  l.zxqk = comboText(zxqk_);
  l.fwly = comboText(fwly_);
  l.lxr = lxr_->text();
  l.dh = dh_->text();
  l.expand5 = rent_->text().trimmed();
  l.expand1 = area_->text().trimmed();
  l.zjfw = comboText(zjfw_);
  l.qymc1 = qymc1_->text();
  l.photo1 = photo1_->text();
  l.body = body_->toPlainText().trimmed();
  try {
    // The database check runs only when the numbers pass. A problem returns before the record is
    // touched and leaves the window in editing mode, with the typed texts still there to correct.
    QString problem = ReadListingNumbers(l);
    if (problem.isEmpty()) problem = ListingProblem(*dm_.connection(), l, oldTitle_);
    if (!problem.isEmpty()) {
      ui::info(problem);
      return;
    }
    const QList<std::pair<const char*, QString>> values = {
        {"title", l.title}, {"list", l.list},   {"qy", l.qy},         {"lc", l.lc},
        {"fwlx", l.fwlx},   {"snss", l.snss},   {"zxqk", l.zxqk},     {"fwly", l.fwly},
        {"lxr", l.lxr},     {"dh", l.dh},       {"expand5", l.expand5}, {"expand1", l.expand1},
        {"zjfw", l.zjfw},   {"qymc1", l.qymc1}, {"photo1", l.photo1}, {"body", l.body}};
    cdsFw_.edit();
    for (const auto& [field, value] : values) cdsFw_.setValue(QLatin1String(field), value);
    cdsFw_.post();
  } catch (const db::Error& e) {
    // Drops the half-made change to the record; the form stays open, so the user can try again or
    // cancel.
    cdsFw_.cancel();
    ui::info(e.message());
    return;
  }
  setEditing(false);
  model_->refresh();
  showRow();
}

// Edit() changed only the form, so there is nothing to undo in the record: showing the row again
// brings back the stored texts.
void TfrmFw_web::Cancel() {
  setEditing(false);
  showRow();
}

// Sends the ticked houses over the window's own connection and waits for the outcome. With nothing
// ticked or no connection it ends after one message. Otherwise the summary comes first, then the
// separate error lines, and the list is read again to show what publishing changed in the table.
void TfrmFw_web::Publish() {
  PublishOutcome out;
  try {
    out = PublishTickedHouses(*dm_.connection(), service_, [this](int position, int count) {
      // The range ends at count - 1, so at 4 for five houses; std::max keeps the end from falling
      // below 0.
      progress_->setRange(0, std::max(0, count - 1));
      progress_->setValue(position);
      // Lets the bar repaint while the calls block this thread. User input is held back, so no
      // click can start an edit or a second publication in between; timers still fire.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  if (out.noneTicked) {
    ui::info(QStringLiteral("请选择要发布的房源！"));
    return;
  }
  if (out.connectFailed) {
    ui::info(QStringLiteral("服务器连接失败！"));
    return;
  }
  if (!out.message().isEmpty()) ui::message(out.caption(), out.message());
  if (!out.lines.isEmpty()) ui::message(QStringLiteral("错误提示"), out.lines.join(QLatin1Char('\n')));
  ShowVacant();
}

// Opens the history with the newest publication first and selects that row. After an error the
// message is shown and the count and body still follow what the query holds.
void TfrmFw_web::RefreshHistory() {
  try {
    history_.open(QStringLiteral("select * from fbls order by fbrq desc"));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  historyModel_->refresh();
  historyCount_->setText(QStringLiteral("推广数：%1").arg(history_.isOpen() ? history_.recordCount() : 0));
  if (history_.isOpen() && !history_.isEmpty()) {
    history_.first();
    historyGrid_->selectRow(0);
  }
  showHistoryBody();
}

// Empties the box when there is no current record, so that no text of an earlier selection stays
// behind.
void TfrmFw_web::showHistoryBody() {
  historyBody_->setPlainText(history_.isOpen() && !history_.isEmpty() && !history_.eof()
                                 ? history_.asString(QStringLiteral("body"))
                                 : QString());
}
