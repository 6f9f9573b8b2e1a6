/*
 * Runs the check-in window, which fills one tenancy row held in insert state in a dataset of the
 * data module. An exit handler calls pull() to check the edits and write them to the row, may let
 * a checkin:: function work on the row, and then calls push() to show the result; without the
 * pull, push() would overwrite what was just typed. typed_ carries to the computations which of
 * three values the clerk entered himself. Pickers hand their choice back through AppState, where
 * the id is cleared before one opens. The house also comes from AppState and must be set there
 * before the window is built.
 */
#include "common/billing/checkin/urz_ui.h"
#include "common/engine/records.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "common/billing/checkin/checkin.h"
#include "common/billing/checkin/urz1_ui.h"
#include "common/clients/usel_client_ui.h"
#include "common/clients/usfz_ui.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/rent_periods.h"
#include "common/engine/snapshot.h"
#include "common/houses/ufw_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uhelp.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

constexpr int kCheckinFunctionCode = 26;

// Turns a missing dataset into an exception, because row_ is a reference and cannot be empty. It
// is called from the constructor's initialiser list, so a throw comes before the current function
// code has been changed.
db::Query& tenancyDataset(DataModule& dm) {
  db::Query* q = dm.dataset(QStringLiteral("cdsClient_into"));
  if (!q) throw db::Error(QStringLiteral("没有入住数据集"), QString());
  return *q;
}

// The fee, meter and deposit names come from the settings; one left empty falls back to a generic
// caption, so no box stands without a label.
QString orDefault(const QString& name, const QString& fallback) { return name.isEmpty() ? fallback : name; }

}  // namespace

