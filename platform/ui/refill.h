#pragma once
#include <functional>

class QWidget;

namespace ui {

// Keeps a window's lists of base data (drop-downs of house types, buildings, payment ways...)
// current: whenever the window is shown or activated and version() has changed since the last
// fill, refill() runs. The version is a change counter that the base-data editors advance, so a
// window reads its lists again after another window changed them, and only then.
void refillOnActivation(QWidget* window, std::function<int()> version, std::function<void()> refill);

}  // namespace ui
