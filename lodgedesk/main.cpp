/*
 * Answers a version request and exits, or shows the login window and then runs the program unless
 * the login was cancelled.
 */
#include "lodgedesk/program.h"
#include "lodgedesk/engine/dm.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"

int main(int argc, char** argv) {
  if (ui::printVersionIfAsked(argc, argv, "lodgedesk")) return 0;
  DeskProgram program(argc, argv);
  {
    TLoadForm login(program.dataModule(), program.loginHooks());
    ui::showModal(&login);
  }
  if (program.dataModule().state.LoginCancelled) return 0;
  return program.runAfterLogin();
}
