// One start of lodgehome for startup_bench, in a process that loads what lodgehome loads:
//
//   startup_home_child DIR MODE LAUNCHED_MS   (MODE 3 管理员, 4 员工, 5 领导, 0 up to the login window)
//
// Starts as the program does, shows the login window and prints "login <ms>" (from LAUNCHED_MS),
// then logs in as the administrator in the role and prints "home <ms>" (from 确定 to the role's
// home window shown). With STARTUP_PARTS set it also prints each step's time.
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include "lodgehome/engine/dm_home.h"
#include "lodgehome/program.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/umain_ui.h"
#include "platform/db/schema.h"
#include "startup_child.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int role = QByteArray(argv[2]) == "4" ? 0 : QByteArray(argv[2]) == "5" ? 2 : 1;
  const char* launched = argv[3];
  qputenv("LODGE_HOME", argv[1]);
  startup::Steps steps;
  home::HomeProgram program(argc, argv, std::ref(steps));
  home::HomeShell& shell = program.shell();

  home::TLoadForm login(program.dataModule(), program.loginHooks());
  startup::showLogin(login, steps, launched);
  if (QByteArray(argv[2]) == "0") return 0;

  QElapsedTimer t;
  t.start();
  login.findChild<QLineEdit*>(QStringLiteral("code9"))->setText(QString::fromUtf8(db::kAdminCode));
  login.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1_%1").arg(role))->setChecked(true);
  login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
  const bool accepted = login.isHidden() && login.result() == QDialog::Accepted;
  if (accepted) shell.StartRun();
  startup::settle();
  const qint64 home = t.elapsed();
  const int homeWindows = shell.window().MdiArea()->subWindowList().size();
  const bool shown = accepted && homeWindows == 1 && (role != 1 || !shell.alarms().vacant.isEmpty());
  std::printf("home %lld\n", shown ? home : -1);
  std::fflush(stdout);
  return shown ? 0 : 1;
}
