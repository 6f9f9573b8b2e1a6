#pragma once
#include <QObject>

class QApplication;

namespace ui {

// Enter in a single-line box (text, number and date boxes, drop-downs, tick boxes, radio
// buttons) moves the focus to the next control, as Tab does, in every window of the program.
// Memos keep Enter for a new line; Enter on a focused push button presses it. Qt's own dialogs (message boxes,
// file, input and print dialogs) and a window whose property kEnterPressesDefault is true keep
// Enter for their default button.
inline constexpr const char* kEnterPressesDefault = "enterPressesDefault";

class EnterMovesFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one filter on the application for its lifetime.
void installEnterNavigation(QApplication& app);

}  // namespace ui
