/*
 * Shows the current check-ins in a list and, for the chosen line, its house, client, charges and
 * bills. The constructor only builds the widgets; the first data arrives with FormShow. Both list
 * buttons go through openList, which reopens cdsRz_ and then calls LoadStayDetails. That method
 * takes its keys from the current record of cdsRz_, reopens the other three queries and hands the
 * rows to the binders, which fill the boxes made by panel. A field shown in a box therefore has to
 * be delivered by the query its binder is loaded from.
 */
#include "common/clients/uclient1_ui.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"

namespace {

using Column = db::TableModel::Column;

// A panel of read-only boxes, two columns of caption and value, each bound to a field.
QGroupBox* panel(const QString& title, const char* name, const std::vector<std::pair<QString, QString>>& fields,
                 clients::RowBinder& binder, int columns = 2) {
  auto* box = new QGroupBox(title);
  box->setObjectName(QString::fromLatin1(name));
  auto* grid = new QGridLayout(box);
  int i = 0;
  for (const auto& [caption, field] : fields) {
    auto* edit = new QLineEdit;
    // The panel name is part of the object name because panels share field names: expand2 exists
    // as pnlHouse_expand2 and as pnlClient_expand2, and field1 occurs in both fee panels.
    edit->setObjectName(QString::fromLatin1(name) + QLatin1Char('_') + field);
    edit->setReadOnly(true);
    edit->setMinimumWidth(90);
    binder.text(field, edit);
    // Each field takes two grid columns, one for the caption and one for the box. With columns =
    // 4, field i = 5 lands in row 1 (5 / 4), its caption in grid column 2 and its box in grid
    // column 3.
    grid->addWidget(new QLabel(caption), i / columns, (i % columns) * 2);
    grid->addWidget(edit, i / columns, (i % columns) * 2 + 1);
    ++i;
  }
  return box;
}

// The colon belongs to captions beside boxes; the column headers of the bills use the bare fee
// name.
QString feeCaption(const QString& name) { return name + QStringLiteral("："); }

// The configured names of fees and meters; a name left empty in the settings gets its usual one.
QString orDefault(const QString& name, const QString& usual) { return name.trimmed().isEmpty() ? usual : name; }

}  // namespace

