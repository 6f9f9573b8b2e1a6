/*
 * Runs the dialog that moves a let house's stay to a vacant house. MoveSelectedTenancy copies the
 * selected house row into the shared AppState, and FormShow takes the old house from there, fills
 * the left side and keeps the stay as read. SpeedButton5Click chooses the new house, and
 * btnOkClick packs both ids, the readings, the memo and the kept stay for tenancy::MoveTenancy,
 * which decides and writes. The constructor builds empty boxes, so FormShow has to run, and return
 * true, before the window is shown.
 */
#include "common/billing/checkout/uhf1_ui.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkout/room_change.h"
#include "common/engine/dm_api.h"
#include "common/engine/widget_controls_ui.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/ufw_ui.h"
#include "platform/ui/dialogs.h"

namespace {
// The position is the meter index shared with MeterNames, ReadingsLeftOnHouse and
// RoomChange::readings, so reordering this list alone would put wrong object names on the boxes.
const char* const kReadingNames[4] = {"rs", "ls", "df", "mq"};

// The object name is the key by which FormShow finds the box again; a name changed on one side
// leaves the box blank without any error.
QLineEdit* shown(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(true);
  e->setMinimumWidth(110);
  return e;
}
}  // namespace

TfrmHf1::TfrmHf1(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmHf1"));
  setWindowTitle(QStringLiteral("平行换房处理"));
  auto* old = new QGroupBox(QStringLiteral("原房间"), this);
  auto* of = new QFormLayout(old);
  of->addRow(QStringLiteral("房号："), shown(old, "edt_old_code"));
  of->addRow(QStringLiteral("联系人："), shown(old, "edt_lxr"));
  of->addRow(QStringLiteral("收费类型："), shown(old, "edt_jzlx"));
  of->addRow(QStringLiteral("每月租金："), shown(old, "edt_fwzj"));
  of->addRow(QStringLiteral("上次结余："), shown(old, "edt_yskye"));
  of->addRow(QStringLiteral("押金："), shown(old, "edt_sbyj"));

  auto* now = new QGroupBox(QStringLiteral("新房间"), this);
  auto* nl = new QVBoxLayout(now);
  auto* pickRow = new QHBoxLayout;
  newCode_ = shown(now, "edt_new_code");
  auto* pick = new QPushButton(QStringLiteral("选"), now);
  pick->setObjectName(QStringLiteral("SpeedButton5"));
  connect(pick, &QPushButton::clicked, this, &TfrmHf1::SpeedButton5Click);
  pickRow->addWidget(new QLabel(QStringLiteral("房号："), now));
  pickRow->addWidget(newCode_);
  pickRow->addWidget(pick);
  nl->addLayout(pickRow);
  auto* init = new QGroupBox(QStringLiteral("刻度初始化"), now);
  auto* ig = new QGridLayout(init);
  for (int m = 0; m < 4; ++m) {
    readings_[m] = new QLineEdit(init);
    readings_[m]->setObjectName(QStringLiteral("edt_") + QLatin1String(kReadingNames[m]));
    // Two meters per row, each a label and a box: m = 3 gives row 1, label in column 2 and box in
    // column 3.
    ig->addWidget(new QLabel(dm.appSettings().MeterNames[m] + QStringLiteral("刻度："), init), m / 2, (m % 2) * 2);
    ig->addWidget(readings_[m], m / 2, (m % 2) * 2 + 1);
    MarkAmountBox(readings_[m], dm.appSettings().MeterNames[m] + QStringLiteral("刻度"));
    // The box pointer is captured by value because the loop variable is gone when the signal
    // fires.
    connect(readings_[m], &QLineEdit::editingFinished, this, [e = readings_[m]] { bill::CheckNumberEdit(e); });
  }
  nl->addWidget(init);
  memo_ = new QLineEdit(now);
  memo_->setObjectName(QStringLiteral("edt_memo"));
  auto* memoRow = new QHBoxLayout;
  memoRow->addWidget(new QLabel(QStringLiteral("备注："), now));
  memoRow->addWidget(memo_);
  nl->addLayout(memoRow);

  auto* note = new QLabel(QStringLiteral("说明：平行换房处理指押金不变，也不收取租金水电等费用，只是房号变化一下而已。"), this);
  note->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("确定换房"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(ok, &QPushButton::clicked, this, &TfrmHf1::btnOkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* sides = new QHBoxLayout;
  sides->addWidget(old);
  sides->addWidget(now);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note, 1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
}

bool TfrmHf1::FormShow() {
  const AppState& st = dm_.appState();
  oldHouseId_ = st.CurHouseId.trimmed();
  db::Query stay(dm_.connection());
  // The id is joined into the SQL text, so just a numeric one is queried; otherwise the query
  // stays closed and the next check reports the house as not let.
  if (db::isNumber(oldHouseId_))
    stay.open(QStringLiteral("select a.zkhname,a.jzlx,a.sbyj,b.code,b.expand5,b.yskye from client_into a,baseinfo b "
                             "where a.fw_id=b.id and a.istrue=true and a.fw_id=") + oldHouseId_);
  if (!stay.isOpen() || stay.isEmpty()) {
    ui::info(QStringLiteral("该房间还未出租,不能换房!"));
    return false;
  }
  auto set = [this](const char* name, const QString& text) {
    if (auto* e = findChild<QLineEdit*>(QLatin1String(name))) e->setText(text);
  };
  // Kept until the save, so that MoveTenancy can compare it with the stay stored by then.
  stayRead_ = tenancy::CurrentStayOf(*dm_.connection(), oldHouseId_);
  set("edt_old_code", stay.asString(QStringLiteral("code")));
  set("edt_lxr", stay.asString(QStringLiteral("zkhname")));
  set("edt_jzlx", stay.asString(QStringLiteral("jzlx")));
  set("edt_fwzj", stay.asMoney(QStringLiteral("expand5")).toText());
  set("edt_yskye", stay.asMoney(QStringLiteral("yskye")).toText());
  set("edt_sbyj", stay.asMoney(QStringLiteral("sbyj")).toText());
  readings_[0]->setFocus();
  return true;
}

// PickHouse reports its choice through the same AppState fields that name the old house, so they
// are copied first, read after the call and put back before any return.
void TfrmHf1::SpeedButton5Click() {
  AppState& st = dm_.appState();
  const QString oldId = st.CurHouseId, oldCode = st.CurHouseCode, oldBranch = st.CurHouseBranch;
  PickHouse(dm_);
  const QString picked = st.CurHouseId.trimmed(), code = st.CurHouseCode;
  // The hand-over keeps naming the house being left.
  st.CurHouseId = oldId;
  st.CurHouseCode = oldCode;
  st.CurHouseBranch = oldBranch;
  if (picked.isEmpty()) return;
  // A refused pick leaves the earlier choice whole, since the id and the displayed code change
  // together below this check. The old house itself is refused with the same message.
  if (!dm_.HouseIsVacant(picked) || picked == oldHouseId_)
    return ui::info(QStringLiteral("该房间已经有人住，请选择其他房间！"));
  newHouseId_ = picked;
  newCode_->setText(code);
  const std::array<QString, 4> left = tenancy::ReadingsLeftOnHouse(*dm_.connection(), picked);
  // Each accepted pick replaces all four readings, also typed ones, because they belong to the
  // house picked before.
  for (int m = 0; m < 4; ++m) readings_[m]->setText(left[m]);
}

void TfrmHf1::btnOkClick() {
  // The code box is read-only and filled by an accepted pick alone, so text in it means
  // newHouseId_ is set too.
  if (newCode_->text().trimmed().isEmpty()) return ui::info(QStringLiteral("房号不能为空!"));
  // A reading that is no number is refused by its meter's name.
  if (!CheckAmountBoxes(this)) return;
  // The values follow the member order of RoomChange; swapping two of its QString members would
  // still compile and mix up the houses or the memo.
  tenancy::RoomChange change{oldHouseId_, newHouseId_, {}, memo_->text(), stayRead_};
  for (int m = 0; m < 4; ++m) change.readings[m] = readings_[m]->text().trimmed();
  const tenancy::Outcome r = tenancy::MoveTenancy(dm_, change);
  // A refusal keeps the window open with its entries, so the user can correct them and try again.
  if (!r.done) return ui::info(r.message);
  accept();
}

void MoveSelectedTenancy(DataModule& dm, TfrmFw& houses) {
  db::Query& row = houses.cdsFw;
  if (!row.isOpen() || row.isEmpty()) return ui::info(QStringLiteral("请选择!"));
  if (!row.asBool(QStringLiteral("expand10")))
    return ui::info(row.asString(QStringLiteral("code")) + QStringLiteral("还没出租，请核对!"));
  AppState& st = dm.appState();
  // The hand-over must be complete before FormShow, which reads CurHouseId and not the row.
  st.CurHouseId = row.asString(QStringLiteral("id"));
  st.CurHouseCode = row.asString(QStringLiteral("code"));
  st.CurHouseBranch = row.asString(QStringLiteral("expand30"));
  st.CurContractPaidTo = row.asString(QStringLiteral("zjyxq"));
  TfrmHf1 window(dm, &houses);
  if (!window.FormShow()) return;
  ui::showModal(&window);
}
