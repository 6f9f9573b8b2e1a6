#pragma once
#include <QRect>

#include "platform/ui/dialogs.h"

class QWidget;

// The seam's backend for the running program: real Qt dialogs.
namespace ui {

class QtDialogs final : public DialogBackend {
 public:
  void message(const QString& caption, const QString& text) override;
  bool question(const QString& caption, const QString& text, bool defaultNo) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& value) override;
  QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& path, const QString& filter) override;
  // Places a QDialog on its screen (placeOnScreen) and runs it modally; other objects give 0.
  int showModal(QObject* form) override;
};

// What the desktop adds around a window: its title bar and frame.
inline constexpr QSize kFrameAllowance(16, 40);

// Sizes a window about to be shown and centres it in the available part of the screen: a window
// that set its own size keeps it, one that did not gets its layout's size, and neither grows
// past the screen (frame and title bar included) beyond what its layout needs at least. A
// minimum or fixed size set larger than the screen is lowered to it.
void placeOnScreen(QWidget* window, const QRect& available);

// A main window sized to the available part of the screen, frame and title bar included, at its
// top left: so it fits where the desktop does not maximise it, and when the user restores it.
void fitMainWindow(QWidget* window, const QRect& available);
// Shows a program's main window maximised, fitted to its screen first (fitMainWindow).
void showMainWindow(QWidget* window);

// Installs one QtDialogs instance for the whole run.
void installQtDialogs();

}  // namespace ui
