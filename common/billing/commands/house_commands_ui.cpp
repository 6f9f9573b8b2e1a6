/*
 * Ties the house window's buttons and menu items to handlers that act on the row selected in cdsFw
 * when the command is used. A typical handler checks the user's right, then that a house is there,
 * then reads what it needs and opens a window or prints. The handlers keep references to the
 * window, the data module and the dataset, so these must live as long as the commands do. Opened
 * windows get their input through AppState, through a callback that fills controls found by object
 * name, or as plain arguments.
 */
#include "common/billing/commands/house_commands_ui.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "cs_library/csAllClass.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/checkout/uhzh_ui.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/checkin_slip.h"
#include "common/engine/dm_api.h"
#include "common/engine/snapshot.h"
#include "common/houses/house_records.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ubaseinfo.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "common/reports/house_overview.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/report/printing_ui.h"
#include "platform/report/row_source.h"
#include "common/billing/checkout/uhf1_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/houses/ufw_ui.h"
#include "platform/ui/dialogs.h"

void AddSettleCommand(TfrmFw& houses, DataModule& dm) {
  houses.SetCommand(QStringLiteral("btnSettle"), [&dm, &houses] {
    // Tested at each use, not at registration, because the house list can be empty now and filled
    // later.
    if (!houses.cdsFw.isOpen() || houses.cdsFw.isEmpty()) return ui::info(QStringLiteral("没有房号信息，请先增加房号！"));
    SettleHouseCharges(dm, houses.cdsFw.asString(QStringLiteral("id")), [&houses](bool busy) { houses.ShowBusy(busy); });
  });
}

void AddBillingCommands(TfrmFw& houses, DataModule& dm) {
  AddSettleCommand(houses, dm);
  houses.SetCommand(QStringLiteral("btnCheckout"), [&dm, &houses] { CheckoutSelectedHouse(dm, houses); });
  houses.SetCommand(QStringLiteral("btnRoomChange"), [&dm, &houses] { MoveSelectedTenancy(dm, houses); });
  houses.SetCommand(QStringLiteral("btnExtraFee"), [&dm, &houses] { OpenExtraFeeOfHouse(dm, houses.cdsFw); });
  AddHouseCommands(houses, dm);
}

