#pragma once
#include <gtest/gtest.h>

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

}  // namespace testsupport
