/*
 * Builds three dialogs over tenancy rows: one lists stored tenancies and corrects, deletes or
 * reviews them, one lists check-ins whose money is still to be taken, and one takes that money for
 * a single row. The windows own no rules of their own: typed text goes from the bound boxes into
 * the dataset row, a function of the checkin namespace computes or posts on that row, and the
 * boxes are loaded from it again. The correction window works on the data module's shared
 * cdsClient_into dataset, while the payment dialog borrows the row of the list that opened it.
 * Dataset state steers everything: handlers act only on a row in edit state, and closing or
 * cancelling drops a pending edit. The lodgehome and desk variants differ in columns, boxes and
 * the extra group for co-tenants and parking.
 */
#include "common/billing/checkin/urz1_ui.h"
#include "common/engine/records.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/clients/client_widgets_ui.h"
#include "common/clients/usel_client_ui.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "common/shell/ctr_form.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

// One constant serves both as the dispatcher's code for the correction window and as the "tag"
// property of the buttons made by namedButton, so the two cannot drift apart.
constexpr int kCheckinRecordsCode = 26;

// Throws instead of returning null, because TfrmRz1 binds the result to a reference member in its
// initializer list. Without the dataset the window's construction ends there.
db::Query& tenancies(DataModule& dm) {
  db::Query* q = dm.dataset(QStringLiteral("cdsClient_into"));
  if (!q) throw db::Error(QStringLiteral("没有入住数据集"), QString());
  return *q;
}

// Only an empty setting falls back; a name made of blanks is kept as it is.
QString named(const QString& name, const QString& fallback) { return name.isEmpty() ? fallback : name; }

// The captions of the fee, deposit and meter columns from the settings.
struct Captions {
  QString tv, other;
  std::array<QString, 6> custom;
  std::array<QString, 4> deposits, meters;
  // Empty names get numbered from 1: index 0 without a setting becomes 费用1 or 押金1. The meter
  // suffix 刻度 is added after the fallback is chosen, so a configured name and a default such as 表1
  // both end in it.
  explicit Captions(const Settings& s) {
    tv = named(s.FeeNameTv, QStringLiteral("电视费"));
    other = named(s.FeeNameOther, QStringLiteral("其他费"));
    for (int i = 0; i < 6; ++i) custom[i] = named(s.CustomFeeNames[i], QStringLiteral("费用%1").arg(i + 1));
    for (int i = 0; i < 4; ++i) {
      deposits[i] = named(s.DepositNames[i], QStringLiteral("押金%1").arg(i + 1));
      meters[i] = named(s.MeterNames[i], QStringLiteral("表%1").arg(i + 1)) + QStringLiteral("刻度");
    }
  }
};

// Field names in the same order as Captions::meters. Columns and boxes pair the two by index, so
// reordering one alone would put a reading under another meter's caption.
const char* const kMeters[4] = {"rs", "ls", "df", "mq"};

// Covers insert as well as edit and is what the cancelling paths test. The handlers of TfrmRz1
// that write into the row test for Edit alone, since that window corrects stored rows and never
// starts a new one.
bool editing(const db::Query& q) {
  return q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
}

// The object name matters beyond styling: the constructor of TfrmRz1 finds its buttons again by
// it. Auto-default is switched off because a QDialog would otherwise press such a button when
// Enter is typed in a box.
QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  b->setProperty("tag", kCheckinRecordsCode);
  return b;
}

}  // namespace

// ---- TfrmRz1 ----

