#include "platform/ui/program.h"

#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/enter_navigation.h"
#include "platform/ui/qt_dialogs.h"

namespace ui {

bool installQtTranslations(QApplication& app) {
  auto* qt = new QTranslator(&app);
  if (!qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  return app.installTranslator(qt);
}

void useIconTheme() {
  // Not every platform plugin names the desktop's icon folders: add them.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                      QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QString::fromLatin1(kIconTheme));
}

void startProgram(QApplication& app, const QString& name, const QString& title) {
  // No display name: the desktop would append it to every caption, message boxes included.
  app.setApplicationName(name);
  app.setApplicationVersion(QStringLiteral(LODGE_VERSION));
  const QStringList args = app.arguments();
  const int i = args.indexOf(QStringLiteral("--home"));
  if (i >= 0 && i + 1 < args.size()) {
    QDir().mkpath(args.at(i + 1));
    paths::setInstallDir(args.at(i + 1));
  }
  // Chinese texts and "yyyy-MM-dd" dates for this program only; the desktop's settings stay.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  setProgramTitle(title);
  installQtTranslations(app);
  useIconTheme();
  installEnterNavigation(app);
  installQtDialogs();
}

}  // namespace ui
