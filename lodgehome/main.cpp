#include <QApplication>
#include <QFileInfo>

#include "common/engine/settings.h"
#include "common/shell/print_environment.h"
#include "common/clients/ascidnum.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/home_windows_ui.h"
#include "lodgehome/online/online_session.h"
#include "lodgehome/shell/umain_tp_ui.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"
#include "platform/ui/qt_dialogs.h"

int main(int argc, char** argv) {
  home::SetUpWebEngine();
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgehome"), QStringLiteral("云栖宝(安居版)"));

  // A new installation gets its data file with the settings row and the administrator, and the
  // default report templates, display names and the region file of ID numbers. A data file made
  // now also gets the common house types and payment ways, so the first house can be saved.
  QString error;
  {
    const QString dataFile = AppDir() + QStringLiteral("fw.mdb");
    const bool newDataFile = !QFileInfo::exists(dataFile);
    const auto data = db::Connection::openOrCreate(dataFile, &error);
    if (!data || (newDataFile && !db::writeStarterData(data->handle(), &error))) ui::info(error);
  }
  report::installDefaultTemplates(nullptr, report::kHomeTemplates);
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();

  THomeDM dataModule;
  dataModule.state.Product = ProductKind::Home;
  OnlineSession online(AppDir());
  home::HomeShell shell(dataModule, *GetCtrForm());
  shell.SetOnlineSession(&online);
  home::InstallRoleHomeWindows(shell, dataModule, [&online] { return online.state().ServiceCitySite; });
  DmPrintEnvironment printEnvironment(dataModule);
  report::setPrintEnvironment(&printEnvironment);
  report::TFrmPreView::instance();

  home::TfrmMain& window = shell.window();
  ui::showMainWindow(&window);
  ui::closeOnTerminateRequest(&window);
  {
    home::TLoadForm login(dataModule, shell.loginHooks());
    ui::showModal(&login);
  }
  if (dataModule.state.LoginCancelled) return 0;
  shell.StartRun();
  return app.exec();
}
