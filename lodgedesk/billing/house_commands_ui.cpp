/*
 * Hangs the settle, check-out and room-change actions on named buttons of the house window. Each
 * callback works on the house selected when the button is pressed, not when the command was set.
 */
#include "lodgedesk/billing/house_commands_ui.h"

#include "lodgedesk/billing/settle_ui.h"
#include "lodgedesk/billing/uhf1_ui.h"
#include "lodgedesk/billing/usftf_ui.h"
#include "lodgedesk/houses/ufw_ui.h"
#include "platform/ui/dialogs.h"

// The callbacks keep both references, so the window and the data module must outlive the installed
// commands.
void AddBillingCommands(TfrmFw& houses, DataModule& dm) {
  houses.SetCommand(QStringLiteral("btnSettle"), [&dm, &houses] {
    if (!houses.cdsFw.isOpen() || houses.cdsFw.isEmpty()) return ui::info(QStringLiteral("没有房号信息，请先增加房号！"));
    SettleHouseCharges(dm, houses.cdsFw.asString(QStringLiteral("id")));
  });
  houses.SetCommand(QStringLiteral("btnCheckout"), [&dm, &houses] { CheckoutSelectedHouse(dm, houses); });
  houses.SetCommand(QStringLiteral("btnRoomChange"), [&dm, &houses] { MoveSelectedTenancy(dm, houses); });
}
