/*
 * Shows the login modally, ends with code 0 when it was cancelled, and otherwise starts the shell
 * and runs the event loop.
 */
#include <QApplication>

#include "lodgehome/engine/dm_home.h"
#include "lodgehome/program.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "platform/ui/dialogs.h"

int main(int argc, char** argv) {
  home::HomeProgram program(argc, argv);
  {
    home::TLoadForm login(program.dataModule(), program.loginHooks());
    ui::showModal(&login);
  }
  if (program.dataModule().state.LoginCancelled) return 0;
  program.shell().StartRun();
  return QApplication::exec();
}
