#include "lodgehome/program.h"

#include <QFileInfo>
#include <optional>

#include "common/clients/ascidnum.h"
#include "common/engine/settings.h"
#include "common/shell/print_environment.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/online/online_session.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/home_windows_ui.h"
#include "lodgehome/shell/umain_tp_ui.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/default_templates.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"
#include "platform/ui/qt_dialogs.h"

namespace home {

namespace {

// A new installation gets its data file with the settings row and the administrator, and the
// default report templates, display names and the region file of ID numbers. A data file made
// now also gets the common house types and payment ways, so the first house can be saved. A data
// file with content is left to the login, which opens it and says what is wrong with it.
void prepareInstallation() {
  const QFileInfo dataFile(AppDir() + QStringLiteral("fw.mdb"));
  if (!dataFile.exists() || dataFile.size() == 0) {
    QString error;
    const bool newDataFile = !dataFile.exists();
    const auto data = db::Connection::openOrCreate(dataFile.filePath(), &error);
    if (!data || (newDataFile && !db::writeStarterData(data->handle(), &error))) ui::info(error);
  }
  report::installDefaultTemplates(nullptr, report::kHomeTemplates);
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();
}

// The web pages share one OpenGL context: set before the application exists.
int& beforeApplication(int& argc) {
  SetUpWebEngine();
  return argc;
}

}  // namespace

struct HomeProgram::Parts {
  ui::Application app;
  std::optional<THomeDM> dataModule;
  std::optional<OnlineSession> online;
  std::optional<HomeShell> shell;
  std::optional<DmPrintEnvironment> printEnvironment;

  Parts(int& argc, char** argv) : app(beforeApplication(argc), argv) {}
};

HomeProgram::HomeProgram(int& argc, char** argv, const StepDone& stepDone) : d_(std::make_unique<Parts>(argc, argv)) {
  auto step = [&stepDone](const char* name) {
    if (stepDone) stepDone(name);
  };
  ui::startProgram(d_->app, QStringLiteral("lodgehome"), QStringLiteral("云栖宝(安居版)"));
  step("application");
  prepareInstallation();
  step("installation files");

  THomeDM& dataModule = d_->dataModule.emplace();
  dataModule.state.Product = ProductKind::Home;
  OnlineSession& online = d_->online.emplace(AppDir());
  HomeShell& shell = d_->shell.emplace(dataModule, *GetCtrForm());
  shell.SetOnlineSession(&online);
  InstallRoleHomeWindows(shell, dataModule, [&online] { return online.state().ServiceCitySite; });
  report::setPrintEnvironment(&d_->printEnvironment.emplace(dataModule));
  step("main window");

  ui::showMainWindow(&shell.window());
  ui::closeOnTerminateRequest(&shell.window());
  step("main window shown");
}

HomeProgram::~HomeProgram() = default;

THomeDM& HomeProgram::dataModule() { return *d_->dataModule; }

HomeShell& HomeProgram::shell() { return *d_->shell; }

TLoadForm::Hooks HomeProgram::loginHooks() { return d_->shell->loginHooks(); }

}  // namespace home