TfrmRz1::TfrmRz1(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), cds_(tenancies(dm)) {
  setObjectName(QStringLiteral("frmRz1"));
  // Read before anything else is built, because the title, the columns, the boxes and the totals
  // rule all branch on it.
  home_ = dm.appState().Product == ProductKind::Home;
  setWindowTitle(home_ ? QStringLiteral("入住纠正") : QStringLiteral("客户入住纠正"));
  resize(1100, 720);
  const Captions cap(dm_.appSettings());

  auto* top = new QHBoxLayout;
  edtCheck = new QLineEdit(this);
  edtCheck->setObjectName(QStringLiteral("edtCheck"));
  innerCode_ = new QLineEdit(this);
  innerCode_->setObjectName(QStringLiteral("Edit1"));
  clientName_ = new QLineEdit(this);
  clientName_->setObjectName(QStringLiteral("Edit2"));
  edt_dh = new QLineEdit(this);
  edt_dh->setObjectName(QStringLiteral("edt_dh"));
  // Stays invisible and is in no layout. It only carries a document number or row id for search(),
  // which reads it when OpenByDocNo is set.
  edt_dh->setVisible(false);
  for (QLineEdit* e : {edtCheck, innerCode_, clientName_}) e->setMinimumWidth(110);
  top->addWidget(new QLabel(QStringLiteral("房号："), this));
  top->addWidget(edtCheck);
  top->addWidget(new QLabel(QStringLiteral("内部编码："), this));
  top->addWidget(innerCode_);
  top->addWidget(new QLabel(QStringLiteral("客户名称："), this));
  top->addWidget(clientName_);
  // Ties object name, caption and slot together, so one loop can create and connect the buttons.
  // The handlers must be TfrmRz1 members without parameters to fit the pointer type.
  struct Cmd {
    const char* name;
    const char* caption;
    void (TfrmRz1::*handler)();
  };
  const Cmd commands[] = {{"BitBtn7", "查询显示", &TfrmRz1::BitBtn7Click},   {"BitBtn3", "查询历史", &TfrmRz1::BitBtn3Click},
                          {"btnRefresh", "全部数据", &TfrmRz1::btnRefreshClick}, {"btnEdit", "编辑", &TfrmRz1::btnEditClick},
                          {"btnSave", "保存", &TfrmRz1::btnSaveClick},         {"btnCancel", "取消", &TfrmRz1::btnCancelClick},
                          {"btnDel", "删除", &TfrmRz1::btnDelClick},           {"btnExcel", "导出", &TfrmRz1::btnExcelClick},
                          {"N3", "数据审核", &TfrmRz1::N3Click},               {"N5", "取消审核", &TfrmRz1::N5Click}};
  // The query boxes with their three query buttons, and the editing commands on a row of their
  // own, so that the window fits a 1366-pixel screen.
  auto* commandRow = new QHBoxLayout;
  for (const Cmd& c : commands) {
    QPushButton* b = namedButton(c.name, QString::fromUtf8(c.caption), this);
    connect(b, &QPushButton::clicked, this, c.handler);
    const bool query = QLatin1String(c.name) == QLatin1String("BitBtn7") ||
                       QLatin1String(c.name) == QLatin1String("BitBtn3") ||
                       QLatin1String(c.name) == QLatin1String("btnRefresh");
    (query ? top : commandRow)->addWidget(b);
    // Sorts the buttons by the mode they belong to: save and cancel work during an edit, all the
    // others only outside one. A command added to the table lands in browseButtons_ and is
    // disabled while a row is edited.
    if (QLatin1String(c.name) == QLatin1String("btnSave")) btnSave_ = b;
    else if (QLatin1String(c.name) == QLatin1String("btnCancel")) btnCancel_ = b;
    else browseButtons_.push_back(b);
  }
  // Has to follow the loop above: findChild returns null for a button that does not exist yet, and
  // the result is used unchecked.
  findChild<QPushButton*>(QStringLiteral("N3"))->setToolTip(QStringLiteral("数据审核,只许本人操作"));
  findChild<QPushButton*>(QStringLiteral("N5"))->setToolTip(QStringLiteral("取消审核,大家可修改数据"));
  top->addStretch();
  commandRow->addStretch();

  auto* view = new QTableView(this);
  view->setObjectName(QStringLiteral("cxGrid1"));
  // lodgehome: 管理处, the row id as 单号, no phone or contract rent; deposit, residents and the
  // co-tenants listed.
  std::vector<db::TableModel::Column> columns =
      home_ ? std::vector<db::TableModel::Column>{
                  {"glc", "管理处"},          {"fw_code", "房号"},         {"id", "单号"},
                  {"fwcode", "内部编码"},     {"zkhname", "主要客户"},     {"fwzj", "每月租金"},
                  {"yskye", "本次结余"},      {"jzlx_old", "收费类型"},    {"jfdate", "结算时间"},
                  {"zjdzrq", "租金递增日期"}, {"startdate", "合同开始日期"}, {"zjyxq_zx", "租金有效期"},
                  {"enddate", "合同结束日期"}, {"kdrq", "财务收费日期"},   {"ysje", "应收金额"},
                  {"hj", "财务实收金额"},     {"sbyj", "入住押金"},        {"yjfy", "入住租金"},
                  {"jznum", "居住人数"},      {"sflx_type", "收费方式"}}
            : std::vector<db::TableModel::Column>{
                  {"glc", "楼栋号"},       {"fw_code", "房号"},        {"dj_h", "单号"},         {"fwcode", "内部编码"},
                  {"zkhname", "主要客户"}, {"lxdh", "联系电话"},      {"fwzj", "每月租金"},     {"yskye", "本次结余"},
                  {"jzlx_old", "收费类型"}, {"jfdate", "结算时间"},   {"startdate", "合同开始日期"}, {"zjyxq_zx", "租金有效期"},
                  {"enddate", "合同结束日期"}, {"kdrq", "财务收费日期"}, {"ysje", "应收金额"},  {"hj", "财务实收金额"},
                  {"yjfy", "入住租金"},    {"bszj", "合同租金"},      {"sflx_type", "收费方式"}};
  // Taken before further columns are appended, so sflx_type must stay the last entry of both
  // lists. The lodgehome list has 20 entries, giving index 19, and the desk list 19, giving 18;
  // the lookup delegate set further down depends on it.
  const int payWayColumn = int(columns.size()) - 1;
  for (int m = 0; m < 4; ++m) columns.push_back({QLatin1String(kMeters[m]), cap.meters[m]});
  columns.push_back({"rzds", cap.tv});
  columns.push_back({"rzqt", cap.other});
  for (int i = 0; i < 6; ++i) columns.push_back({QStringLiteral("field%1").arg(i + 1), cap.custom[i]});
  for (int i = 0; i < 4; ++i) columns.push_back({QStringLiteral("yj%1").arg(i + 1), cap.deposits[i]});
  columns.push_back({"memo", "详细说明"});
  if (home_)
    for (int i = 1; i <= 5; ++i) columns.push_back({QStringLiteral("kh_id%1").arg(i), QStringLiteral("客户%1").arg(i)});
  columns.push_back({"js_man", "审核人"});
  columns.push_back({"js_date", "审核时间"});
  grid_ = new clients::DatasetGrid(view, &cds_, columns, this);
  // The grid's popup menu repeats the commands.
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  const std::pair<const char*, const char*> popup[] = {
      {"btnEdit", "入住编辑"}, {"btnDel", "删除入住"}, {"btnExcel", "入住数据导出"},
      {"N3", "数据审核,只许本人操作"}, {"N5", "取消审核,大家可修改数据"}};
  for (const auto& [button, caption] : popup) {
    // The action clicks the real button instead of calling the handler. QPushButton::click does
    // nothing on a disabled button, so the menu obeys setEditing without any code of its own.
    auto* action = new QAction(QString::fromUtf8(caption), view);
    QPushButton* target = findChild<QPushButton*>(QLatin1String(button));
    connect(action, &QAction::triggered, target, &QPushButton::click);
    view->addAction(action);
  }
  bill::AddColumnChooser(dm_, this, view, "N7");
  connect(grid_, &clients::DatasetGrid::rowChosen, this, &TfrmRz1::showRow);
  // The payment way is shown by its code.
  QHash<QString, QString> ways;
  // The id-to-code map is read once while the window is being built; a payment way added later
  // appears in the grid only when the window is opened again.
  db::Query w(dm_.connection());
  w.open(QString::fromLatin1(records::kPaymentWaysSql));
  for (w.first(); !w.eof(); w.next()) ways.insert(w.asString(QStringLiteral("id")), w.asString(QStringLiteral("code")));
  view->setItemDelegateForColumn(payWayColumn, new clients::LookupDelegate(ways, view));
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblFooter"));

  // The edit group.
  editGroup_ = new QGroupBox(QStringLiteral("客户入住输入框"), this);
  editGroup_->setObjectName(QStringLiteral("grpEdit"));
  auto* g = new QGridLayout(editGroup_);
  int cell = 0;
  // Fills the grid five pairs to a row, each pair taking a label column and a field column. Cell
  // 7, for example, goes to row 1, with its label in column 4 and its field in column 5. Only a
  // bare QLineEdit gets its caption registered with fields_, so the client box, which is a
  // container, is skipped.
  auto place = [&](const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption, editGroup_);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(l, cell / 5, (cell % 5) * 2);
    g->addWidget(field, cell / 5, (cell % 5) * 2 + 1);
    ++cell;
    if (auto* box = qobject_cast<QLineEdit*>(field)) fields_.setCaption(box, caption);
  };
  if (!home_) place(QStringLiteral("合同号："), edit(editGroup_, "hth"));
  place(QStringLiteral("房号："), edit(editGroup_, "fw_code", true));
  auto* clientBox = new QWidget(editGroup_);
  auto* cl = new QHBoxLayout(clientBox);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(edit(clientBox, "zkhname", true), 1);
  QPushButton* pick = namedButton("SpeedButton1", QStringLiteral("选"), clientBox);
  connect(pick, &QPushButton::clicked, this, &TfrmRz1::SpeedButton1Click);
  cl->addWidget(pick);
  place(QStringLiteral("主要客户："), clientBox);
  place(QStringLiteral("开始日期："), edit(editGroup_, "startdate"));
  place(QStringLiteral("结束日期："), edit(editGroup_, "enddate"));
  place(QStringLiteral("结算时间："), edit(editGroup_, "jfdate"));
  // The cycle box is not bound to fields_. showRow sets it and btnSaveClick writes it back by
  // hand, and the same goes for the payment way box.
  cycle_ = new QComboBox(editGroup_);
  cycle_->setObjectName(QStringLiteral("cmb_jzlx_old"));
  cycle_->addItems(home_ ? rent::HomePaymentTypeTexts() : rent::PaymentTypeTexts());
  place(QStringLiteral("入住时收费类型："), cycle_);
  place(home_ ? QStringLiteral("租金有效期：") : QStringLiteral("入住时租金有效期："), edit(editGroup_, "zjyxq_zx"));
  if (!home_) place(QStringLiteral("提前收费天数："), edit(editGroup_, "tq_ts"));
  place(QStringLiteral("审核人："), edit(editGroup_, "js_man", true));
  place(QStringLiteral("每月租金："), edit(editGroup_, "fwzj"));
  if (!home_) place(QStringLiteral("合同租金："), edit(editGroup_, "bszj"));
  QLineEdit* firstRent = edit(editGroup_, "yjfy");
  place(QStringLiteral("入住租金："), firstRent);
  QLineEdit* tv = edit(editGroup_, "rzds");
  QLineEdit* other = edit(editGroup_, "rzqt");
  place(cap.tv + QStringLiteral("："), tv);
  place(cap.other + QStringLiteral("："), other);
  // The two validity boxes follow the 电视费 and 其他费 boxes directly, which is why both can carry the
  // same caption.
  const bool perItem = !home_ && isOn(dm_.appSettings().FeeValidityPerItem);
  if (perItem) {
    place(QStringLiteral("有效期："), edit(editGroup_, "yxq1"));
    place(QStringLiteral("有效期："), edit(editGroup_, "yxq2"));
  }
  // Collects the boxes whose leaving recomputes the totals: first rent, the two named fees, six
  // custom fees and four deposits, 13 in all. A new charge box has to be added here, or typing in
  // it would leave the totals as they were until another charge box is left.
  std::vector<QLineEdit*> charges = {firstRent, tv, other};
  for (int i = 0; i < 6; ++i) {
    charges.push_back(edit(editGroup_, QStringLiteral("field%1").arg(i + 1)));
    place(cap.custom[i] + QStringLiteral("："), charges.back());
  }
  for (int i = 0; i < 4; ++i) {
    charges.push_back(edit(editGroup_, QStringLiteral("yj%1").arg(i + 1)));
    place(cap.deposits[i] + QStringLiteral("："), charges.back());
  }
  place(QStringLiteral("应收金额："), edit(editGroup_, "ysje", true));
  place(QStringLiteral("本次结余："), edit(editGroup_, "yskye", true));
  // Kept out of the charges list because it has its own handler: a new received amount changes the
  // balance, not the amount due.
  QLineEdit* received = edit(editGroup_, "hj");
  place(QStringLiteral("实收金额："), received);
  place(QStringLiteral("收费日期："), edit(editGroup_, "kdrq"));
  payWay_ = NewPaymentWayBox(dm_, editGroup_);
  place(QStringLiteral("收费方式："), payWay_);
  for (int m = 0; m < 4; ++m) place(cap.meters[m] + QStringLiteral("："), edit(editGroup_, QLatin1String(kMeters[m])));
  place(QStringLiteral("详细说明："), edit(editGroup_, "memo"));
  if (home_) place(QStringLiteral("租金递增日期："), edit(editGroup_, "zjdzrq"));
  if (!home_ && isOn(dm_.appSettings().UseRentIncrease)) {
    // The rent-step split of the first period, as the check-in computed it.
    const std::pair<const char*, const char*> steps[] = {
        {"dz_month1", "递增前月："}, {"dz_day1", "递增前天："}, {"dz_month2", "递增后月："}, {"dz_day2", "递增后天："},
        {"dz_sjd", "递增时间点："},  {"dz_oldzj", "租金段："},   {"dz_newzj", "→"}};
    for (const auto& [field, caption] : steps) place(QString::fromUtf8(caption), edit(editGroup_, QLatin1String(field)));
  }
  current_ = new QCheckBox(QStringLiteral("有效"), editGroup_);
  current_->setObjectName(QStringLiteral("chk_istrue"));
  fields_.bind(current_, QStringLiteral("istrue"));
  // Added without place(), so it sits in the field column with no label and cell is not advanced.
  // Another place() call after it would land on the same cell.
  g->addWidget(current_, cell / 5, (cell % 5) * 2 + 1);
  for (QLineEdit* e : charges) connect(e, &QLineEdit::editingFinished, this, &TfrmRz1::totalsExit);
  connect(received, &QLineEdit::editingFinished, this, &TfrmRz1::receivedExit);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(commandRow);
  layout->addWidget(view, 1);
  layout->addWidget(footer_);
  layout->addWidget(editGroup_);
  if (home_) {
    // The co-tenants and the parking spaces of the tenancy, corrected with it.
    others_ = new TenancyOthersGroup(dm_, this);
    // A space may be picked only during an edit. The group's contents are stored in the row first,
    // so that pickSpace works on the row with what the clerk has already entered.
    others_->onPick = [this](int slot) {
      if (cds_.state() != db::Query::State::Edit) return;
      others_->store(cds_);
      others_->pickSpace(cds_, slot);
    };
    layout->addWidget(others_);
  }
  new bill::EnterMovesFocus(this);
  // Comes last because it touches the grid, the buttons and others_. Called before others_ was
  // created, it would leave that group enabled while merely browsing.
  setEditing(false);
}

