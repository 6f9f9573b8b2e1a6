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

// An installation folder of this process alone, for its whole life: the folder a test or run
// falls back to (and the programs it starts inherit) when none is set. Processes run side by side
// from one build then share no ini file, log or restore work file beside their executable.
class PrivateInstall {
 public:
  PrivateInstall() { qputenv("LODGE_HOME", QFile::encodeName(dir_.path())); }
  ~PrivateInstall() {
    if (wasSet_) qputenv("LODGE_HOME", previous_);
    else qunsetenv("LODGE_HOME");
  }
  QString path() const { return dir_.path(); }

 private:
  bool wasSet_ = qEnvironmentVariableIsSet("LODGE_HOME");
  QByteArray previous_ = qgetenv("LODGE_HOME");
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
