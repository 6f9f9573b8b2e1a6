/*
 * Renames files and cuts names and extensions out of path text; the two cutting methods scan
 * backwards from the end and do not touch the disk.
 */
#include "cs_library/csFileBase_File.h"

#include <QFile>
#include <QFileInfo>

namespace {
bool isDelimiter(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
}
}  // namespace

bool TclassFileBase_File::FileRename(const QString& oldPath, const QString& newPath) {
  // QFile::rename refuses an existing target, as the system's move does.
  if (!QFileInfo::exists(oldPath) || QFileInfo::exists(newPath)) return false;
  return QFile::rename(oldPath, newPath);
}

QString TclassFileBase_File::FileNameOf(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (isDelimiter(path.at(i))) return path.mid(i + 1);
  return path;
}

QString TclassFileBase_File::FileExtOf(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (path.at(i) == QLatin1Char('.')) return path.mid(i);
    // Stops at the last component, so the dot of a folder does not count: "c:\a.b\file" has no
    // extension.
    if (isDelimiter(path.at(i))) break;
  }
  return QString();
}