// Creates a box and binds it to the row field of the same name. The kind comes from the two lists
// below, and any field in neither, apart from tq_ts, is taken as a number, so a new text or date
// field must be listed or its contents will be checked as a number.
QLineEdit* TfrmRz1::edit(QWidget* parent, const QString& field, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("edt_") + field);
  e->setReadOnly(readOnly);
  e->setMinimumWidth(90);
  static const QStringList dates = {"startdate", "enddate", "zjyxq_zx", "yxq1", "yxq2", "kdrq", "dz_sjd", "zjdzrq"};
  static const QStringList texts = {"hth", "fw_code", "zkhname", "memo", "js_man", "jfdate"};
  // The reminder days stay empty when not typed: the save then gives the setting's.
  fields_.bind(e, field,
               dates.contains(field)            ? bill::RowFields::Kind::Date
               : texts.contains(field)          ? bill::RowFields::Kind::Text
               : field == QLatin1String("tq_ts") ? bill::RowFields::Kind::Count
                                                : bill::RowFields::Kind::Number);
  return e;
}

void TfrmRz1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt can deliver a show event again, for instance after hiding and showing. The flag keeps the
  // first query from being repeated, which would replace the list and drop a pending edit through
  // openList.
  if (shown_) return;
  shown_ = true;
  BitBtn7Click();
}

