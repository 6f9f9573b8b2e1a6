#include "platform/ui/program.h"

#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <cstdio>
#include <exception>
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
  // One icon set for toolbars and dialogs; the style's own icons stand in where it is missing.
  QIcon::setThemeName(QString::fromLatin1(kIconTheme));
  installEnterNavigation(app);
  installQtDialogs();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportEscapedException(QString::fromUtf8(e.what()));
  } catch (...) {
    reportEscapedException(QStringLiteral("未知错误"));
  }
  return false;
}

void reportEscapedException(const QString& what) {
  static bool reporting = false;
  const QString text = QStringLiteral("操作未能完成：\n") + what;
  std::fprintf(stderr, "%s\n", qPrintable(text));
  if (reporting) return;
  reporting = true;
  try {
    info(text);
  } catch (...) {
  }
  reporting = false;
}

}  // namespace ui
