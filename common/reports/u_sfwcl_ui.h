#pragma once
// The collection rate and the arrears of the current month, day by day from the daily snapshots.
#include <QDialog>

class DataModule;
class QLabel;
class QLineSeries;
class QValueAxis;

class Tfrm_sfwcl : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_sfwcl(DataModule& dm, QWidget* parent = nullptr);
  // Reads the current month's snapshots into both charts (done when the window is shown).
  void Load();
  QLineSeries* rate() const { return rate_; }
  QLineSeries* arrears() const { return arrears_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DataModule& dm_;
  QLabel* heading_ = nullptr;
  QLineSeries* rate_ = nullptr;
  QLineSeries* arrears_ = nullptr;
  QValueAxis* rateAxis_ = nullptr;
  QValueAxis* arrearsAxis_ = nullptr;
  bool shown_ = false;
};
