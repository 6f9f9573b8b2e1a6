/*
 * An application-wide event filter that turns a plain Enter into a Tab for single-line inputs and
 * into a click for push buttons. Each key press passes a series of tests, and the first that does
 * not fit returns false, which lets the event go on to its receiver as usual. Returning true ends
 * the event here, so a dialog's default button does not see it.
 */
#include "platform/ui/enter_navigation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>

namespace ui {
namespace {

bool movesOnEnter(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
         qobject_cast<const QRadioButton*>(w);
}

// Qt's own dialogs, and the print dialogs by class name (they live in another module).
bool keepsDefaultButton(const QWidget* window) {
  if (qobject_cast<const QMessageBox*>(window) || qobject_cast<const QFileDialog*>(window) ||
      qobject_cast<const QInputDialog*>(window) || qobject_cast<const QProgressDialog*>(window))
    return true;
  // Walking up the superclasses also finds a class derived from one of the named dialogs.
  for (const QMetaObject* m = window->metaObject(); m; m = m->superClass()) {
    const QLatin1String name(m->className());
    if (name == QLatin1String("QPrintDialog") || name == QLatin1String("QPageSetupDialog") ||
        name == QLatin1String("QPrintPreviewDialog") || name == QLatin1String("QColorDialog") ||
        name == QLatin1String("QFontDialog"))
      return true;
  }
  // A window without the property gives an invalid QVariant, which reads as false.
  return window->property(kEnterPressesDefault).toBool();
}

}  // namespace

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // Enter on the number pad carries KeypadModifier and is let through; Shift+Enter or Ctrl+Enter
  // is left to the widget.
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  // The filter sees the events of all the application's objects, also of those that are not
  // widgets.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || keepsDefaultButton(w->window())) return false;
  // A focused button is pressed, as Space presses it, whether or not it is a default button.
  if (auto* button = qobject_cast<QAbstractButton*>(w);
      button && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) {
    if (!button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
  if (!movesOnEnter(w)) return false;
  // An open drop-down list takes Enter as the choice.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible()) return false;
  // The Tab passes through this same filter, which ignores it because its key is not Enter.
  // sendEvent() returns after delivery, so the event may live on the stack.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &tab);
  return true;
}

// The application is the filter's parent and deletes it.
void installEnterNavigation(QApplication& app) { app.installEventFilter(new EnterMovesFocus(&app)); }

}  // namespace ui