// Builds and binds the widgets, connects the handlers, and only then creates the row and shows it.
// Connecting first does no harm: setText() does not emit editingFinished and setting a combo box
// from code does not emit activated, so the first push() starts no computation.
TfrmRz::TfrmRz(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), row_(tenancyDataset(dm)) {
  setObjectName(QStringLiteral("frmRz"));
  setWindowTitle(QStringLiteral("客户入住登记"));
  AppState& st = dm_.appState();
  // Kept so that the destructor can give the calling window its function code back.
  previousCode_ = st.CurrentFunctionCode;
  st.CurrentFunctionCode = kCheckinFunctionCode;
  const Settings& s = dm_.appSettings();

  // Header: house, contract and client.
  auto* header = new QGroupBox(this);
  auto* hg = new QGridLayout(header);
  QLineEdit* house = edit("fw_code");
  house->setReadOnly(true);
  addRow(hg, 0, 0, QStringLiteral("房号："), house);
  const bool home = st.Product == ProductKind::Home;
  // lodgehome keeps no contract number, contract rent or reminder days on a tenancy.
  QLabel* contractLabel = nullptr;
  QLineEdit* contract = edit("hth");
  addRow(hg, 0, 2, QStringLiteral("合同号："), contract, &contractLabel);
  QLineEdit* client = edit("zkhname");
  client->setReadOnly(true);
  auto* pick = new QPushButton(QStringLiteral("选"), header);
  pick->setObjectName(QStringLiteral("SpeedButton1"));
  // In a dialog an auto-default button is pressed by Enter from a line edit. Enter serves to move
  // between the boxes here, so the buttons of this window switch that off.
  pick->setAutoDefault(false);
  auto* card = new QPushButton(QStringLiteral("读身份证扫描卡"), header);
  card->setObjectName(QStringLiteral("SpeedButton2"));
  card->setAutoDefault(false);
  auto* clientBox = new QWidget(header);
  auto* cl = new QHBoxLayout(clientBox);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(client, 1);
  cl->addWidget(pick);
  cl->addWidget(card);
  addRow(hg, 0, 4, QStringLiteral("主要客户："), clientBox);
  connect(pick, &QPushButton::clicked, this, &TfrmRz::SpeedButton1Click);
  connect(card, &QPushButton::clicked, this, &TfrmRz::SpeedButton2Click);

  QLineEdit* start = edit("startdate");
  QLineEdit* end = edit("enddate");
  // Built by hand because edit() would bind this field as a Number, its name being in none of the
  // lists there; the settlement day is bound as Text. push() looks the box up by this object name,
  // so the two must stay the same.
  QLineEdit* settle = new QLineEdit(header);
  settle->setObjectName(QStringLiteral("edt_jfdate"));
  fields_.bind(settle, QStringLiteral("jfdate"), bill::RowFields::Kind::Text);
  addRow(hg, 1, 0, QStringLiteral("合同开始日期："), start);
  addRow(hg, 1, 2, QStringLiteral("合同结束日期："), end);
  auto* settleBox = new QWidget(header);
  auto* sl = new QHBoxLayout(settleBox);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(settle, 1);
  sl->addWidget(new QLabel(QStringLiteral("（号）"), settleBox));
  addRow(hg, 1, 4, QStringLiteral("每月结算时间："), settleBox);

  cycle_ = new QComboBox(header);
  cycle_->setObjectName(QStringLiteral("RzDBComboBox1"));
  cycle_->addItems(dm.appState().Product == ProductKind::Home ? rent::HomePaymentTypeTexts() : rent::PaymentTypeTexts());
  addRow(hg, 2, 0, QStringLiteral("收费类型："), cycle_);
  QLineEdit* paidUntil = edit("zjyxq_zx");
  addRow(hg, 2, 2, QStringLiteral("租金有效期："), paidUntil);
  QLineEdit* notice = edit("tq_ts");
  auto* noticeBox = new QWidget(header);
  auto* nl = new QHBoxLayout(noticeBox);
  nl->setContentsMargins(0, 0, 0, 0);
  nl->addWidget(notice, 1);
  nl->addWidget(new QLabel(QStringLiteral("（天）"), noticeBox));
  QLabel* noticeLabel = nullptr;
  addRow(hg, 2, 4, QStringLiteral("提前收费天数："), noticeBox, &noticeLabel);
  QLineEdit* rent = edit("fwzj", Qt::AlignRight);
  addRow(hg, 3, 0, QStringLiteral("每月租金："), rent, &rentLabel_);
  QLineEdit* contractRent = edit("bszj", Qt::AlignRight);
  QLabel* contractRentLabel = nullptr;
  addRow(hg, 3, 2, QStringLiteral("合同租金："), contractRent, &contractRentLabel);
  // These boxes are hidden, not left out, so their bindings to the row stay in place. The holder
  // of the reminder days is hidden as a whole, which takes its unit label along.
  if (home)
    for (QWidget* w : std::initializer_list<QWidget*>{contractLabel, contract, noticeLabel, noticeBox,
                                                      contractRentLabel, contractRent})
      w->hide();
  auto* note = new QLabel(QStringLiteral("注：【租金有效期】即目前租户租金到什么时候有效！"), header);
  note->setStyleSheet(QStringLiteral("color: #b00000"));
  hg->addWidget(note, 4, 0, 1, 6);

  // Readings the house starts from.
  auto* readings = new QGroupBox(QStringLiteral("刻度初始化"), this);
  auto* rg = new QGridLayout(readings);
  // The order must match MeterNames, since the same index picks both the field and its caption.
  // Each meter takes two grid columns: m = 2 puts its label in column 4 and its edit in column 5,
  // and without a configured name it reads 表3刻度：.
  const char* meters[4] = {"rs", "ls", "df", "mq"};
  std::array<QLineEdit*, 4> readingEdits{};
  for (int m = 0; m < 4; ++m) {
    readingEdits[m] = edit(meters[m], Qt::AlignRight);
    addRow(rg, 0, m * 2, orDefault(s.MeterNames[m], QStringLiteral("表%1").arg(m + 1)) + QStringLiteral("刻度："),
           readingEdits[m]);
  }

  // First charges, deposits and the money taken.
  auto* pay = new QGroupBox(QStringLiteral("入住缴费"), this);
  auto* pg = new QGridLayout(pay);
  const bool perItemValidity = isOn(s.FeeValidityPerItem);
  QLineEdit* tv = edit("rzds", Qt::AlignRight);
  QLineEdit* other = edit("rzqt", Qt::AlignRight);
  addRow(pg, 0, 0, orDefault(s.FeeNameTv, QStringLiteral("电视费")) + QStringLiteral("："), tv);
  addRow(pg, 1, 0, orDefault(s.FeeNameOther, QStringLiteral("其他费")) + QStringLiteral("："), other);
  QLabel* validity1 = nullptr;
  QLabel* validity2 = nullptr;
  QLineEdit* yxq1 = edit("yxq1");
  QLineEdit* yxq2 = edit("yxq2");
  addRow(pg, 0, 2, QStringLiteral("费用有效期："), yxq1, &validity1);
  addRow(pg, 1, 2, QStringLiteral("费用有效期："), yxq2, &validity2);
  for (QWidget* w : {static_cast<QWidget*>(validity1), static_cast<QWidget*>(validity2),
                     static_cast<QWidget*>(yxq1), static_cast<QWidget*>(yxq2)})
    w->setVisible(perItemValidity);
  std::array<QLineEdit*, 6> custom{};
  // Three fees to a row, starting at row 2: i = 4 gives row 2 + 4 / 3 = 3 and column (4 % 3) * 2 =
  // 2, bound to field5. The temporary name passed to edit() lives until the call ends, and edit()
  // makes its own copy.
  for (int i = 0; i < 6; ++i) {
    custom[i] = edit(QStringLiteral("field%1").arg(i + 1).toLatin1().constData(), Qt::AlignRight);
    addRow(pg, 2 + i / 3, (i % 3) * 2,
           orDefault(s.CustomFeeNames[i], QStringLiteral("费用%1").arg(i + 1)) + QStringLiteral("："), custom[i]);
  }
  std::array<QLineEdit*, 4> deposits{};
  // Two deposits to a row, in rows 4 and 5: i = 3 gives row 5, column 2. They use columns 0 to 3,
  // which leaves columns 4 and 5 of these rows for the first rent and the amount due.
  for (int i = 0; i < 4; ++i) {
    deposits[i] = edit(QStringLiteral("yj%1").arg(i + 1).toLatin1().constData(), Qt::AlignRight);
    addRow(pg, 4 + i / 2, (i % 2) * 2,
           orDefault(s.DepositNames[i], QStringLiteral("押金%1").arg(i + 1)) + QStringLiteral("："), deposits[i]);
  }
  QLineEdit* firstRent = edit("yjfy", Qt::AlignRight);
  addRow(pg, 4, 4, QStringLiteral("入住收取租金："), firstRent);
  QLineEdit* due = edit("ysje", Qt::AlignRight);
  due->setReadOnly(true);
  addRow(pg, 5, 4, QStringLiteral("入住应收金额："), due);
  // Tab and Enter go row by row: the first rent stands beside the second deposit.
  QWidget::setTabOrder(deposits[1], firstRent);
  QLabel* receivedLabel = nullptr;
  QLabel* balanceLabel = nullptr;
  QLineEdit* received = edit("hj", Qt::AlignRight);
  QLineEdit* balance = edit("yskye", Qt::AlignRight);
  balance->setReadOnly(true);
  addRow(pg, 6, 0, QStringLiteral("入住财务实收金额："), received, &receivedLabel);
  addRow(pg, 6, 2, QStringLiteral("本次结余："), balance, &balanceLabel);
  // Money taken later by finance: nothing is received here.
  const bool chargeLater = dm_.appSettings().CheckinChargeMode == QLatin1String("0");
  for (QWidget* w : {static_cast<QWidget*>(received), static_cast<QWidget*>(balance),
                     static_cast<QWidget*>(receivedLabel), static_cast<QWidget*>(balanceLabel)})
    w->setVisible(!chargeLater);
  addRow(pg, 6, 4, QStringLiteral("财务收费日期："), edit("kdrq"));
  payWay_ = NewPaymentWayBox(dm_, pay);
  addRow(pg, 7, 0, QStringLiteral("收费方式："), payWay_);
  QLineEdit* memo = edit("memo");
  pg->addWidget(new QLabel(QStringLiteral("详细说明："), pay), 7, 2);
  pg->addWidget(memo, 7, 3, 1, 3);

  // The rent-step split of the first period, with scheduled increases on.
  auto* steps = new QGroupBox(QStringLiteral("租金递增"), this);
  auto* sg = new QGridLayout(steps);
  const std::pair<const char*, const char*> stepFields[] = {
      {"dz_month1", "递增前月："}, {"dz_day1", "递增前天："}, {"dz_month2", "递增后月："},
      {"dz_day2", "递增后天："},   {"dz_sjd", "递增时间点："}, {"dz_oldzj", "租金段："}, {"dz_newzj", "→"}};
  // Four steps to a row: the fifth, with si = 4, starts row 1 at column 0. The boxes are
  // read-only, so the split is shown here but cannot be typed.
  int si = 0;
  for (const auto& [field, caption] : stepFields) {
    QLineEdit* e = edit(field, Qt::AlignRight);
    e->setReadOnly(true);
    addRow(sg, si / 4, (si % 4) * 2, QString::fromUtf8(caption), e);
    ++si;
  }
  steps->setVisible(isOn(s.UseRentIncrease));

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("BitBtn2"));
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("返回"), this);
  cancel->setObjectName(QStringLiteral("BitBtn1"));
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &TfrmRz::BitBtn2Click);
  connect(cancel, &QPushButton::clicked, this, &TfrmRz::reject);
  auto* help = new QPushButton(QStringLiteral("点击这里,查看帮助"), this);
  help->setObjectName(QStringLiteral("Image1"));
  help->setFlat(true);
  help->setAutoDefault(false);
  help->setStyleSheet(QStringLiteral("color:#0000c0; text-decoration: underline;"));
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(3); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addWidget(readings);
  if (st.Product == ProductKind::Home) {
    others_ = new TenancyOthersGroup(dm_, this);
    // The group has no row of its own, so a click on a space button goes through PickSpace(),
    // which pulls the edits before the row is changed.
    others_->onPick = [this](int slot) { PickSpace(slot); };
    layout->addWidget(others_);
    // Tab order follows creation by default, and this group is created after the charge boxes.
    // Without this call the focus would reach it after them, although it stands above them.
    others_->placeInTabOrder(readingEdits[3], tv);
  }
  layout->addWidget(pay);
  layout->addWidget(steps);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);

  // Leaving an edit recomputes what depends on it.
  auto onExit = [this](QLineEdit* e, void (TfrmRz::*handler)()) {
    connect(e, &QLineEdit::editingFinished, this, handler);
  };
  // The handler follows from what depends on the field: dates, settlement day and rent go through
  // the date computation, charges and deposits through the totals, the amount received through the
  // balance. Boxes without a handler, such as the contract number and the memo, reach the row with
  // the next pull(), at the latest the one in BitBtn2Click().
  for (QLineEdit* e : {start, end, settle, rent, paidUntil}) onExit(e, &TfrmRz::RzDBNumericEdit3Exit);
  for (QLineEdit* e : {firstRent, tv, other}) onExit(e, &TfrmRz::RzDBEdit4Exit);
  for (QLineEdit* e : custom) onExit(e, &TfrmRz::RzDBEdit4Exit);
  for (QLineEdit* e : deposits) onExit(e, &TfrmRz::RzDBEdit18Exit);
  onExit(received, &TfrmRz::RzDBEdit7Exit);
  for (QLineEdit* e : readingEdits) onExit(e, &TfrmRz::RzDBEdit20Exit);
  for (QLineEdit* e : {contractRent, notice}) onExit(e, &TfrmRz::RzDBEdit20Exit);
  connect(cycle_, &QComboBox::activated, this, &TfrmRz::RzDBComboBox1Exit);

  // The new row of the handed-over house.
  try {
    // The row is shown before the refusal, so the clerk reads the message over the filled window.
    // The window stays open after a refusal or a database error; if the row did not get into
    // insert state, pull() returns false and nothing can be computed or saved.
    const QString refused = checkin::NewCheckinRow(dm_, row_, st.CurHouseId, policy());
    push();
    if (!refused.isEmpty()) showRefusal(refused);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  if (home) cycle_->setFocus();
  else contract->setFocus();
}

