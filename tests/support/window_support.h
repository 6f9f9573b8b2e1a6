#pragma once
// Helpers of the window tests: a child widget by object name, and a screenshot of a window into
// the folder named by LODGE_SCREENSHOTS, when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace testsupport {

template <class T>
T* child(QObject* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

inline void screenshot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace testsupport
