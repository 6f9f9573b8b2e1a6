/*
 * Builds the paths of files beside the program: installDir() picks the folder anew at each call,
 * so a later setInstallDir() takes effect at once, and the other functions place names in it.
 */
#include "platform/core/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace paths {
namespace {
QString& configured() {
  static QString dir;
  return dir;
}
}  // namespace

QString installDir() {
  if (!configured().isEmpty()) return configured();
  const QString env = qEnvironmentVariable("LODGE_HOME");
  if (!env.isEmpty()) return QDir(env).absolutePath();
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void setInstallDir(const QString& dir) {
  // An empty dir clears the setting, and installDir() goes back to the environment and the
  // executable's folder.
  configured() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString installFile(const QString& name) { return QDir(installDir()).filePath(name); }

QString mapWindowsPath(const QString& path) {
  QString p = path;
  // A drive letter ("c:\\...") means "beside the program": keep the last component only.
  if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter()) {
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return installFile(p.section(QLatin1Char('/'), -1));
  }
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(p)) return p;
  return QDir::cleanPath(installFile(p));
}

QString dayLogFile(const QString& dateText) {
  // The drive letter sends the name down the first branch of mapWindowsPath(), which places it in
  // the installation folder.
  return mapWindowsPath(QStringLiteral("c:\\") + dateText + QStringLiteral("Log.Txt"));
}

}  // namespace paths
