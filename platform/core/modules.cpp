/*
 * Finds a function by name in a shared library: resolve() walks the folders of searchPath() in
 * order and returns the first match, or null with the reason it met last.
 */
#include "platform/core/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace modules {

QStringList searchPath() {
  QStringList dirs;
  // applicationDirPath() needs an application object, so before one exists just the build's folder
  // is searched.
  if (QCoreApplication::instance()) dirs << QCoreApplication::applicationDirPath();
  dirs << QStringLiteral(LODGE_MODULE_DIR);
  return dirs;
}

QFunctionPointer resolve(const char* name, const char* function, QString* error) {
  const QString file = QStringLiteral("lib%1.so").arg(QString::fromLatin1(name));
  QString why = QStringLiteral("找不到程序组件 %1").arg(file);
  for (const QString& dir : searchPath()) {
    const QString path = QDir(dir).filePath(file);
    if (!QFileInfo::exists(path)) continue;
    // A loaded module stays loaded for the rest of the run: its objects may live that long.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
      // A file that fails to load does not end the search: a later folder may hold a usable one.
      why = library.errorString();
      continue;
    }
    if (QFunctionPointer f = library.resolve(function)) return f;
    why = QStringLiteral("程序组件 %1 没有 %2").arg(path, QString::fromLatin1(function));
  }
  if (error) *error = why;
  return nullptr;
}

}  // namespace modules
