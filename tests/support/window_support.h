#pragma once
// Helpers of the window tests: a child widget by object name, the clerk's steps on a window by
// the object names of its controls, and a screenshot of a window into the folder named by
// LODGE_SCREENSHOTS, when it is set, so that it can be looked at.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace testsupport {

template <class T>
T* child(QObject* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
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

// Chooses a menu item of a window by its object name.
inline void trigger(QObject* form, const char* name) {
  if (auto* a = child<QAction>(form, name)) a->trigger();
}

inline void screenshot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline void screenshot(QWidget* w, const char* name) { screenshot(w, QString::fromLatin1(name)); }

// The shown push buttons of a window that cannot be seen whole, even after scrolling the
// scroll area that holds them (when one does) to them: what a user of a small screen cannot reach.
inline QStringList unreachableButtons(QWidget* window) {
  QStringList out;
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(b, 0, 0);
    QApplication::processEvents();
    if (b->visibleRegion().boundingRect() != b->rect()) out << b->objectName() + QLatin1Char('/') + b->text();
  }
  return out;
}

// The rows of a shown footer of sums that are cut or broken inside an item: each row must fit the
// label, and each of its items (four blanks apart) be a whole "caption：value"; only the first
// item may be a head of its own ("合计").
inline QStringList brokenFooterRows(const QLabel* footer) {
  QStringList out;
  const QFontMetricsF metrics(footer->font());
  bool head = true;
  for (const QString& row : footer->text().split(QLatin1Char('\n'))) {
    bool whole = metrics.horizontalAdvance(row) <= footer->contentsRect().width();
    for (const QString& item : row.split(QStringLiteral("    "))) {
      whole = whole && (head || (item.contains(QChar(0xFF1A)) && !item.endsWith(QChar(0xFF1A))));
      head = false;
    }
    if (!whole) out << row;
  }
  return out;
}

}  // namespace testsupport