namespace {

// Shared by the slip and contract prints, which both refuse a house whose expand10 is false.
const QString kNotLetForPrint = QStringLiteral("房号还没入住,不能打印");

// Hands the selected house over to the window about to open.
void handOver(DataModule& dm, const db::Query& h) {
  // The three values belong together: a window that reads CurHouseId with another house's code or
  // branch would mix two houses, so set them from one row.
  AppState& st = dm.appState();
  st.CurHouseId = h.asString(QStringLiteral("id"));
  st.CurHouseCode = h.asString(QStringLiteral("code"));
  st.CurHouseBranch = h.asString(QStringLiteral("expand30"));
}

// Callers return without a message when this is false, so a command on an empty list simply does
// nothing.
bool hasHouse(const db::Query& h) { return h.isOpen() && !h.isEmpty(); }

// Opens a registered window with the current function code set for the time it is open; the
// house window's own code (14, or 68 for lodgehome's employee window) follows.
void openUnderCode(DataModule& dm, const TfrmFw& houses, int code, const QString& caption,
                   const std::function<void(QDialog*)>& prepare) {
  AppState& st = dm.appState();
  st.CurrentFunctionCode = code;
  GetCtrForm()->OpenForm(code, caption, prepare);
  // The code comes from the window and not from a value saved before the call, so nested or
  // repeated openings still end on the house window's own code.
  st.CurrentFunctionCode = houses.WindowCode();
}

// lodgehome keeps no document numbers: its slips name the tenancy by its id, with its product line.
void addProductMemos(DataModule& dm, report::PrintJob& job, const report::RowSource& rows) {
  const ProductKind product = dm.appState().Product;
  bill::AddProductFooter(job, product);
  // The id is taken from the first row, so an empty source gets the footer but no number.
  if (product == ProductKind::Home && rows.rowCount() > 0)
    job.memos.insert(QStringLiteral("Memo_dh"),
                     QStringLiteral("单号：") + rows.value(0, rows.fieldIndex(QStringLiteral("id"))).toString());
}

// The check-in receipt or the deposit note of the house's current stay.
void printCheckinSlip(DataModule& dm, const db::Query& h, bool receipt) {
  if (!hasHouse(h)) return;
  CheckinSlip slip;
  // Loading comes before the let test: a house without slip data is told there is nothing to
  // print, and only one whose slip loads can get the not-let message.
  if (!LoadCheckinSlip(*dm.connection(), h.asInt(QStringLiteral("id")), receipt, slip))
    return ui::info(QStringLiteral("没有数据打印"));
  if (!h.asBool(QStringLiteral("expand10"))) return ui::info(kNotLetForPrint);
  report::PrintJob job;
  // The same flag that chose the data in LoadCheckinSlip chooses the template, so the two must
  // stay in step.
  job.templateName = receipt ? QStringLiteral("receipt.frf") : QStringLiteral("yajin.frf");
  job.memos.insert(QStringLiteral("dxze1"), bill::Capitals(slip.inWords));
  addProductMemos(dm, job, slip.rows);
  report::printDocument(job, slip.rows);
}

// The contract's rows, with the house's facilities (clause 6) in fwmemo: the house's note, else
// its devices by name and count, else a line to be filled in by hand.
report::MemoryRowSource contractRows(const db::Query& print, const Settings& settings) {
  const QStringList fields = print.fieldNames();
  report::MemoryRowSource rows(fields);
  // Negative when the query has no fwmemo column; the rows are then copied unchanged.
  const int memo = print.fieldIndex(QStringLiteral("fwmemo"));
  for (int r = 0; r < print.recordCount(); ++r) {
    QVariantList values;
    for (int f = 0; f < fields.size(); ++f) values << print.valueAt(r, f);
    if (memo >= 0 && values[memo].toString().trimmed().isEmpty()) {
      QStringList devices;
      // Device d pairs the count column sbsl plus d with DeviceNames[d], so both are numbered from
      // 1 and the names need an index 20.
      for (int d = 1; d <= 20; ++d) {
        const int count = print.valueAt(r, print.fieldIndex(QStringLiteral("sbsl%1").arg(d))).toInt();
        const QString name = settings.DeviceNames[size_t(d)].trimmed();
        // The number is printed from two pieces up: a count of 2 gives the name followed by 2个, a
        // count of 1 the bare name, and a count of 0 or a blank name leaves the device out.
        if (count > 0 && !name.isEmpty()) devices << (count > 1 ? name + QString::number(count) + QStringLiteral("个") : name);
      }
      values[memo] = devices.isEmpty() ? QStringLiteral("＿＿＿＿＿＿＿＿＿＿") : devices.join(QStringLiteral("、"));
    }
    rows.addRow(values);
  }
  return rows;
}

void printContract(DataModule& dm, const TfrmFw& houses, const db::Query& h) {
  if (!hasHouse(h)) return;
  if (!h.asBool(QStringLiteral("expand10"))) return ui::info(kNotLetForPrint);
  QString sql;
  // BuildSql writes the contract statement for this house id into sql, which is then opened on the
  // same data module's connection.
  dm.BuildSql(19, h.asString(QStringLiteral("id")), QString(), true, sql);
  db::Query print(dm.connection());
  print.open(sql);
  // A query without rows ends quietly here, unlike the slip print, which reports that it has no
  // data.
  if (print.isEmpty()) return;
  report::PrintJob job;
  job.templateName = QStringLiteral("contract.frf");
  job.memos.insert(QStringLiteral("Memofh"), h.asString(QStringLiteral("code")));
  bill::AddProductFooter(job, dm.appState().Product);
  // The employee window prints the configured client company as the tenant's.
  if (houses.WithoutListing()) job.memos.insert(QStringLiteral("Memocz"), dm.appSettings().DefaultClientCompany);
  report::printDocument(job, contractRows(print, dm.appSettings()));
}

}  // namespace

void OpenHouseLedger(const QString& houseCode, const QString& tenant) {
  // The callback fills the form by object name and skips a control that is not found, so renaming
  // one in the ledger window silently loses its preset. CurrentFunctionCode is not touched on this
  // path.
  GetCtrForm()->OpenForm(2, QStringLiteral("对帐审核"), [&](QDialog* form) {
    const QDate today = Clock::today();
    if (auto* d = form->findChild<QDateEdit*>(QStringLiteral("dtStart"))) d->setDate(overview::OneYearBack(today));
    if (auto* d = form->findChild<QDateEdit*>(QStringLiteral("dtEnd"))) d->setDate(today);
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))) e->setText(houseCode);
    if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit1"))) e->setText(tenant);
  });
}

