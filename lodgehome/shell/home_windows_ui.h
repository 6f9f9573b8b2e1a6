#pragma once
// The home window of each login role, as the program installs them on its shell: the employee's
// house window, the administrator's home page and the leader's browse-only list.
#include <QString>
#include <functional>

class THomeDM;

namespace home {

class HomeShell;

// site gives the listing site the administrator's home page opens (may be null).
void InstallRoleHomeWindows(HomeShell& shell, THomeDM& dm, const std::function<QString()>& site);

}  // namespace home
