#include "platform/devices/qt_camera_ui.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace devices {

QtCamera::QtCamera() = default;

QtCamera::~QtCamera() { close(); }

bool QtCamera::open(QString* error) {
  close();
  const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
  if (inputs.isEmpty()) {
    if (error) *error = NoCameraMessage();
    return false;
  }
  device_ = inputs.first();
  session_ = std::make_unique<QMediaCaptureSession>();
  sink_ = std::make_unique<QVideoSink>();
  camera_ = std::make_unique<QCamera>(device_);
  session_->setCamera(camera_.get());
  session_->setVideoSink(sink_.get());
  connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    frame_ = image;
    Q_EMIT frameChanged(frame_);
  });
  if (format_ >= 0 && format_ < device_.videoFormats().size())
    camera_->setCameraFormat(device_.videoFormats().at(format_));
  camera_->start();
  if (camera_->error() != QCamera::NoError) {
    if (error) *error = QStringLiteral("摄像头无法打开：%1").arg(camera_->errorString());
    close();
    return false;
  }
  return true;
}

void QtCamera::close() {
  if (camera_) camera_->stop();
  camera_.reset();
  session_.reset();
  sink_.reset();
  frame_ = QImage();
}

bool QtCamera::isOpen() const { return camera_ && camera_->isActive(); }

QStringList QtCamera::formats() const {
  QStringList list;
  for (const QCameraFormat& f : device_.videoFormats())
    list << QStringLiteral("%1×%2 %3帧")
                .arg(f.resolution().width())
                .arg(f.resolution().height())
                .arg(qRound(f.maxFrameRate()));
  return list;
}

bool QtCamera::setFormat(int index) {
  const QList<QCameraFormat> list = device_.videoFormats();
  if (index < 0 || index >= list.size()) return false;
  format_ = index;
  if (camera_) camera_->setCameraFormat(list.at(index));
  return true;
}

void UseSystemCamera() {
  setSystemCameraFactory([] { return std::make_unique<QtCamera>(); });
}

}  // namespace devices
