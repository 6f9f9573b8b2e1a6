#pragma once
// The clerk's steps on a window, by the object names of its controls.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

namespace windowsteps {

template <class W>
W* child(QObject* form, const char* name) {
  W* w = form->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}
// Types into a box and leaves it, as the clerk's Tab does.
inline void type(QObject* form, const char* name, const QString& text) {
  auto* e = child<QLineEdit>(form, name);
  if (!e) return;
  e->setText(text);
  Q_EMIT e->editingFinished();
}
inline void click(QObject* form, const char* name) {
  if (auto* b = child<QPushButton>(form, name)) b->click();
}

}  // namespace windowsteps
