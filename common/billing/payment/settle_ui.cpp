/*
 * Runs the settle command from the clerk's side: StartSettle prepares the bill row, the reading
 * dialog fills it, FinishSettle posts it, and control passes to whatever payment opener was
 * registered. A refused reading loops back to the dialog on the same row, while the other outcomes
 * leave the loop. The opener is one process-wide function shared by the setter and both ways of
 * opening payment.
 */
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

// With an opener registered the note is dropped; it is shown only in the fallback message.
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

namespace {

// The busy panel from when the house may be settled until the payment window opens or the
// command ends, whichever comes first.
class BusyWhileSettling {
 public:
  explicit BusyWhileSettling(const std::function<void(bool)>& busy) : busy_(busy) {
    if (busy_) busy_(true);
  }
  ~BusyWhileSettling() { done(); }
  // done_ lets the explicit calls and the destructor overlap: busy(false) is sent once at most.
  void done() {
    if (busy_ && !done_) busy_(false);
    done_ = true;
  }

 private:
  // Held by reference, so the caller's function must outlive this object.
  const std::function<void(bool)>& busy_;
  bool done_ = false;
};

}  // namespace

void SettleHouseCharges(DataModule& dm, const QString& houseId, const std::function<void(bool)>& busy) {
  AppState& state = dm.appState();
  db::Query bills(dm.connection());
  const bill::SettleStart start = bill::StartSettle(dm, bills, houseId);
  // Returns before the panel exists, so busy is never called and CurrentFunctionCode stays as it
  // was.
  if (start.next == bill::SettleStart::Next::Refused) return ui::info(start.message);
  BusyWhileSettling panel(busy);
  const auto pay = [&](const QString& note) {
    panel.done();
    openPayment(start.houseCode, note);
  };
  // arg() binds to the literal before the +, so a percent sign in the house code is not taken for
  // a placeholder.
  const QString existing = start.houseCode + QStringLiteral("房号%1月的账单已经存在。").arg(start.month);
  if (start.next == bill::SettleStart::Next::ExistingBill) {
    pay(existing);
  } else {
    for (;;) {
      Tfrm_kd entry(bills, dm.appSettings());
      if (ui::showModal(&entry) != QDialog::Accepted) {
        bill::CancelSettle(bills);
        panel.done();
        ui::info(QStringLiteral("没有输入水电刻度，账单没有生成。"));
        break;
      }
      const bill::SettleResult r = bill::FinishSettle(dm, bills, houseId, start.month, &start);
      if (r.readingRefused) {
        ui::info(r.message);  // the clerk corrects the readings and confirms again
        continue;
      }
      if (r.posted) {
        pay(QStringLiteral("账单%1已生成，应收金额%2元。").arg(r.docNumber, r.due.toText()));
      } else if (r.existingBill) {
        pay(existing);
      } else {
        panel.done();
        ui::info(r.message);
      }
      break;
    }
  }
  panel.done();
  state.CurrentFunctionCode = 14;
  // The payment may have moved the house's paid-up-to date.
  if (!start.houseCode.isEmpty())
    snapshot::UpdateReminderDate(*dm.connection(), start.houseCode, isOn(dm.appSettings().UtilitiesMonthly));
}

void OpenPaymentWindow(const QString& houseCode, const QString& note) { openPayment(houseCode, note); }
