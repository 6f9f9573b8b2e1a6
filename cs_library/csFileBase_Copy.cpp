/*
 * Copies a file under a name that is still free. ShellCopy settles the full target path, creates
 * its folder, lets FreeTargetName pick the name and then copies.
 */
#include "cs_library/csFileBase_Copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TclassFileBase_Copy::FreeTargetName(const QString& target) {
  if (!QFileInfo::exists(target)) return target;
  const QFileInfo info(target);
  const QString dir = info.path();
  // The suffix after the last dot of the name, so "fw.2024.jbk" keeps ".jbk".
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot in first place does not start a suffix: ".profile" is all base name.
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  for (int n = 1;; ++n) {
    const QString copyName = n == 1 ? base + QStringLiteral(" - 副本") + ext
                                    : base + QStringLiteral(" - 副本 (%1)").arg(n) + ext;
    const QString candidate = QDir(dir).filePath(copyName);
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

bool TclassFileBase_Copy::ShellCopy(const QString& source, const QString& target) {
  const QFileInfo from(source);
  if (!from.isFile() || target.isEmpty()) return false;
  QString to = target;
  // This must come before the name search; otherwise an existing folder would itself count as the
  // taken name.
  if (QFileInfo(target).isDir()) to = QDir(target).filePath(from.fileName());
  if (!QDir().mkpath(QFileInfo(to).absolutePath())) return false;
  to = FreeTargetName(to);
  // QFile::copy refuses an existing target, so a file that appears after the search makes the copy
  // fail and is not overwritten.
  if (!QFile::copy(source, to)) return false;
  // Keep the source's modification time, as a copy in the file manager does.
  QFile copy(to);
  if (copy.open(QIODevice::ReadWrite))
    copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
  return true;
}