// Every query of this window comes through here. A pending edit is cancelled before the dataset is
// reopened, and after a database error the grid, boxes and footer are still refreshed, so they
// show the state the dataset is really in.
void TfrmRz1::openList(const QString& sql) {
  try {
    if (editing(cds_)) cds_.cancel();
    cds_.setConnection(dm_.connection());
    cds_.open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  grid_->refresh();
  showRow();
  updateFooter();
}

void TfrmRz1::search(bool history) {
  // Without OpenByDocNo the number stays empty, and RecordsSql then selects by the three search
  // texts.
  const QString docNo = dm_.appState().OpenByDocNo ? edt_dh->text() : QString();
  openList(checkin::RecordsSql(edtCheck->text(), innerCode_->text(), clientName_->text(), history, docNo,
                               dm_.appState().Product));
}

void TfrmRz1::BitBtn7Click() { search(false); }
void TfrmRz1::BitBtn3Click() { search(true); }
// Ignores the search boxes and lists all current tenancies; ended ones are reached through
// search(true).
void TfrmRz1::btnRefreshClick() { openList(QStringLiteral("select * from client_into where istrue=true order by bm_id")); }

void TfrmRz1::showRow() {
  if (!cds_.isOpen() || cds_.isEmpty()) {
    // findChildren searches recursively, so the client name box nested in its container is cleared
    // too.
    for (QLineEdit* e : editGroup_->findChildren<QLineEdit*>()) e->clear();
    return;
  }
  fields_.load(cds_);
  cycle_->setCurrentText(cds_.asString(QStringLiteral("jzlx_old")));
  SelectPaymentWay(payWay_, cds_);
  if (others_) others_->load(cds_);
}

// Totals the rows by walking the shared dataset itself, which moves its cursor. With no rows the
// line shows a count of 0 and the sums as they start out.
void TfrmRz1::updateFooter() {
  Money due, received, balance;
  const int n = cds_.isOpen() ? cds_.recordCount() : 0;
  if (n > 0) {
    const int at = cds_.recNo();
    for (cds_.first(); !cds_.eof(); cds_.next()) {
      due += cds_.asMoney(QStringLiteral("ysje"));
      received += cds_.asMoney(QStringLiteral("hj"));
      balance += cds_.asMoney(QStringLiteral("yskye"));
    }
    // Puts the cursor back on the remembered record. Without this the loop would leave the dataset
    // past its last row, and the next edit or delete would not meet the row the boxes show.
    cds_.moveTo(at);
  }
  footer_->setText(QStringLiteral("合计：%1条  应收金额 %2  财务实收金额 %3  本次结余 %4")
                       .arg(n)
                       .arg(due.toText(), received.toText(), balance.toText()));
}

// Switches between browsing and editing. The grid is disabled during an edit so that choosing
// another row cannot move the dataset off the one being edited. Callers change the dataset state
// themselves; this only sets the widgets to match.
void TfrmRz1::setEditing(bool on) {
  editGroup_->setEnabled(on);
  if (others_) others_->setEnabled(on);
  grid_->view()->setEnabled(!on);
  for (QPushButton* b : browseButtons_) b->setEnabled(!on);
  btnSave_->setEnabled(on);
  btnCancel_->setEnabled(on);
}

void TfrmRz1::btnEditClick() {
  if (!cds_.isOpen() || cds_.isEmpty()) return ui::info(QStringLiteral("没有可编辑的数据!"));
  // The lock is asked before edit() so that a refusal leaves the row in browse state with nothing
  // to undo.
  if (!dm_.CheckReviewLock(cds_)) return;
  cds_.edit();
  showRow();
  setEditing(true);
  bill::FocusFirstBox(editGroup_);
}

// Moves all inputs into the row, then hands it to SaveCorrection. The boxes are checked first, so
// an invalid entry stops the save before the row is touched. On a refusal the message is shown and
// the window stays in edit mode with the typed values.
void TfrmRz1::btnSaveClick() {
  if (cds_.state() != db::Query::State::Edit) return;
  if (!fields_.checkEdits()) return;
  fields_.store(cds_);
  cds_.setValue(QStringLiteral("jzlx_old"), cycle_->currentText());
  cds_.setValue(QStringLiteral("sflx_type"), payWay_->currentData());
  if (others_) others_->store(cds_);
  const checkin::SaveResult r =
      checkin::SaveCorrection(dm_, cds_, checkin::CheckinPolicy::forProduct(dm_.appState().Product));
  if (!r.saved) return ui::info(r.message);
  setEditing(false);
  grid_->refresh();
  updateFooter();
}

void TfrmRz1::btnCancelClick() {
  // The edit is dropped before showRow, which then reloads the stored values over what was typed.
  if (editing(cds_)) cds_.cancel();
  showRow();
  setEditing(false);
}

void TfrmRz1::btnDelClick() {
  QString message;
  const bool deleted = checkin::DeleteTenancy(dm_, cds_, &message);
  // The message is independent of the result, so it is shown whenever there is one, while the list
  // is refreshed only after a real deletion.
  if (!message.isEmpty()) ui::info(message);
  if (deleted) {
    grid_->refresh();
    showRow();
    updateFooter();
  }
}

void TfrmRz1::btnExcelClick() { GetAllClass().Form.GridToExcel(grid_->view(), dm_.appState().RightExport); }

void TfrmRz1::N3Click() {
  dm_.ReviewRecord(cds_);
  grid_->refresh();
  showRow();
}

void TfrmRz1::N5Click() {
  dm_.CancelReview(cds_);
  grid_->refresh();
  showRow();
}

void TfrmRz1::SpeedButton1Click() {
  AppState& st = dm_.appState();
  // Cleared before the picker opens, since the application state may still hold a client chosen
  // elsewhere. An empty id afterwards means that nothing was picked, and the row keeps its client.
  st.CurClientId.clear();
  {
    TfrmSel_client picker(dm_, this);
    ui::showModal(&picker);
  }
  if (st.CurClientId.isEmpty() || cds_.state() != db::Query::State::Edit) return;
  // Saves the other boxes into the row first; the load at the end would otherwise overwrite typed
  // but unstored text with the row's old values.
  fields_.store(cds_);
  // The id and the copied name, phone and identity number change together, because the tenancy row
  // carries its own copy of them.
  cds_.setValue(QStringLiteral("kh_id"), st.CurClientId.toLongLong());
  cds_.setValue(QStringLiteral("zkhname"), st.CurClientName);
  cds_.setValue(QStringLiteral("lxdh"), st.CurClientPhone);
  cds_.setValue(QStringLiteral("sfzh"), st.CurClientIdNo);
  fields_.load(cds_);
}

// Runs when a charge box is left: boxes to row, compute, row to boxes. It does nothing while some
// box holds an invalid entry, so that half-typed text never reaches the computation.
void TfrmRz1::totalsExit() {
  if (cds_.state() != db::Query::State::Edit || fields_.firstInvalid()) return;
  fields_.store(cds_);
  // lodgehome recomputes only the deposit total; the amounts stay as typed.
  if (home_) checkin::SumDeposits(cds_);
  else checkin::ComputeCorrectionTotals(cds_, dm_.appSettings().RoundToYuan);
  fields_.load(cds_);
}

void TfrmRz1::receivedExit() {
  if (cds_.state() != db::Query::State::Edit || fields_.firstInvalid()) return;
  fields_.store(cds_);
  checkin::ReceivedChanged(cds_);
  fields_.load(cds_);
}

// ---- TfrmQry_rz1 ----

TfrmQry_rz1::TfrmQry_rz1(DataModule& dm, QWidget* parent) : TfrmBase_Qry(dm, parent) {
  setObjectName(QStringLiteral("frmQry_rz1"));
  setWindowTitle(QStringLiteral("入住财务收费列表"));
  grpRange->setVisible(false);
  auto* charge = namedButton("ToolButton1", QStringLiteral("入住财务收费"), this);
  toolBar->addWidget(charge);
  connect(charge, &QPushButton::clicked, this, &TfrmQry_rz1::ToolButton1Click);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmQry_rz1::btnRefreshClick);
  const Captions cap(dm.appSettings());
  std::vector<db::TableModel::Column> columns = {
      {"glc", "楼栋号"},   {"fw_code", "房号"},         {"fwcode", "内部编码"},       {"zkhname", "客户名称"},
      {"jzlx", "收费类型"}, {"ysje", "应收金额"},       {"sbyj", "押金"},             {"yjfy", "入住租金"},
      {"fwzj", "每月租金"}, {"zjyxq", "租金有效期"},    {"startdate", "合同开始日期"}, {"enddate", "合同结束日期"},
      {"jfdate", "结算时间"}};
  for (int m = 0; m < 4; ++m) columns.push_back({QLatin1String(kMeters[m]), cap.meters[m]});
  columns.push_back({"rzds", cap.tv});
  columns.push_back({"rzqt", cap.other});
  for (int i = 0; i < 6; ++i) columns.push_back({QStringLiteral("field%1").arg(i + 1), cap.custom[i]});
  columns.push_back({"memo", "详细说明"});
  dsBill.setColumns(columns);
}

