#pragma once
// The head-office download window: base data, meter data and one document by number.
#include <QDialog>
#include <memory>

#include "common/engine/download.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
namespace remote {
class Connection;
}

class DataModule;

// What every download of the window runs with on the data module: its ids, its questions, and the
// money a downloaded bill or extra fee moves on its house. No progress sinks.
DownloadContext DownloadContextFor(DataModule& dm, remote::Connection& link);

class Tfrm_data_updown : public QDialog {
 public:
  explicit Tfrm_data_updown(DataModule& dm, QWidget* parent = nullptr);
  ~Tfrm_data_updown() override;

  void BitBtn1Click();  // base data
  void BitBtn2Click();  // meter data
  void BitBtn3Click();  // one document by number
  void BitBtn4Click();  // password change
  void done(int r) override;
  remote::Connection& link() { return *link_; }

 private:
  // The checks and connection every download starts with; false when it may not go on.
  bool ready(bool needNumber);
  void FormClose();

  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPlainTextEdit* Memo1;
  QProgressBar* ProgressBar1;
  QProgressBar* ProgressBar2;
  DataModule& dm_;
  std::unique_ptr<remote::Connection> link_;
  bool closed_ = false;
};
