#pragma once
#include <functional>

class QWidget;

namespace ui {

// Keeps what a window shows current after other windows changed the data: whenever the window
// (or a part of a window) is shown, activated, or uncovered by a dialog that closed over it, and
// version() has changed since the last time, refill() runs. The version is a change counter that
// the changing windows advance (the base-data editors, the dispatcher's commands), so a window
// reads its lists or figures again after another window changed them, and only then.
void refillOnActivation(QWidget* window, std::function<int()> version, std::function<void()> refill);

}  // namespace ui
