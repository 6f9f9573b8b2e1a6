#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

#include "platform/core/paths.h"

// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// A fresh installation folder per test: the paths layer points at it while the object lives.
class TempInstall {
 public:
  TempInstall() { paths::setInstallDir(dir_.path()); }
  ~TempInstall() { paths::setInstallDir(QString()); }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// Copies a rendered document into the folder named by LODGE_REPORT_SAMPLES, when it is set, so
// that the pages can be looked at.
inline void KeepReportSample(const QString& file) {
  const QString keep = qEnvironmentVariable("LODGE_REPORT_SAMPLES");
  if (keep.isEmpty()) return;
  QDir().mkpath(keep);
  const QString target = keep + QLatin1Char('/') + QFileInfo(file).fileName();
  QFile::remove(target);
  QFile::copy(file, target);
}

}  // namespace testsupport