TfrmClient1::TfrmClient1(DataModule& dm, QWidget* parent)
    : clients::ShownOnceDialog(parent), dm_(dm), cdsRz_(dm.connection()), cdsHouse_(dm.connection()), cdsClient_(dm.connection()),
      cdsCb_(dm.connection()) {
  setObjectName(QStringLiteral("frmClient1"));
  setWindowTitle(QStringLiteral("信息综合查询"));
  resize(1240, 760);
  // This is a copy, so the fallback names filled in below apply to this window only and do not
  // change the settings held by the data module.
  Settings s = dm.appSettings();
  const char* usualMeters[] = {"热水", "冷水", "电", "煤气"};
  for (int i = 0; i < 4; ++i) s.MeterNames[size_t(i)] = orDefault(s.MeterNames[size_t(i)], QString::fromUtf8(usualMeters[i]));
  // Index and number are one apart: the fee at index 0 falls back to 费用1 and is shown from column
  // field1 in the panels and the bills.
  for (int i = 0; i < 6; ++i)
    s.CustomFeeNames[size_t(i)] = orDefault(s.CustomFeeNames[size_t(i)], QStringLiteral("费用%1").arg(i + 1));
  s.FeeNameTv = orDefault(s.FeeNameTv, QStringLiteral("电视费"));
  s.FeeNameOther = orDefault(s.FeeNameOther, QStringLiteral("其他费"));
  const auto& meters = s.MeterNames;
  const auto& fees = s.CustomFeeNames;

  houseBox_ = new QLineEdit;
  houseBox_->setObjectName(QStringLiteral("Edit1"));
  nameBox_ = new QLineEdit;
  nameBox_->setObjectName(QStringLiteral("Edit2"));
  auto* bQuery = clients::NamedButton("BitBtn22", QStringLiteral("查询显示"));
  auto* bAll = clients::NamedButton("BitBtn2", QStringLiteral("全部数据"));
  auto* bExcel = clients::NamedButton("btnExcel", QStringLiteral("导出数据"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("房号：")));
  top->addWidget(houseBox_);
  top->addWidget(new QLabel(QStringLiteral("客户名称：")));
  top->addWidget(nameBox_);
  for (QPushButton* b : {bQuery, bAll, bExcel}) top->addWidget(b);
  top->addStretch();

  // The current check-ins; lodgehome keeps the office (管理处) where lodgedesk keeps the building.
  const bool home = dm_.appState().Product == ProductKind::Home;
  std::vector<Column> stayColumns = {{QStringLiteral("glc"), home ? QStringLiteral("管理处") : QStringLiteral("楼栋号")},
                                     {QStringLiteral("fw_code"), QStringLiteral("房号")},
                                     {QStringLiteral("fwcode"), QStringLiteral("内部编码")},
                                     {QStringLiteral("zkhname"), QStringLiteral("客户名称")},
                                     {QStringLiteral("jzlx"), QStringLiteral("收费类型")},
                                     {QStringLiteral("jfdate"), QStringLiteral("结算时间")},
                                     {QStringLiteral("startdate"), QStringLiteral("合同开始日期")},
                                     {QStringLiteral("enddate"), QStringLiteral("合同结束日期")}};
  // These columns are matched to MeterNames by index alone, in the order hot water, cold water,
  // electricity, gas of the usual names above. Reordering one list without the others would put a
  // reading under the wrong meter.
  const char* readings[] = {"rs", "ls", "df", "mq"};
  for (int i = 0; i < 4; ++i)
    stayColumns.push_back({QLatin1String(readings[i]), meters[size_t(i)] + QStringLiteral("初始刻度")});
  auto* stayView = new QTableView;
  stayView->setObjectName(QStringLiteral("cxGridEmpType"));
  // The grid works on the address of cdsRz_, so the code that reopens the query has to call
  // refresh on the grid afterwards.
  stays_ = new clients::DatasetGrid(stayView, &cdsRz_, stayColumns, this);
  stays_->hideField(QStringLiteral("fwcode"));

  // The house, the client and the check-in of the chosen line.
  auto* housePanel = panel(QStringLiteral("房屋基础信息"), "pnlHouse",
                           {{QStringLiteral("楼栋号"), QStringLiteral("expand7")},
                            {QStringLiteral("房号"), QStringLiteral("code")},
                            {QStringLiteral("面积"), QStringLiteral("expand1")},
                            {QStringLiteral("每平米租金单价"), QStringLiteral("expand2")},
                            {QStringLiteral("每月租金"), QStringLiteral("expand5")},
                            {QStringLiteral("结余"), QStringLiteral("yskye")},
                            {QStringLiteral("租金有效期"), QStringLiteral("zjyxq")},
                            {QStringLiteral("设备及其它详细说明"), QStringLiteral("expand20")}},
                           house_);
  houseType_ = new QLineEdit;
  houseType_->setObjectName(QStringLiteral("pnlHouse_type"));
  houseType_->setReadOnly(true);
  // The cast holds because panel installs a QGridLayout on the box it returns.
  auto* houseGrid = static_cast<QGridLayout*>(housePanel->layout());
  // The eight fields above fill rows 0 to 3 in two columns, which leaves row 4 free for the type.
  // A ninth field in the panel would land in the same cells. The box is not bound to house_
  // because its text comes from a lookup of its own in LoadStayDetails.
  houseGrid->addWidget(new QLabel(QStringLiteral("房屋类型")), 4, 0);
  houseGrid->addWidget(houseType_, 4, 1);
  std::vector<std::pair<QString, QString>> monthly = {{feeCaption(s.FeeNameTv), QStringLiteral("expand13")},
                                                      {feeCaption(s.FeeNameOther), QStringLiteral("expand14")}};
  for (int i = 0; i < 6; ++i) monthly.push_back({feeCaption(fees[size_t(i)]), QStringLiteral("field%1").arg(i + 1)});
  // The unit prices are stored in z1 to z4, in the meter order again, so index 2 shows the
  // electricity price from z3.
  for (int i = 0; i < 4; ++i) monthly.push_back({meters[size_t(i)] + QStringLiteral("单价："), QStringLiteral("z%1").arg(i + 1)});
  auto* monthlyPanel = panel(QStringLiteral("每月费用及水电单价"), "pnlMonthly", monthly, house_, 4);

  auto* clientPanel = panel(QStringLiteral("客户资料"), "pnlClient",
                            {{QStringLiteral("客户名称"), QStringLiteral("name")},
                             {QStringLiteral("身份证号"), QStringLiteral("expand2")},
                             {QStringLiteral("联系人"), QStringLiteral("expand3")},
                             {QStringLiteral("联系电话"), QStringLiteral("expand4")},
                             {QStringLiteral("银行账号"), QStringLiteral("expand19")},
                             {QStringLiteral("工作单位"), QStringLiteral("qymc")}},
                            client_, 1);
  photo_ = new QLabel;
  photo_->setObjectName(QStringLiteral("imgPhoto"));
  photo_->setFixedSize(120, 150);
  photo_->setFrameShape(QFrame::Box);
  // The client panel is built with one field per row and so uses grid columns 0 and 1. The photo
  // takes column 2 and spans the six rows of the six fields; adding a field calls for a larger
  // span.
  static_cast<QGridLayout*>(clientPanel->layout())->addWidget(photo_, 0, 2, 6, 1);

  std::vector<std::pair<QString, QString>> stayFields = {{QStringLiteral("房屋押金"), QStringLiteral("yj1")},
                                                         {QStringLiteral("门卡押金"), QStringLiteral("yj2")},
                                                         {QStringLiteral("设备押金"), QStringLiteral("yj3")},
                                                         {QStringLiteral("其他押金"), QStringLiteral("yj4")},
                                                         {feeCaption(s.FeeNameTv), QStringLiteral("rzds")},
                                                         {feeCaption(s.FeeNameOther), QStringLiteral("rzqt")}};
  for (int i = 0; i < 6; ++i) stayFields.push_back({feeCaption(fees[size_t(i)]), QStringLiteral("field%1").arg(i + 1)});
  for (const auto& [caption, field] : std::initializer_list<std::pair<const char*, const char*>>{
           {"入住租金", "yjfy"}, {"应收金额", "ysje"}, {"实收金额", "hj"}, {"本次结余", "yskye"}, {"财务收费日期", "kdrq"}, {"备注", "memo"}})
    stayFields.push_back({QString::fromUtf8(caption), QString::fromLatin1(field)});
  // These boxes have no query of their own: stay_ is loaded from the list row in cdsRz_, so their
  // fields must come with the list of check-ins.
  auto* stayPanel = panel(QStringLiteral("入住缴费信息"), "pnlStay", stayFields, stay_, 4);

  // The bills of the chosen check-in.
  std::vector<Column> billColumns = {{QStringLiteral("cb_update"), QStringLiteral("收租开始日期")},
                                     {QStringLiteral("zjyxq"), QStringLiteral("收租结束日期")},
                                     {QStringLiteral("up_yskye"), QStringLiteral("上次结余")},
                                     {QStringLiteral("ysje"), QStringLiteral("应收金额")},
                                     {QStringLiteral("ssje"), QStringLiteral("实收金额")},
                                     {QStringLiteral("yskye"), QStringLiteral("本次结余")}};
  // The four arrays run parallel to MeterNames and are read with the same index.
  const char* before[] = {"uprs", "upls", "upydl", "upmqyl"};
  const char* now[] = {"rs", "ls", "df", "mq"};
  const char* use[] = {"rsyl", "lsyl", "ydl", "mqyl"};
  const char* charge[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  // Previous reading, current reading and usage of one meter stay side by side: i = 0 adds uprs,
  // rs and rsyl. The charges come after the rent, in a loop of their own.
  for (int i = 0; i < 4; ++i) {
    billColumns.push_back({QLatin1String(before[i]), meters[size_t(i)] + QStringLiteral("前刻度")});
    billColumns.push_back({QLatin1String(now[i]), meters[size_t(i)] + QStringLiteral("现刻度")});
    billColumns.push_back({QLatin1String(use[i]), meters[size_t(i)] + QStringLiteral("用量")});
  }
  billColumns.push_back({QStringLiteral("fwzj"), QStringLiteral("房屋租金")});
  for (int i = 0; i < 4; ++i) billColumns.push_back({QLatin1String(charge[i]), meters[size_t(i)] + QStringLiteral("费用")});
  billColumns.push_back({QStringLiteral("dsf"), s.FeeNameTv});
  billColumns.push_back({QStringLiteral("swf"), s.FeeNameOther});
  for (int i = 0; i < 6; ++i) billColumns.push_back({QStringLiteral("field%1").arg(i + 1), fees[size_t(i)]});
  billColumns.push_back({QStringLiteral("znj"), QStringLiteral("滞纳金")});
  billColumns.push_back({QStringLiteral("cldate"), QStringLiteral("财务收费日期")});
  billColumns.push_back({QStringLiteral("ft_sf"), QStringLiteral("分摊水费")});
  billColumns.push_back({QStringLiteral("ft_df"), QStringLiteral("分摊电费")});
  auto* billView = new QTableView;
  billView->setObjectName(QStringLiteral("cxGridBills"));
  bills_ = new clients::DatasetGrid(billView, &cdsCb_, billColumns, this);

  auto* details = new QHBoxLayout;
  auto* houseColumn = new QVBoxLayout;
  houseColumn->addWidget(housePanel);
  houseColumn->addWidget(clientPanel);
  details->addLayout(houseColumn, 3);
  auto* feeColumn = new QVBoxLayout;
  feeColumn->addWidget(monthlyPanel);
  feeColumn->addWidget(stayPanel);
  details->addLayout(feeColumn, 4);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(stayView, 2);
  layout->addLayout(details);
  layout->addWidget(new QLabel(QStringLiteral("收费记录")));
  layout->addWidget(billView, 1);

  connect(bAll, &QPushButton::clicked, this, &TfrmClient1::BitBtn2Click);
  connect(bQuery, &QPushButton::clicked, this, &TfrmClient1::BitBtn22Click);
  connect(bExcel, &QPushButton::clicked, this, &TfrmClient1::btnExcelClick);
  // The slot gets no row number and reads the current record of cdsRz_, which must already stand
  // on the chosen line when the signal arrives.
  connect(stays_, &clients::DatasetGrid::rowChosen, this, &TfrmClient1::LoadStayDetails);
}

// Closing the window gives the function code back to the one that was current before. The body
// uses dm_, a reference, so the data module has to outlive this window.
TfrmClient1::~TfrmClient1() {
  AppState& state = dm_.appState();
  state.CurrentFunctionCode = state.PreviousFunctionCode;
}

void TfrmClient1::FormShow() { BitBtn2Click(); }

// The details are reloaded explicitly after the list, so that they also follow a result without
// rows, where there is no line to choose.
void TfrmClient1::openList(const QString& sql) {
  cdsRz_.setConnection(dm_.connection());
  cdsRz_.open(sql);
  stays_->refresh();
  LoadStayDetails();
}

void TfrmClient1::BitBtn2Click() { openList(clients::StaysSql()); }

void TfrmClient1::BitBtn22Click() { openList(clients::StaysQuerySql(houseBox_->text(), nameBox_->text())); }

// Without a current check-in the queries are still opened, with id 0 and an empty name, so the
// binders and the bill grid go through the same steps in both cases.
void TfrmClient1::LoadStayDetails() {
  const bool has = cdsRz_.isOpen() && !cdsRz_.isEmpty();
  const qlonglong houseId = has ? cdsRz_.asInt(QStringLiteral("fw_id")) : 0;
  cdsHouse_.open(clients::StayHouseSql(houseId));
  cdsClient_.open(clients::StayClientSql(has ? cdsRz_.asInt(QStringLiteral("kh_id")) : 0));
  // The bills are looked up by the house id and the tenant's name from the list row, not by the
  // client id used just above. The last argument tells the SQL builder whether the product is
  // lodgehome.
  cdsCb_.open(clients::StayBillsSql(houseId, has ? cdsRz_.asString(QStringLiteral("zkhname")) : QString(),
                                    dm_.appState().Product == ProductKind::Home));
  house_.load(cdsHouse_);
  client_.load(cdsClient_);
  // With no check-in to show, the binder gets a fresh query that was never opened instead of
  // cdsRz_.
  if (has)
    stay_.load(cdsRz_);
  else
    stay_.load(db::Query());
  bills_->refresh();
  // Cleared first because the lookup below may not run or may find nothing; the type of the
  // previously chosen house would otherwise stay visible.
  houseType_->clear();
  if (!cdsHouse_.isEmpty()) {
    // The house row holds only the id of its type in expand8; the text is the code of the baseinfo
    // row with flag 13 and that id. A value of 7 gives the condition flag=13 and id=7.
    db::Query type(dm_.connection());
    type.open(QStringLiteral("select code from baseinfo where flag=13 and id=") +
              QString::number(cdsHouse_.asInt(QStringLiteral("expand8"))));
    if (!type.isEmpty()) houseType_->setText(type.asString(QStringLiteral("code")));
  }
  // As with the house type, the old photo is removed before it is known whether there is a client
  // to show.
  photo_->clear();
  if (!cdsClient_.isEmpty()) clients::ShowPicture(photo_, cdsClient_.asString(QStringLiteral("tp")));
}

// Exports the list of check-ins, not the bills. The user's export right is passed along to
// GridToExcel and is not tested here.
void TfrmClient1::btnExcelClick() { GetAllClass().Form.GridToExcel(stays_->view(), dm_.appState().RightExport); }
