#include "lodgehome/shell/home_houses_ui.h"

#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_ui.h"
#include "lodgehome/windows/ufw1_ui.h"
#include "lodgehome/windows/ufw2_ui.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/houses/house_records.h"
#include "common/houses/uplfh_ui.h"
#include "platform/ui/dialogs.h"

namespace {

// The commands on the selected house: the shared ones of the house window with lodgehome as the
// running product (a let or vacant house refused as each needs), settling under 28, check-in,
// check-out and extra fees. The window puts its own code (14, or 68 in the employee's window)
// back after each.
void addTenancyCommands(TfrmFw& w, Tclass_ctr_form& dispatcher, DataModule& dm) {
  AddHouseCommands(w, dm);
  AddCheckinCommands(w, dm);  // a let house is refused; the check-in window carries 26 while open
  AddSettleCommand(w, dm);  // refuses a vacant house
  w.SetCommand(QStringLiteral("btnCheckout"), [&dm, &w] { CheckoutSelectedHouse(dm, w); });
  w.SetCommand(QStringLiteral("btnExtraFee"), [&dm, &w] { OpenExtraFeeOfHouse(dm, w.cdsFw); });
  w.SetCommand(QStringLiteral("btnBuildings"),
               [&dispatcher, &dm] { OpenFunction(dispatcher, dm, 81, QStringLiteral("房屋楼栋")); });
  w.SetCommand(QStringLiteral("btnSettings"),
               [&dispatcher, &dm] { OpenFunction(dispatcher, dm, 5, QStringLiteral("基本设置")); });
  w.SetCommand(QStringLiteral("btnClients"),
               [&dispatcher, &dm] { OpenFunction(dispatcher, dm, 13, QStringLiteral("客户资料")); });
}

}  // namespace

void RegisterHomeHouseWindows(Tclass_ctr_form& dispatcher, DataModule& dm, std::function<void(TfrmFw&)> prepare,
                              QWidget* keeper) {
  auto batch = std::make_shared<QPointer<TfrmPlfh>>();
  QPointer<QWidget> owner(keeper);
  RegisterHouseWindow(dispatcher, dm, [&dispatcher, &dm, prepare, batch, owner](TfrmFw& w) {
    addTenancyCommands(w, dispatcher, dm);
    if (owner)
      w.SetCommand(QStringLiteral("btnBatch"), [&dm, batch, owner] {
        if (!*batch && owner) *batch = new TfrmPlfh(dm, owner);
        if (*batch) ui::showModal(batch->data());
      });
    if (prepare) prepare(w);
  });
  RegisterBaseinfoForm(dispatcher, dm);
}

namespace {

void openWith(Tclass_ctr_form& dispatcher, DataModule& dm, int code, const QString& title,
              const std::function<void(QDialog*)>& prepare) {
  // The window serves the code that is current while it is open and gives back the previous
  // one when it closes; the opener's own code follows.
  AppState& s = dm.appState();
  const int own = s.CurrentFunctionCode;
  s.PreviousFunctionCode = own;
  s.CurrentFunctionCode = code;
  dispatcher.OpenForm(code, title, prepare);
  s.CurrentFunctionCode = own;
}

}  // namespace

void OpenFunction(Tclass_ctr_form& dispatcher, DataModule& dm, int code, const QString& title) {
  openWith(dispatcher, dm, code, title, {});
}

TfrmFw1* MakeEmployeeHomeWindow(Tclass_ctr_form& dispatcher, DataModule& dm) {
  auto* w = new TfrmFw1(dm);
  addTenancyCommands(*w, dispatcher, dm);
  return w;
}

TfrmFw2* MakeLeaderHomeWindow(Tclass_ctr_form& dispatcher, DataModule& dm) {
  auto* w = new TfrmFw2(dm);
  const std::pair<const char*, int> functions[] = {
      {"btnClients", 13}, {"btnMonthReport", 115}, {"btnDayReport", 119}, {"btnAnalysis", 10}, {"btnDevices", 201}};
  for (const auto& [name, code] : functions) {
    QString title;
    for (const auto& [button, caption] : TfrmFw2::ReportButtons())
      if (QLatin1String(button) == QLatin1String(name)) title = QString::fromUtf8(caption);
    w->SetCommand(QLatin1String(name), [&dispatcher, &dm, code = code, title] { OpenFunction(dispatcher, dm, code, title); });
  }
  w->SetCommand(QStringLiteral("mnuContract"), [&dispatcher, &dm, w] {
    const QString house = w->cdsFw.isOpen() && !w->cdsFw.isEmpty() ? w->cdsFw.asString(QStringLiteral("code")) : QString();
    openWith(dispatcher, dm, 26, QStringLiteral("查看入住合同"), [house](QDialog* form) {
      if (auto* check = form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))) check->setText(house);
    });
  });
  return w;
}
