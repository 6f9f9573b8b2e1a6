#pragma once
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// A camera for photos of tenants and documents: a live preview and the current frame on demand.
namespace devices {

class Camera : public QObject {
  Q_OBJECT
 public:
  ~Camera() override = default;

  // Opens the first camera and starts the preview; false with a message when there is none.
  virtual bool open(QString* error) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // The frame shown now; a null image when the camera is closed or has delivered none yet.
  virtual QImage currentFrame() const = 0;
  // The picture formats the camera offers ("640×480 30帧"), and the one in use.
  virtual QStringList formats() const = 0;
  virtual int currentFormat() const = 0;
  virtual bool setFormat(int index) = 0;

 Q_SIGNALS:
  // Every new frame of the preview.
  void frameChanged(const QImage& frame);
};

// A camera that shows a drawn picture instead of a live one, for tests and demonstrations.
class SimulatedCamera final : public Camera {
  Q_OBJECT
 public:
  // available false: no camera is attached and open() fails.
  explicit SimulatedCamera(bool available = true);

  // The picture it delivers from now on (a drawn test card of the format's size by default).
  void setPicture(const QImage& picture);
  // Delivers the picture again as a new frame, as a live camera does all the time.
  void deliverFrame();

  bool open(QString* error) override;
  void close() override;
  bool isOpen() const override { return open_; }
  QImage currentFrame() const override { return open_ ? frame_ : QImage(); }
  QStringList formats() const override;
  int currentFormat() const override { return format_; }
  bool setFormat(int index) override;

 private:
  QImage picture_;
  QImage frame_;
  bool available_;
  bool open_ = false;
  int format_ = 0;
};

// The message of a machine without a camera.
QString NoCameraMessage();

// Makes the cameras that windows open. By default: the simulated camera when the environment
// says LODGE_CAMERA=simulated, else the system's camera (set by the program's window library).
using CameraFactory = std::function<std::unique_ptr<Camera>()>;
std::unique_ptr<Camera> createCamera();
// The factory of the system's camera; the program sets it once.
void setSystemCameraFactory(CameraFactory factory);
// A factory that replaces every other (tests); an empty one restores the default.
void setCameraFactory(CameraFactory factory);

}  // namespace devices
