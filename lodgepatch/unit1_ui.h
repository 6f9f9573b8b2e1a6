#pragma once
#include <QWidget>

#include "lodgepatch/update_road.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TclassSystemBase;

// The updater's only window: it starts the update as soon as it is shown, shows each step and
// the download's progress, tells the outcome in one message and closes, which ends the program.
class TForm1 : public QWidget {
  Q_OBJECT
 public:
  TForm1(const lodgepatch::UpdateSettings& settings, TclassSystemBase& system, QWidget* parent = nullptr);

  static QString Caption();
  // The outcome of the last run.
  const lodgepatch::UpdateReport& Report() const { return report_; }

  // Runs the whole update, shows its outcome and closes the window.
  void BitBtn4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  // The window stays while the update runs: a half-done replace must not be cut off.
  void closeEvent(QCloseEvent* event) override;

 private:
  lodgepatch::UpdateSettings settings_;
  TclassSystemBase& system_;
  lodgepatch::UpdateReport report_;
  QLabel* step_ = nullptr;
  QProgressBar* g = nullptr;
  QPushButton* BitBtn4 = nullptr;
  bool started_ = false;
  bool running_ = false;
};
