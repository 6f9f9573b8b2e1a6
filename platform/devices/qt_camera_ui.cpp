/*
 * Forwards camera calls to a backend from a separately loaded module, which is resolved on the
 * first open() and kept for later ones. Each frame comes back through a callback that stores it as
 * the current frame and emits it again. The chosen format outlives close(), and the next open()
 * asks for it.
 */
#include "platform/devices/qt_camera_ui.h"

#include "platform/core/modules.h"
#include "platform/devices/camera_backend.h"

namespace devices {

QtCamera::QtCamera() = default;

// Stops the backend while frame_ still exists: the callback writes to it, and frame_ is destroyed
// before backend_.
QtCamera::~QtCamera() { close(); }

bool QtCamera::open(QString* error) {
  close();
  if (!backend_) {
    QString why;
    const auto create = modules::resolveAs<CreateCameraBackend>(kCameraModule, kCreateCameraBackend, &why);
    if (!create) {
      if (error) *error = QStringLiteral("摄像头无法打开：%1").arg(why);
      return false;
    }
    backend_.reset(create([this](const QImage& frame) {
      frame_ = frame;
      Q_EMIT frameChanged(frame_);
    }));
  }
  QString why;
  switch (backend_->open(format_, &why)) {
    case CameraBackend::Opened::Yes:
      return true;
    case CameraBackend::Opened::NoCamera:
      if (error) *error = NoCameraMessage();
      return false;
    case CameraBackend::Opened::Failed:
      break;
  }
  if (error) *error = QStringLiteral("摄像头无法打开：%1").arg(why);
  return false;
}

void QtCamera::close() {
  if (backend_) backend_->close();
  frame_ = QImage();
}

bool QtCamera::isOpen() const { return backend_ && backend_->isActive(); }

QStringList QtCamera::formats() const { return backend_ ? backend_->formats() : QStringList(); }

bool QtCamera::setFormat(int index) {
  // Before the first open() there is no backend, so the choice is refused and format_ keeps its
  // value.
  if (!backend_ || !backend_->setFormat(index)) return false;
  format_ = index;
  return true;
}

void UseSystemCamera() {
  setSystemCameraFactory([] { return std::make_unique<QtCamera>(); });
}

}  // namespace devices
