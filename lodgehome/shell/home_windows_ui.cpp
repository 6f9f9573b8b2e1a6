#include "lodgehome/shell/home_windows_ui.h"

#include "lodgehome/windows/ufw1_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/windows/ufw2_ui.h"
#include "lodgehome/shell/umain_tp_ui.h"

namespace home {

void InstallRoleHomeWindows(HomeShell& shell, THomeDM& dm, const std::function<QString()>& site) {
  shell.SetHomeWindowFactory([&shell, &dm](int role) -> QWidget* {
    // The leader browses; the employee keeps houses and tenancies without the listing fields.
    if (role == int(LoginRole::Leader)) return MakeLeaderHomeWindow(shell.dispatcher(), dm);
    if (role == int(LoginRole::Employee)) return MakeEmployeeHomeWindow(shell.dispatcher(), dm);
    return nullptr;
  });
  // The administrator's home page; the other roles go to the factory above.
  InstallAdministratorHome(shell, dm, site);
}

}  // namespace home
