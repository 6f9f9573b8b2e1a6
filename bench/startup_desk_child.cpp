// One start of lodgedesk for startup_bench, in a process that loads what lodgedesk loads:
//
//   startup_desk_child DIR MODE LAUNCHED_MS   (MODE 1 财务界面, 2 业务界面, 0 up to the login window)
//
// Starts as the program does, shows the login window and prints "login <ms>" (from LAUNCHED_MS),
// then logs in as the administrator in the mode and prints "home <ms>" (from 确定 to the home page
// shown). With STARTUP_PARTS set it also prints each step's time, and the connection, the start-up
// maintenance and the home page alone; with LODGE_SHOTS naming a folder, pictures of the login
// window and of the home page.
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include "lodgedesk/engine/dm.h"
#include "lodgedesk/program.h"
#include "lodgedesk/shell/umain.h"
#include "lodgedesk/shell/umain_tp.h"
#include "common/shell/ctr_form.h"
#include "startup_child.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const bool business = QByteArray(argv[2]) == "2";
  const char* launched = argv[3];
  qputenv("LODGE_HOME", argv[1]);
  startup::Steps steps;
  DeskProgram program(argc, argv, std::ref(steps));
  TDM& dataModule = program.dataModule();
  TfrmMain& window = program.window();

  TLoadForm login(dataModule, program.loginHooks());
  startup::showLogin(login, steps, launched);
  if (QByteArray(argv[2]) == "0") return 0;
  const QString shots = qEnvironmentVariable("LODGE_SHOTS");
  if (!shots.isEmpty()) login.grab().save(shots + QStringLiteral("/startup_login.png"));

  QElapsedTimer t;
  if (steps.on()) {
    t.start();
    dataModule.ConnectDatabase(dataModule.settings.ServerIp);
    std::printf("part connect %lld\n", t.restart());
    dataModule.StartupMaintenance();
    std::printf("part maintenance %lld\n", t.restart());
    { TfrmMain_tp page(dataModule, *GetCtrForm()); std::printf("part home page %lld\n", t.elapsed()); }
    dataModule.state.StartupMaintenanceDone = false;
  }
  t.start();
  login.findChild<QRadioButton*>(business ? QStringLiteral("RadioButton2") : QStringLiteral("RadioButton1"))->setChecked(true);
  login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
  startup::settle();
  const qint64 home = t.elapsed();
  const bool shown = login.isHidden() && window.MdiArea()->subWindowList().size() == 1;
  std::printf("home %lld\n", shown ? home : -1);
  if (!shots.isEmpty())
    window.grab().save(shots + (business ? QStringLiteral("/startup_business.png") : QStringLiteral("/startup_home.png")));
  std::fflush(stdout);
  return shown ? 0 : 1;
}
