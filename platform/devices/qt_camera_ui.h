#pragma once
#include <QCameraDevice>
#include <QList>
#include <memory>

#include "platform/devices/camera.h"

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace devices {

// The machine's first camera through Qt Multimedia.
class QtCamera final : public Camera {
  Q_OBJECT
 public:
  QtCamera();
  ~QtCamera() override;

  bool open(QString* error) override;
  void close() override;
  bool isOpen() const override;
  QImage currentFrame() const override { return frame_; }
  QStringList formats() const override;
  int currentFormat() const override { return format_; }
  bool setFormat(int index) override;

 private:
  QCameraDevice device_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QCamera> camera_;
  QImage frame_;
  int format_ = -1;
};

// Makes createCamera() open the machine's camera (the simulated one stays for
// LODGE_CAMERA=simulated and for tests).
void UseSystemCamera();

}  // namespace devices
