#pragma once
// Window tests: a named child that must exist, and a screenshot of a window into the folder named
// by LODGE_SCREENSHOTS (when it is set) so that it can be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QWidget>

namespace testsupport {

template <class T>
T* child(QObject* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

inline void screenshot(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace testsupport
