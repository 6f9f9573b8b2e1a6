/*
 * Takes a window out of use for the lifetime of a scope. The constructor marks the window with a
 * dynamic property, disables the command widgets and actions that are enabled and remembers them;
 * the destructor enables those same ones again. A nested scope finds the mark through isBusy() and
 * leaves the window's state to the outer one.
 */
#include "platform/ui/busy_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QWidget>

namespace ui {

namespace {

const char* const kBusyProperty = "lodgeBusyWindow";

// What a user can start a command from.
bool takesCommands(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QMenuBar*>(w) ||
         qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QTabBar*>(w);
}

}  // namespace

BusyWindow::BusyWindow(QWidget* window, QProgressBar* bar) : window_(window), bar_(bar) {
  // An inner scope stops here with outer_ false, so its destructor restores nothing, yet its
  // step() still moves its bar.
  if (!window || isBusy(window)) return;
  outer_ = true;
  window->setProperty(kBusyProperty, true);
  // Read before the loop below, since disabling the focused widget takes the focus from it.
  if (QWidget* f = QApplication::focusWidget(); f && window->isAncestorOf(f)) focus_ = f;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // What was disabled before is not recorded, so the destructor does not enable it.
    if (!takesCommands(w) || !w->isEnabled()) continue;
    // A box inside a spin box or combo box goes with its owner.
    if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                                        qobject_cast<QComboBox*>(w->parentWidget())))
      continue;
    w->setEnabled(false);
    disabled_ << w;
  }
  for (QAction* a : window->findChildren<QAction*>()) {
    if (!a->isEnabled()) continue;
    a->setEnabled(false);
    disabledActions_ << a;
  }
}

BusyWindow::~BusyWindow() {
  if (!outer_) return;
  for (const QPointer<QWidget>& w : disabled_)
    if (w) w->setEnabled(true);
  for (const QPointer<QAction>& a : disabledActions_)
    if (a) a->setEnabled(true);
  // An invalid QVariant removes the dynamic property.
  if (window_) window_->setProperty(kBusyProperty, QVariant());
  if (focus_ && focus_->isEnabled()) focus_->setFocus();
}

void BusyWindow::step(int done, int total) { step(bar_, done, total); }

void BusyWindow::step(QProgressBar* bar, int done, int total) {
  if (bar) {
    // With a total of 0 the bar keeps its former maximum: step(3, 0) only sets the value 3.
    if (total > 0) bar->setMaximum(total);
    bar->setValue(done);
  }
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool BusyWindow::isBusy(const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w->property(kBusyProperty).toBool()) return true;
  return false;
}

}  // namespace ui