TfrmRz::~TfrmRz() {
  // Covers a window destroyed without passing through reject(). An unfinished row must not stay in
  // the dataset, which other code can reach by its name.
  if (row_.state() == db::Query::State::Insert) row_.cancel();
  dm_.appState().CurrentFunctionCode = previousCode_;
}

// Creates an edit named after its field and binds it with a kind chosen from the field name. A
// name in none of the lists becomes a Number, as hj does, while kdrq is a Date; a new date or text
// field must therefore be added to its list.
QLineEdit* TfrmRz::edit(const char* field, Qt::Alignment alignment) {
  auto* e = new QLineEdit(this);
  const QString name = QLatin1String(field);
  e->setObjectName(QStringLiteral("edt_") + name);
  e->setAlignment(alignment | Qt::AlignVCenter);
  e->setMinimumWidth(100);
  static const QStringList dates = {"startdate", "enddate", "zjyxq_zx", "yxq1", "yxq2", "kdrq", "dz_sjd"};
  static const QStringList texts = {"fw_code", "hth", "zkhname", "memo"};
  // The reminder days are whole days (an integer column); cleared they are 0.
  const auto kind = dates.contains(name)             ? bill::RowFields::Kind::Date
                    : texts.contains(name)           ? bill::RowFields::Kind::Text
                    : name == QLatin1String("tq_ts") ? bill::RowFields::Kind::Whole
                                                     : bill::RowFields::Kind::Number;
  fields_.bind(e, name, kind);
  return e;
}

