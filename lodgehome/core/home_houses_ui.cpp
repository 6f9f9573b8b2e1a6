#include "lodgehome/core/home_houses_ui.h"

#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "lodgedesk/houses/ubaseinfo_ui.h"
#include "lodgedesk/houses/ufw_ui.h"

void RegisterHomeHouseWindows(Tclass_ctr_form& dispatcher, DataModule& dm, std::function<void(TfrmFw&)> prepare) {
  RegisterHouseWindow(dispatcher, dm, [&dispatcher, &dm, prepare](TfrmFw& w) {
    w.SetCommand(QStringLiteral("btnBuildings"), [&dispatcher, &dm] {
      // The editor serves the code that is current while it is open and gives back the
      // previous one when it closes; the house window's own code follows.
      AppState& s = dm.appState();
      const int own = s.CurrentFunctionCode;
      s.PreviousFunctionCode = own;
      s.CurrentFunctionCode = 81;
      dispatcher.OpenForm(81, QStringLiteral("房屋楼栋"));
      s.CurrentFunctionCode = own;
    });
    if (prepare) prepare(w);
  });
  RegisterBaseinfoForm(dispatcher, dm);
}
