#pragma once
// A window at work: while it rebuilds a work table or runs a long command, its commands, menus,
// grids and entry boxes take no input and the events it processes to show progress exclude user
// input, so that no second click (nor a command of a grid's pop-up menu) runs inside the first
// command's transaction. The window is given back when the scope ends, also when the work throws.
#include <QList>
#include <QPointer>

class QAction;
class QProgressBar;
class QWidget;

namespace ui {

class BusyWindow {
 public:
  // bar: the progress bar that step() moves; it stays enabled.
  explicit BusyWindow(QWidget* window, QProgressBar* bar = nullptr);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  // Shows done of total on the bar and lets the window repaint, without user input.
  void step(int done, int total);
  // The same on a second bar of the window (the inner loop of a two-level work).
  void step(QProgressBar* bar, int done, int total);
  // A step callback of the work's progress reporter.
  auto stepper() {
    return [this](int done, int total) { step(done, total); };
  }
  // True while a BusyWindow holds the window (or a window it lies in).
  static bool isBusy(const QWidget* window);

 private:
  QPointer<QWidget> window_;
  QPointer<QProgressBar> bar_;
  bool outer_ = false;  // this scope made the window busy (an inner one leaves it to this one)
  QList<QPointer<QWidget>> disabled_;
  QList<QPointer<QAction>> disabledActions_;
  QPointer<QWidget> focus_;  // the window's focus before, given back after
};

}  // namespace ui
