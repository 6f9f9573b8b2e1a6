#pragma once
#include "common/clients/client_widgets_ui.h"
#include <QDateTime>
#include <QImage>
#include <memory>

class DataModule;
class QLabel;
class QPushButton;

namespace devices {
class Camera;
}

// The webcam window "拍照": a live preview, "拍照" grabs the frame into the picture area,
// "确认保存" writes it as a JPEG (quality 75) to image/<PhotoName>_<time>.jpg and hands the path
// back through PhotoPath; "退出" leaves PhotoPath empty.
class TfrmPz : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  explicit TfrmPz(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmPz() override;

  // Set by the opener before showing: the first part of the saved file's name.
  QString PhotoName;

  void FormShow() override;
  void BitBtn1Click();  // 拍照
  void BitBtn2Click();  // 视频格式设置
  void BitBtn3Click();  // 确认保存
  void BitBtn4Click();  // 退出

 protected:
  void done(int result) override;
  // The file a picture taken at this time is written to, and the path PhotoPath hands back for
  // it: image/<PhotoName>_<time>.jpg for a tenant's photo.
  virtual QString PhotoFile(const QDateTime& at) const;
  virtual QString PhotoPathOf(const QString& file) const { return file; }

 private:
  DataModule& dm_;
  std::unique_ptr<devices::Camera> camera_;
  QLabel* preview_;
  QLabel* picture_;
  QImage taken_;
};
