#pragma once

#include <functional>
#include <memory>

#include "lodgedesk/shell/uload.h"

class TDM;
class TfrmMain;

// lodgedesk from its start to the login window: the application, the installation prepared, the
// data module, the main window with its commands and windows registered and shown. The program's
// main and the start-up benchmark both start through it.
class DeskProgram {
 public:
  // Called with a step's name as each step of the start ends.
  using StepDone = std::function<void(const char*)>;

  DeskProgram(int& argc, char** argv, const StepDone& stepDone = {});
  ~DeskProgram();
  DeskProgram(const DeskProgram&) = delete;
  DeskProgram& operator=(const DeskProgram&) = delete;

  TDM& dataModule();
  TfrmMain& window();
  // What the login window does to the main window: the home page or the dashboard, the toolbar.
  TLoadForm::Hooks loginHooks();
  // After a login: the region file, the login's commands, the first windows and the event loop.
  int runAfterLogin();

 private:
  struct Parts;
  std::unique_ptr<Parts> d_;
};