// Puts the caption in the given column and the field in the next one. The label is handed out for
// callers that hide or reword it later. A holder must already contain its edit when it is passed
// in, or the edit gets no caption; combo boxes without a line edit are passed over.
void TfrmRz::addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field, QLabel** label) {
  auto* l = new QLabel(caption, field->parentWidget());
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(l, row, column);
  grid->addWidget(field, row, column + 1);
  if (label) *label = l;
  // A refusal names the box by its caption; a box with a unit beside it stands in a holder.
  auto* box = qobject_cast<QLineEdit*>(field);
  if (!box) box = field->findChild<QLineEdit*>();
  if (box) fields_.setCaption(box, caption);
}

// Moves the edits into the row and returns false when the row is not being inserted or an edit
// fails its check. The check comes before the store, so a bad entry leaves the row as it was.
// Callers must stop on false, because a push() would then replace the entry with the row's old
// value.
bool TfrmRz::pull() {
  if (row_.state() != db::Query::State::Insert) return false;
  if (!fields_.checkEdits()) return false;
  fields_.store(row_);
  // A value counts as typed when it differs from what the last push() showed. With 5 shown and 10
  // entered, settleDay becomes true, and it stays true after push() makes 10 the shown value. Of
  // the three flags, recompute() can clear rentValidUntil again.
  typed_.settleDay = typed_.settleDay || row_.asString(QStringLiteral("jfdate")) != shownSettleDay_;
  typed_.endDate = typed_.endDate || row_.asDate(QStringLiteral("enddate")) != shownEndDate_;
  typed_.rentValidUntil = typed_.rentValidUntil || row_.asDate(QStringLiteral("zjyxq_zx")) != shownRentValidUntil_;
  if (others_) others_->store(row_);
  row_.setValue(QStringLiteral("jzlx"), cycle_->currentText());
  row_.setValue(QStringLiteral("sflx_type"), payWay_->currentData());
  return true;
}

