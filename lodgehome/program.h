#pragma once

#include <functional>
#include <memory>

#include "lodgehome/shell/uload_ui.h"

class THomeDM;

namespace home {

class HomeShell;

// lodgehome from its start to the login window: the application, the installation prepared, the
// data module, the online session and the main window with its home windows, shown. The program's
// main and the start-up benchmark both start through it.
class HomeProgram {
 public:
  // Called with a step's name as each step of the start ends.
  using StepDone = std::function<void(const char*)>;

  HomeProgram(int& argc, char** argv, const StepDone& stepDone = {});
  ~HomeProgram();
  HomeProgram(const HomeProgram&) = delete;
  HomeProgram& operator=(const HomeProgram&) = delete;

  THomeDM& dataModule();
  HomeShell& shell();
  TLoadForm::Hooks loginHooks();

 private:
  struct Parts;
  std::unique_ptr<Parts> d_;
};

}  // namespace home
