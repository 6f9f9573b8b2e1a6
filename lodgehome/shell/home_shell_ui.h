#pragma once
// lodgehome's shell: the main window with its dispatcher, the functions registered on it, the
// login hooks and the home window of the login role.
#include <QPointer>
#include <functional>

#include "common/shell/ctr_form.h"
#include "lodgehome/engine/home_alarms.h"
#include "lodgehome/shell/uload_ui.h"
#include "lodgehome/shell/umain_ui.h"

class THomeDM;
class OnlineSession;
class QWidget;

namespace home {

class HomeShell {
 public:
  // Builds the main window and binds its actions to the dispatcher; the window is not shown.
  HomeShell(THomeDM& dm, Tclass_ctr_form& dispatcher);
  ~HomeShell();

  TfrmMain& window() { return window_; }
  Tclass_ctr_form& dispatcher() { return ctr_; }

  // The home window of a role (0 员工, 1 管理员, 2 领导), created by the login once; installed by
  // the work that builds them. Until then code 68 leaves the main window as it is.
  void SetHomeWindowFactory(std::function<QWidget*(int role)> factory) { homeFactory_ = std::move(factory); }
  // The factory installed so far (a new one may hand the other roles to it).
  const std::function<QWidget*(int role)>& HomeWindowFactory() const { return homeFactory_; }
  QWidget* homeWindow() const { return home_; }
  // The administrator's counters as the last login computed them.
  const HomeAlarms& alarms() const { return alarms_; }

  // The online service of the run: the login fetches the account's settings, the timer publishes
  // vacant houses until the service says stop, 闲置房推广 opens the web promotion, and closing
  // the main window closes the channel.
  void SetOnlineSession(OnlineSession* session);

  // The login hooks over this window: caption, status panels, home window and counters.
  TLoadForm::Hooks loginHooks();
  // After an accepted login: tool bar by role and rights, region codes, the home action, the
  // timer and the web-promotion button.
  void StartRun();

 private:
  // HomeAlarmCounts: the role's home window once, and the administrator's counters.
  void createHomeWindow();

  THomeDM& dm_;
  Tclass_ctr_form& ctr_;
  FunctionState functions_;
  TfrmMain window_;
  std::function<QWidget*(int)> homeFactory_;
  QPointer<QWidget> home_;
  HomeAlarms alarms_;
  OnlineSession* online_ = nullptr;
};

}  // namespace home