// Shows the row and records the three values against which pull() compares. Without fresh values
// here, an end date moved by a computation would look like the clerk's own entry at the next
// pull().
void TfrmRz::push() {
  fields_.load(row_);
  shownSettleDay_ = row_.asString(QStringLiteral("jfdate"));
  shownEndDate_ = row_.asDate(QStringLiteral("enddate"));
  shownRentValidUntil_ = row_.asDate(QStringLiteral("zjyxq_zx"));
  cycle_->setCurrentText(row_.asString(QStringLiteral("jzlx")));
  SelectPaymentWay(payWay_, row_);
  // Under daily payment the rent is a price per day and there is no monthly settlement day to
  // enter. Both are set on each push, so a change of cycle in either direction shows at once.
  const bool daily = row_.asString(QStringLiteral("jzlx")) == rent::DailyPaymentType();
  rentLabel_->setText(daily ? QStringLiteral("每天租金:") : QStringLiteral("每月租金:"));
  findChild<QLineEdit*>(QStringLiteral("edt_jfdate"))->setEnabled(!daily);
}

void TfrmRz::showRefusal(const QString& message) { ui::info(message); }

void TfrmRz::PickSpace(int slot) {
  // Pulls first, so the picker does not open while an edit holds a bad entry. No push() is needed
  // afterwards, since pickSpace() updates both the row and its label.
  if (others_ && pull()) others_->pickSpace(row_, slot);
}

void TfrmRz::ResidentsChanged(int residents) {
  if (others_) others_->residentsChanged(residents);
}

namespace {
// One picker shared by all windows. Being a local static, it is built on first use, so it may be
// set at any point of the program's start.
std::function<void(DataModule&, QWidget*)>& spacePicker() {
  static std::function<void(DataModule&, QWidget*)> picker;
  return picker;
}
}  // namespace

TenancyOthersGroup::TenancyOthersGroup(DataModule& dm, QWidget* parent)
    : QGroupBox(QStringLiteral("其他租房客户"), parent), dm_(dm) {
  setObjectName(QStringLiteral("grpOthers"));
  auto* og = new QGridLayout(this);
  auto addRow = [&](int row, int column, const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    og->addWidget(l, row, column);
    og->addWidget(field, row, column + 1);
  };
  residents_ = new QSpinBox(this);
  residents_->setObjectName(QStringLiteral("edt_jznum"));
  // One to six residents: the main client and up to five co-tenants, which matches the five slots
  // below.
  residents_->setRange(1, 6);
  addRow(0, 0, QStringLiteral("居住人数："), residents_);
  db::Query names(dm.connection());
  names.open(QStringLiteral("select id,name from baseinfo where flag=2 and istrue=true order by name"));
  for (int i = 0; i < 5; ++i) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cmbClient%1").arg(i + 1));
    // The blank first entry carries id 0 and stands for an empty slot; load() falls back to it by
    // its index, so it must stay first.
    box->addItem(QString(), 0);
    for (int r = 0; r < names.recordCount(); ++r) {
      names.moveTo(r);
      box->addItem(names.asString(QStringLiteral("name")), names.asInt(QStringLiteral("id")));
    }
    coTenants_[i] = box;
    // Each slot's "选" picks its client from the client picker.
    auto* slot = new QWidget(this);
    auto* sl = new QHBoxLayout(slot);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(box, 1);
    auto* pick = new QPushButton(QStringLiteral("选"), slot);
    pick->setObjectName(QStringLiteral("btnClient%1").arg(i + 1));
    pick->setAutoDefault(false);
    pick->setMaximumWidth(36);
    sl->addWidget(pick);
    pickClients_[i] = pick;
    // The slot number is captured by value, because the loop variable is gone by the time the
    // button is clicked.
    connect(pick, &QPushButton::clicked, this, [this, i] { pickCoTenant(i); });
    addRow(1 + i / 3, (i % 3) * 2, QStringLiteral("客户%1：").arg(i + 1), slot);
  }
  connect(residents_, &QSpinBox::valueChanged, this, &TenancyOthersGroup::residentsChanged);
  // Each parking space with its "选" beside it, like the co-tenant slots above.
  for (int slot = 0; slot < 2; ++slot) {
    auto* holder = new QWidget(this);
    auto* hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    spaces_[slot] = new QLabel(holder);
    spaces_[slot]->setObjectName(QStringLiteral("lblSpace%1").arg(slot + 1));
    spaces_[slot]->setMinimumWidth(80);
    hl->addWidget(spaces_[slot], 1);
    auto* pick = new QPushButton(QStringLiteral("选"), holder);
    pick->setObjectName(QStringLiteral("btnSpace%1").arg(slot + 1));
    pick->setAutoDefault(false);
    pick->setMaximumWidth(36);
    hl->addWidget(pick);
    pickSpaces_[slot] = pick;
    connect(pick, &QPushButton::clicked, this, [this, slot] {
      if (onPick) onPick(slot);
    });
    addRow(3, slot * 2, QStringLiteral("车位%1：").arg(slot + 1), holder);
  }
  // The spin box took the value 1 in setRange(), before its signal was connected, so the slots
  // have to be disabled by hand for a single resident.
  residentsChanged(1);
}

