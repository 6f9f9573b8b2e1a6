#include "common/billing/payment/settle_ui.h"

#include <QDialog>

#include "common/billing/payment/settle.h"
#include "common/billing/bills/u_kd_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/snapshot.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

std::function<void(const QString&)>& paymentOpener() {
  static std::function<void(const QString&)> opener;
  return opener;
}

void openPayment(const QString& houseCode, const QString& note) {
  if (paymentOpener()) {
    paymentOpener()(houseCode);
    return;
  }
  ui::info(note + QStringLiteral("收费窗口尚在建设中，账单保持未收费状态。"));
}

}  // namespace

void SetPaymentWindowOpener(std::function<void(const QString& houseCode)> opener) {
  paymentOpener() = std::move(opener);
}

void SettleHouseCharges(DataModule& dm, const QString& houseId) {
  AppState& state = dm.appState();
  db::Query bills(dm.connection());
  const bill::SettleStart start = bill::StartSettle(dm, bills, houseId);
  switch (start.next) {
    case bill::SettleStart::Next::Refused:
      ui::info(start.message);
      return;
    case bill::SettleStart::Next::ExistingBill:
      openPayment(start.houseCode, start.houseCode + QStringLiteral("房号%1月的账单已经存在。").arg(start.month));
      break;
    case bill::SettleStart::Next::EnterReadings:
      for (;;) {
        Tfrm_kd entry(bills, dm.appSettings());
        if (ui::showModal(&entry) != QDialog::Accepted) {
          bill::CancelSettle(bills);
          ui::info(QStringLiteral("没有输入水电刻度，账单没有生成。"));
          break;
        }
        const bill::SettleResult r = bill::FinishSettle(dm, bills, houseId, start.month, &start);
        if (r.readingRefused) {
          ui::info(r.message);  // the clerk corrects the readings and confirms again
          continue;
        }
        if (r.posted)
          openPayment(start.houseCode, QStringLiteral("账单%1已生成，应收金额%2元。").arg(r.docNumber, r.due.toText()));
        else if (r.existingBill)
          openPayment(start.houseCode, start.houseCode + QStringLiteral("房号%1月的账单已经存在。").arg(start.month));
        else
          ui::info(r.message);
        break;
      }
      break;
  }
  state.CurrentFunctionCode = 14;
  // The payment may have moved the house's paid-up-to date.
  if (!start.houseCode.isEmpty())
    snapshot::UpdateReminderDate(*dm.connection(), start.houseCode, isOn(dm.appSettings().UtilitiesMonthly));
}

void OpenPaymentWindow(const QString& houseCode, const QString& note) { openPayment(houseCode, note); }