void AddHouseCommands(TfrmFw& houses, DataModule& dm) {
  // Refers to the window's own dataset, so handlers that capture it read the row selected at that
  // moment, long after this function has returned.
  db::Query& h = houses.cdsFw;
  houses.SetCommand(QStringLiteral("btnDetails"), [&dm, &houses, &h] {
    // Rights are checked before the selection, so a user without the right gets the refusal even
    // on an empty list.
    if (!dm.appState().RightViewHouseDetail) return ui::info(QStringLiteral("你没有对帐审核权力，不能进行操作！"));
    if (!hasHouse(h)) return;
    OpenHouseLedger(h.asString(QStringLiteral("code")), houses.SelectedTenant());
  });
  houses.SetCommand(QStringLiteral("mnuContract"), [&dm, &houses, &h] {
    if (!dm.appState().RightEditContract) return ui::info(QStringLiteral("你没有错误纠正权力，不能进行操作！"));
    if (!hasHouse(h)) return;
    // Copied before the window opens, so the preset search does not depend on where the dataset
    // stands by then.
    const QString code = h.asString(QStringLiteral("code"));
    openUnderCode(dm, houses, 26, QStringLiteral("查看入住合同并纠正"), [&](QDialog* form) {
      if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))) e->setText(code);
    });
  });
  houses.SetCommand(QStringLiteral("mnuForceChange"), [&dm, &houses, &h] {
    if (!dm.appState().RightForceHouseChange)
      return ui::info(QStringLiteral("你没有房屋信息强行变更权力，不能进行操作！"));
    if (!hasHouse(h)) return;
    // Used again after the window closes: the reminder date must be updated for the house the
    // change was opened on, even if the dataset was reloaded or moved in between. The update runs
    // whatever the user did in that window.
    const QString code = h.asString(QStringLiteral("code"));
    OpenForcedChange(dm, &houses, code);
    // lodgehome keeps no reminder dates.
    if (dm.appState().Product != ProductKind::Home)
      snapshot::UpdateReminderDate(*dm.connection(), code, isOn(dm.appSettings().UtilitiesMonthly));
  });
  houses.SetCommand(QStringLiteral("btnBooking"), [&dm, &houses, &h] {
    if (!dm.appState().RightBooking) return ui::info(QStringLiteral("你没有订房权力，不能进行操作！"));
    if (!hasHouse(h)) return;
    // Comes before the booking window is built, so that its constructor can already find the house
    // in AppState.
    handOver(dm, h);
    Tfrm_df booking(dm, &houses);
    booking.HouseLabel()->setText(h.asString(QStringLiteral("code")));
    ui::showModal(&booking);
  });
  houses.SetCommand(QStringLiteral("mnuDepositOffset"), [&dm, &houses, &h] {
    if (!dm.appState().RightBooking) return ui::info(QStringLiteral("你没有订房权力，不能进行操作！"));
    if (!hasHouse(h)) return;
    const QString code = h.asString(QStringLiteral("code")), tenant = houses.SelectedTenant();
    openUnderCode(dm, houses, BaseinfoCode::Booking, QStringLiteral("订房订金对冲"), [&](QDialog* form) {
      // The preset is skipped when the form opened under the booking code is not a TfrmBaseinfo.
      if (auto* editor = dynamic_cast<TfrmBaseinfo*>(form)) editor->PresetBookingSearch(code, tenant, QDate(2010, 1, 1));
    });
  });
  houses.SetCommand(QStringLiteral("mnuEditTenant"), [&dm, &h] {
    if (!hasHouse(h)) return;
    // Only the id goes through AppState here, since the code is passed as an argument; the tenant
    // change below passes both and leaves AppState alone.
    dm.appState().CurHouseId = h.asString(QStringLiteral("id"));
    EditTenantOfHouse(dm, h.asString(QStringLiteral("code")));
  });
  houses.SetCommand(QStringLiteral("mnuChangeTenant"), [&dm, &h] {
    if (!hasHouse(h)) return;
    ChangeTenantOfHouse(dm, h.asString(QStringLiteral("id")), h.asString(QStringLiteral("code")));
  });
  houses.SetCommand(QStringLiteral("btnPrintContract"), [&dm, &houses, &h] { printContract(dm, houses, h); });
  // True prints the check-in receipt, false on the next line the deposit note; both go through the
  // same checks.
  houses.SetCommand(QStringLiteral("btnPrintReceipt"), [&dm, &h] { printCheckinSlip(dm, h, true); });
  houses.SetCommand(QStringLiteral("btnPrintDeposit"), [&dm, &h] { printCheckinSlip(dm, h, false); });
}