// Links the group's widgets into the tab chain between the two given ones. Each link starts from
// the widget placed last, so the calls must run from front to back; the order is residents, then
// each co-tenant box with its button, then the two space buttons.
void TenancyOthersGroup::placeInTabOrder(QWidget* before, QWidget* after) {
  QWidget* previous = before;
  auto next = [&previous](QWidget* w) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  };
  next(residents_);
  for (int i = 0; i < 5; ++i) {
    next(coTenants_[i]);
    next(pickClients_[i]);
  }
  for (QPushButton* pick : pickSpaces_) next(pick);
  QWidget::setTabOrder(previous, after);
}

// Must be called before a space can be chosen; until then pickSpace() returns without doing
// anything. A second call replaces the first picker for all windows.
void TenancyOthersGroup::SetSpacePicker(std::function<void(DataModule&, QWidget*)> picker) {
  spacePicker() = std::move(picker);
}

void TenancyOthersGroup::load(const db::Query& row) {
  // Keeps a stored number within what the spin box and the slots can show: 0 becomes 1 and 9
  // becomes 6.
  const int n = std::clamp(static_cast<int>(row.asInt(QStringLiteral("jznum"))), 1, 6);
  {
    // The slots are enabled by the direct call below, which also works when the number stays the
    // same and setValue() would emit nothing. Blocking the signal keeps that from running twice.
    const QSignalBlocker block(residents_);
    residents_->setValue(n);
  }
  residentsChanged(n);
  // The co-tenants stand in kh_id1 to kh_id5; kh_id without a number is the main client, which
  // takePickedClient() writes.
  for (int i = 0; i < 5; ++i) {
    const int at = coTenants_[i]->findData(static_cast<int>(row.asInt(QStringLiteral("kh_id%1").arg(i + 1))));
    coTenants_[i]->setCurrentIndex(at < 0 ? 0 : at);
  }
  spaces_[0]->setText(row.asString(QStringLiteral("cw_code")));
  spaces_[1]->setText(row.asString(QStringLiteral("cw_code1")));
}

// Writes the number of residents and the co-tenants, but not the parking spaces, which pickSpace()
// has already put in the row. A disabled slot is saved as 0 even while its box still shows a name:
// with 3 residents, kh_id1 and kh_id2 keep their choice and kh_id3 to kh_id5 become 0.
void TenancyOthersGroup::store(db::Query& row) const {
  row.setValue(QStringLiteral("jznum"), residents_->value());
  for (int i = 0; i < 5; ++i)
    row.setValue(QStringLiteral("kh_id%1").arg(i + 1),
                 coTenants_[i]->isEnabled() ? coTenants_[i]->currentData().toLongLong() : 0);
}

void TenancyOthersGroup::pickSpace(db::Query& row, int slot) {
  AppState& st = dm_.appState();
  if (!spacePicker() || slot < 0 || slot > 1) return;
  // Cleared so that a picker closed without a choice leaves it empty, and the space picked before
  // is not taken again.
  st.CurSpaceId.clear();
  spacePicker()(dm_, this);
  if (st.CurSpaceId.trimmed().isEmpty()) return;
  // Slot 0 is kept in cw_id and slot 1 in cw_id1. The new space is compared with the other slot,
  // so one tenancy cannot hold the same space twice, while picking the same space again for its
  // own slot passes.
  const QString other = slot == 0 ? QStringLiteral("cw_id1") : QStringLiteral("cw_id");
  if (row.asString(other) == st.CurSpaceId.trimmed()) return ui::info(QStringLiteral("该车位已选择!"));
  row.setValue(slot == 0 ? QStringLiteral("cw_id") : QStringLiteral("cw_id1"), st.CurSpaceId.trimmed().toLongLong());
  row.setValue(slot == 0 ? QStringLiteral("cw_code") : QStringLiteral("cw_code1"), st.CurSpaceCode);
  spaces_[slot]->setText(st.CurSpaceCode);
}

