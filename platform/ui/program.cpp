#include "platform/ui/program.h"

#include <QDir>
#include <QLocale>

#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_dialogs.h"

namespace ui {

void startProgram(QApplication& app, const QString& name, const QString& title) {
  app.setApplicationName(name);
  app.setApplicationDisplayName(title);
  const QStringList args = app.arguments();
  const int i = args.indexOf(QStringLiteral("--home"));
  if (i >= 0 && i + 1 < args.size()) {
    QDir().mkpath(args.at(i + 1));
    paths::setInstallDir(args.at(i + 1));
  }
  // Chinese texts and "yyyy-MM-dd" dates for this program only; the desktop's settings stay.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  setProgramTitle(title);
  installQtDialogs();
}

}  // namespace ui
