/*
 * Opens the updater's window on settings worked out in a fixed order: the program's folder comes
 * first, because the server setting is read from the login.ini in that folder.
 */
#include <QApplication>
#include <QDir>

#include "cs_library/csAllClass.h"
#include "lodgepatch/unit1_ui.h"
#include "lodgepatch/update_road.h"
#include "platform/ui/program.h"

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgepatch"), TForm1::Caption());
  lodgepatch::UpdateSettings settings;
  settings.programDir = lodgepatch::ProgramDirFor(QCoreApplication::applicationDirPath(), QDir::currentPath());
  settings.server = lodgepatch::ServerAddressSetting(QDir(settings.programDir).filePath(QStringLiteral("login.ini")));
  TForm1 window(settings, GetAllClass().SystemBase);
  window.show();
  return app.exec();
}