void TenancyOthersGroup::residentsChanged(int residents) {
  // The number can also come straight from TfrmRz::ResidentsChanged(), past the limits of the spin
  // box; one out of range leaves the slots as they are. With 3 residents, slots 0 and 1 are
  // enabled, since the main client is not counted among them.
  if (residents < 1 || residents > 6) return;
  for (int i = 0; i < 5; ++i) {
    coTenants_[i]->setEnabled(i < residents - 1);
    pickClients_[i]->setEnabled(i < residents - 1);
  }
}

void TenancyOthersGroup::pickCoTenant(int slot) {
  AppState& st = dm_.appState();
  st.CurClientId.clear();
  {
    TfrmSel_client picker(dm_, this);
    ui::showModal(&picker);
  }
  const QString id = st.CurClientId.trimmed();
  if (id.isEmpty()) return;
  QComboBox* box = coTenants_[slot];
  int at = box->findData(id.toInt());
  // The list was read when the group was built, so the picked client may be missing from it. He is
  // then added to this box alone; the other slots keep their own lists.
  if (at < 0) {
    box->addItem(st.CurClientName, id.toInt());
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

void TfrmRz::takePickedClient() {
  const AppState& st = dm_.appState();
  // An empty id means the picker was closed without a choice. The pull saves what was typed so
  // far, which the push() at the end would otherwise overwrite.
  if (st.CurClientId.isEmpty() || !pull()) return;
  row_.setValue(QStringLiteral("kh_id"), st.CurClientId.toLongLong());
  row_.setValue(QStringLiteral("zkhname"), st.CurClientName);
  // Phone and identity number have no box in this window, so they must be written to the row here,
  // together with the client they belong to.
  row_.setValue(QStringLiteral("lxdh"), st.CurClientPhone);
  row_.setValue(QStringLiteral("sfzh"), st.CurClientIdNo);
  push();
}

void TfrmRz::SpeedButton1Click() {
  AppState& st = dm_.appState();
  st.CurClientId.clear();
  {
    TfrmSel_client picker(dm_, this);
    ui::showModal(&picker);
  }
  takePickedClient();
}

void TfrmRz::SpeedButton2Click() {
  AppState& st = dm_.appState();
  st.CurClientId.clear();
  {
    // Declared before the reader, which holds on to it, so that it is destroyed after the reader.
    db::Query clients(dm_.connection());
    clients.open(QStringLiteral("select * from baseinfo where flag=2 and id=0"));
    Tfrm_sfz reader(dm_, clients, this);
    ui::showModal(&reader);
  }
  takePickedClient();
}

// Runs a computation on the row and shows the outcome; call it after a successful pull(). The push
// also follows a refusal, so the window shows what the row really holds before the message
// appears. Returns true when nothing was refused.
bool TfrmRz::recompute(const std::function<QString()>& compute) {
  // Taken before the computation to see whether it changes the date. If the clerk typed 15 March
  // and the row then holds 31 March, the typed flag is dropped and later computations are told the
  // date is a proposal. Under daily payment the flag stays.
  const QDate typedPaidUntil = row_.asDate(QStringLiteral("zjyxq_zx"));
  const QString refused = compute();
  // A typed date the computation put back to the proposed one is no longer the clerk's.
  if (typed_.rentValidUntil && row_.asDate(QStringLiteral("zjyxq_zx")) != typedPaidUntil &&
      row_.asString(QStringLiteral("jzlx")) != rent::DailyPaymentType())
    typed_.rentValidUntil = false;
  push();
  if (refused.isEmpty()) return true;
  showRefusal(refused);
  return false;
}

void TfrmRz::RzDBNumericEdit3Exit() {
  if (!pull()) return;
  recompute([this] { return checkin::FollowStartDate(dm_, row_, typed_, policy()); });
}

void TfrmRz::RzDBComboBox1Exit() {
  // The pull puts the newly chosen cycle into the row, where the computation finds it.
  if (!pull()) return;
  recompute([this] { return checkin::CycleChanged(dm_, row_, policy(), typed_); });
}

void TfrmRz::RzDBEdit4Exit() {
  if (!pull()) return;
  checkin::ComputeTotals(row_, checkin::CheckinSettings::from(dm_.appSettings()));
  push();
}

void TfrmRz::RzDBEdit18Exit() { RzDBEdit4Exit(); }

void TfrmRz::RzDBEdit7Exit() {
  if (!pull()) return;
  checkin::ReceivedChanged(row_);
  push();
}

void TfrmRz::RzDBEdit20Exit() {
  // Nothing is computed from these fields; going through the row and back shows them in the form
  // in which the row holds them.
  if (pull()) push();
}

void TfrmRz::BitBtn2Click() {
  // A paid-until date typed and confirmed straight away is charged before it is saved.
  const QDate shown = shownRentValidUntil_;
  if (!pull()) return;
  // When the edit's own exit handler has already run, push() has made the row's date the shown one
  // and this step is skipped. A refusal ends the click here, with the window open and nothing
  // saved.
  if (row_.asDate(QStringLiteral("zjyxq_zx")) != shown &&
      !recompute([this] { return checkin::FollowStartDate(dm_, row_, typed_, policy()); }))
    return;
  const checkin::SaveResult r = checkin::SaveCheckin(dm_, row_, policy());
  if (!r.saved) return ui::info(r.message);
  // Set only after a successful save; OpenCheckin() asks for it once the window has closed.
  saved_ = true;
  accept();
}

// Escape and the window's close button also end here, so leaving by any of them drops the
// unfinished row.
void TfrmRz::reject() {
  if (row_.state() == db::Query::State::Insert) row_.cancel();
  QDialog::reject();
}

QComboBox* NewPaymentWayBox(DataModule& dm, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("cmb_sflx_type"));
  // The blank entry with id 0 must stay first, as SelectPaymentWay() falls back to index 0. The
  // ids are stored as int, the type with which that function searches.
  box->addItem(QString(), 0);
  db::Query ways(dm.connection());
  ways.open(QString::fromLatin1(records::kPaymentWaysSql));
  for (ways.first(); !ways.eof(); ways.next())
    box->addItem(ways.asString(QStringLiteral("code")), static_cast<int>(ways.asInt(QStringLiteral("id"))));
  return box;
}

void SelectPaymentWay(QComboBox* box, const db::Query& row) {
  const int way = box->findData(static_cast<int>(row.asInt(QStringLiteral("sflx_type"))));
  // A way that is not in the list shows as the blank entry.
  box->setCurrentIndex(way < 0 ? 0 : way);
}

// Runs the window modally for the house in AppState::CurHouseId and tells whether a check-in was
// saved.
bool OpenCheckin(DataModule& dm, QWidget* parent) {
  TfrmRz window(dm, parent);
  ui::showModal(&window);
  return window.Saved();
}

void AddCheckinCommands(TfrmFw& houses, DataModule& dm) {
  // The command keeps references to the house window and the data module, so both must outlive it.
  houses.SetCommand(QStringLiteral("btnCheckin"), [&dm, &houses] {
    db::Query& h = houses.cdsFw;
    // A closed or empty list gives an empty code, which ends in the same message as a missing
    // selection.
    const QString code = h.isOpen() && !h.isEmpty() ? h.asString(QStringLiteral("code")) : QString();
    if (code.trimmed().isEmpty()) return ui::info(QStringLiteral("请选择房号!"));
    if (h.asBool(QStringLiteral("expand10"))) return ui::info(code + QStringLiteral("房号已出租,请核对!"));
    AppState& st = dm.appState();
    // The window's constructor reads the house id from here, so these values must be set before
    // OpenCheckin(). The code was copied out of the row above and stays valid while the dataset
    // moves.
    st.CurHouseId = h.asString(QStringLiteral("id"));
    st.CurHouseInnerCode = h.asString(QStringLiteral("dxze"));
    st.CurHouseCode = code;
    st.CurHouseBranch = h.asString(QStringLiteral("expand30"));
    if (!OpenCheckin(dm, &houses)) return;
    // The new stay's reminder date (lodgehome keeps none), then every house with this one selected.
    if (st.Product != ProductKind::Home)
      snapshot::UpdateReminderDate(*dm.connection(), code, isOn(dm.appSettings().UtilitiesMonthly));
    houses.ShowAll();
    // Looks the house up by its id, since showing all houses may leave another row current.
    h.locate(QStringLiteral("id"), st.CurHouseId.toLongLong());
  });
}

// Registers functions that build a new window on each call, not the windows themselves. They refer
// to the data module, which must live as long as the dispatcher can call them.
void RegisterCheckinForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(formcode::kCheckin, [&dm]() -> QDialog* { return new TfrmRz(dm); }, true);
  dispatcher.RegisterForm(formcode::kCheckinCharges, [&dm]() -> QDialog* { return new TfrmQry_rz1(dm); }, true);
  RegisterCheckinRecordForms(dispatcher, dm);
}
