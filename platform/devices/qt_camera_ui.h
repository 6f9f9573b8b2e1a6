#pragma once
#include <memory>

#include "platform/devices/camera.h"

namespace devices {

class CameraBackend;

// The machine's first camera, through the camera module (Qt Multimedia) loaded on first open.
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
  std::unique_ptr<CameraBackend> backend_;
  QImage frame_;
  int format_ = -1;
};

// Makes createCamera() open the machine's camera (the simulated one stays for
// LODGE_CAMERA=simulated and for tests).
void UseSystemCamera();

}  // namespace devices