void TfrmQry_rz1::FormShow() { btnRefreshClick(); }

// Also runs after each payment attempt, so a check-in that has been paid or ended meanwhile drops
// out of the list.
void TfrmQry_rz1::btnRefreshClick() {
  try {
    cdsBill.setConnection(dm.connection());
    cdsBill.open(checkin::UnpaidCheckinsSql());
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  dsBill.refresh();
}

void TfrmQry_rz1::ToolButton1Click() {
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return ui::info(QStringLiteral("没有需要收费的入住信息!"));
  const QModelIndex at = cxGrid->currentIndex();
  // Carries the grid's selection to the dataset by row number, which requires records and grid
  // rows to be in the same order. With no selected cell the dataset stays on its present record.
  if (at.isValid()) cdsBill.moveTo(at.row());
  // Must come before the dialog is built: the dialog loads its boxes from the row in its
  // constructor, and its handlers write only to a row in edit state.
  checkin::BeginDeferredPayment(cdsBill);
  {
    TfrmRz_sf dialog(dm, cdsBill, this);
    ui::showModal(&dialog);
  }
  // Catches an edit the dialog left open, so that the query is never reopened over a pending
  // change.
  if (editing(cdsBill)) cdsBill.cancel();
  btnRefreshClick();
}

// ---- TfrmRz_sf ----

TfrmRz_sf::TfrmRz_sf(DataModule& dm, db::Query& row, QWidget* parent) : QDialog(parent), dm_(dm), row_(row) {
  setObjectName(QStringLiteral("frmRz_sf"));
  setWindowTitle(QStringLiteral("入住财务收费"));
  auto* g = new QGridLayout;
  int r = 0;
  // Label and box share one grid row: r is advanced only when the box is added. The box is
  // returned so that the received amount can be connected and focused.
  auto add = [&](const QString& caption, const char* field, bill::RowFields::Kind kind, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
    e->setReadOnly(readOnly);
    e->setMinimumWidth(160);
    fields_.bind(e, QLatin1String(field), kind);
    fields_.setCaption(e, caption);
    g->addWidget(new QLabel(caption, this), r, 0, Qt::AlignRight);
    g->addWidget(e, r++, 1);
    return e;
  };
  using K = bill::RowFields::Kind;
  add(QStringLiteral("房  号："), "fw_code", K::Text, true);
  add(QStringLiteral("客户名称："), "zkhname", K::Text, true);
  add(QStringLiteral("应收金额："), "ysje", K::Number, true);
  QLineEdit* received = add(QStringLiteral("财务实收金额："), "hj", K::Number, false);
  add(QStringLiteral("财务收费日期："), "kdrq", K::Date, false);
  payWay_ = NewPaymentWayBox(dm_, this);
  g->addWidget(new QLabel(QStringLiteral("收费方式："), this), r, 0, Qt::AlignRight);
  g->addWidget(payWay_, r++, 1);
  add(QStringLiteral("本次结余："), "yskye", K::Number, false);
  add(QStringLiteral("租金有效期："), "zjyxq_zx", K::Date, false);
  add(QStringLiteral("详细说明："), "memo", K::Text, false);
  connect(received, &QLineEdit::editingFinished, this, &TfrmRz_sf::RzDBEdit7Exit);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setAutoDefault(false);
  auto* back = new QPushButton(QStringLiteral("返回"), this);
  back->setObjectName(QStringLiteral("btnReturn"));
  back->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &TfrmRz_sf::btnOkClick);
  connect(back, &QPushButton::clicked, this, &TfrmRz_sf::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(back);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(g);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  // Loading has to follow the binding of all boxes, as a box bound later would stay empty. The
  // payment way box is not bound and is set separately.
  fields_.load(row_);
  SelectPaymentWay(payWay_, row_);
  received->setFocus();
}

void TfrmRz_sf::RzDBEdit7Exit() {
  if (!editing(row_) || fields_.firstInvalid()) return;
  fields_.store(row_);
  checkin::ReceivedChanged(row_);
  fields_.load(row_);
}

// Stores the boxes and the payment way, then posts. A refusal that dropped the edit leaves nothing
// to correct, so the dialog closes after the message; the caller does not look at the dialog
// result and reads the list again either way.
void TfrmRz_sf::btnOkClick() {
  if (!fields_.checkEdits()) return;
  if (editing(row_)) {
    fields_.store(row_);
    row_.setValue(QStringLiteral("sflx_type"), payWay_->currentData());
  }
  const checkin::SaveResult r = checkin::SaveDeferredPayment(dm_, row_);
  if (!r.saved) {
    ui::info(r.message);
    if (editing(row_)) return;  // a failed post: the clerk may try again or go back
  }
  accept();
}

// The return button and the Escape key both end here, so leaving without confirming cannot keep
// the edit begun for the payment.
void TfrmRz_sf::reject() {
  if (editing(row_)) row_.cancel();
  QDialog::reject();
}

void RegisterCheckinRecordForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The lambda holds the data module by reference, so the module must live as long as the
  // dispatcher can still call it. Each call builds a new window without a parent.
  dispatcher.RegisterForm(kCheckinRecordsCode, [&dm]() -> QDialog* { return new TfrmRz1(dm); });
}
