/*
 * Runs the register of extra fees on top of RecordWindow and registers it, with its entry dialog,
 * at the form dispatcher. The constructor describes the window in a Frame and passes that with the
 * input box to build(); the overrides then supply the list SQL, the box handling, the save and the
 * delete, leaving the fee rules to the extrafee functions. The input box, save, delete and voucher
 * share the one records dataset. A new fee goes through two modal dialogs in turn, the house
 * picker and the entry, with the chosen house handed over in AppState.
 */
#include "common/billing/fees/ubfy_ui.h"
#include "common/engine/records.h"

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/fees/upl_dy_ui.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

#include "common/billing/fees/extra_fee.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/clients/client_widgets_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/houses/usel_fw_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

namespace {

// Both products get the same columns up to 收费方式 apart from the second to fourth, then differ in
// their deposits: Home has one, the other four with captions from the settings. That makes 27
// columns for Home and 30 otherwise, so look a column up by its field name, not by a fixed
// position.
std::vector<db::TableModel::Column> Columns(const Settings& s, ProductKind product) {
  const bool home = product == ProductKind::Home;
  std::vector<db::TableModel::Column> c = {{"expand9", "收费日期"}};
  if (home) {
    c.insert(c.end(), {{"glc", "管理处"}, {"id", "单号"}, {"code", "房号"}});
  } else {
    c.insert(c.end(), {{"glc", "楼栋号"}, {"code", "房号"}, {"dj_h", "单号"}});
  }
  c.insert(c.end(), {{"khname", "客户名称"}, {"up_yskye", "上次结余"}, {"hj", "实收金额"}, {"yskye", "本次结余"},
                     {"sflx_type", "收费方式"}});
  if (home) {
    c.push_back({"yj", "押金"});
    c.push_back({"fwzj", "租金"});
  } else {
    // The first deposit field has no number: i = 0 gives yj, and 1 to 3 give yj1 to yj3.
    for (int i = 0; i < 4; ++i)
      c.push_back({i == 0 ? QStringLiteral("yj") : QStringLiteral("yj%1").arg(i), s.DepositNames[i]});
    c.push_back({"fwzj", "房屋租金"});
  }
  const char* meters[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (int i = 0; i < 4; ++i) c.push_back({QString::fromLatin1(meters[i]), s.MeterNames[i] + QStringLiteral("费用")});
  c.push_back({"dsf", s.FeeNameTv});
  c.push_back({"swf", s.FeeNameOther});
  for (int i = 0; i < 6; ++i) c.push_back({QStringLiteral("field%1").arg(i + 1), s.CustomFeeNames[i]});
  for (auto [f, t] : {std::pair{"znj", "滞纳金"}, {"expand20", "详细说明"}, {"js_man", "审核人"}, {"js_date", "审核时间"}})
    c.push_back({QString::fromLatin1(f), QString::fromUtf8(t)});
  return c;
}

}  // namespace

TfrmBfy::TfrmBfy(DataModule& dm, QWidget* parent) : RecordWindow(dm, parent) {
  resize(1100, 720);
  const ProductKind product = dm.appState().Product;
  box_ = new BfyInputBox(dm, records, this);
  box_->setRecompute(false);  // corrections of a saved fee change no totals
  Frame frame{"frmBfy",
              extrafee::kTitle,
              QStringLiteral("房号"),
              Columns(dm.appSettings(), product),
              "BitBtn1",
              QStringLiteral("普通收费单"),
              QStringLiteral("数据审核,只许本人操作"),
              QStringLiteral("取消审核,大家可修改数据"),
              product == ProductKind::Home
                  ? QStringLiteral("备注：如有上次结余的数据，进行修改或删除，记的到【房屋信息强行变更】功能里手工纠正结余。")
                  : QString()};
  const auto& columns = frame.columns;
  // The delegate is set by column number, so the position is searched in the list that was just
  // built. It comes out as 8 for both products now and follows when columns are inserted before
  // it.
  const auto way = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == QLatin1String("sflx_type"); });
  build(frame, box_);
  // 收费方式 by the payment way's name, not its id.
  if (db::Connection* c = dm.connection())
    grid->setItemDelegateForColumn(
        int(way - columns.begin()),
        new clients::LookupDelegate(clients::CodesById(*c, QString::fromLatin1(records::kPaymentWaysSql)), grid));
}

TfrmBfy::~TfrmBfy() = default;

void TfrmBfy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BitBtn22Click();
}

bool TfrmBfy::listsByNumber() const { return dm_.appState().OpenByDocNo; }

QString TfrmBfy::listSql() const {
  // The document number takes part only when the window lists by number; otherwise an empty text
  // is passed, whatever edt_dh holds.
  return extrafee::ListSql(dtStart->date(), dtEnd->date(), edtCheck->text(), Edit1->text(),
                           listsByNumber() ? edt_dh->text() : QString(), dm_.appState().Product);
}

void TfrmBfy::loadBox() { box_->Load(); }
bool TfrmBfy::commitBox() { return box_->Commit(); }
QWidget* TfrmBfy::firstEdit() const { return box_->edit(QStringLiteral("yj")); }

void TfrmBfy::btnAddClick() {
  AppState& s = dm_.appState();
  if (!s.RightDataOperation) return ui::info(kNoDataRightMessage);
  // The flag narrows a picker that reads shared state, so it is raised only while the picker lives
  // and dropped before the early return below.
  s.PickRentedOnly = true;
  {
    TfrmSel_fw picker(dm_);
    ui::showModal(&picker);
  }
  s.PickRentedOnly = false;
  if (s.CurHouseId.isEmpty()) return;
  // A null balance becomes 0. The id goes through toLongLong, so only digits reach the SQL. The
  // balance is stored before the entry dialog is built.
  s.CurHouseBalance = db::displayText(dm_.connection()->scalar(
      QStringLiteral("select iif(isnull(yskye),0,yskye) from baseinfo where id=") + QString::number(s.CurHouseId.toLongLong())));
  TfrmBfy1 entry(dm_);
  ui::showModal(&entry);
  BitBtn22Click();
}

// An empty result means the fee was posted; otherwise it is the message of the refusal.
QString TfrmBfy::saveRow() {
  const extrafee::SaveResult r = extrafee::Save(dm_, records);
  return r.posted ? QString() : r.message;
}

bool TfrmBfy::deleteRow(QString* message) {
  dm_.appState().CurrentFunctionTitle = extrafee::kTitle;
  return extrafee::Delete(dm_, records, message);
}

void TfrmBfy::PrintClick() {
  // Without a current record there is no id to print.
  if (!records.isOpen() || records.isEmpty()) return;
  PrintExtraFeeVoucher(dm_, records.asInt(QStringLiteral("id")));
}

// The factories keep a reference to dm, so it must outlive every window the dispatcher creates.
void RegisterExtraFeeWindows(Tclass_ctr_form& ctr, DataModule& dm) {
  ctr.RegisterForm(formcode::kExtraFeeEntry, [&dm] { return new TfrmBfy1(dm); }, true);
  ctr.RegisterForm(formcode::kExtraFeeRecords, [&dm] { return new TfrmBfy(dm); }, true);
}

void RegisterExtraFeeForms(Tclass_ctr_form& ctr, DataModule& dm) {
  RegisterExtraFeeWindows(ctr, dm);
  // The reading window prints its payment notices through the batch notice window.
  ctr.RegisterForm(formcode::kBatchNotices, [&dm] { return new TfrmPl_dytzd(dm); }, true);
}
