#include "platform/ui/program.h"

#include <QDir>
#include <QLocale>
#include <cstdio>
#include <exception>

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
