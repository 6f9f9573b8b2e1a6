// The camera module: the machine's first camera through Qt Multimedia.
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

#include "platform/devices/camera_backend.h"

namespace {

// Joins the camera to a video sink through a capture session and passes each readable frame on as
// an image. The session only refers to the camera and the sink; this class owns all three.
class QtCameraBackend final : public devices::CameraBackend {
 public:
  explicit QtCameraBackend(std::function<void(const QImage&)> onFrame) : onFrame_(std::move(onFrame)) {}
  ~QtCameraBackend() override { close(); }

  Opened open(int format, QString* error) override {
    close();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) return Opened::NoCamera;
    device_ = inputs.first();
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    camera_ = std::make_unique<QCamera>(device_);
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    // The sink is also the context object, so the connection ends when close() destroys it. Frames
    // that cannot be converted are dropped.
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(), [this](const QVideoFrame& frame) {
      const QImage image = frame.toImage();
      if (!image.isNull()) onFrame_(image);
    });
    // Any index outside the list, such as -1, leaves the camera its own format.
    if (format >= 0 && format < device_.videoFormats().size()) camera_->setCameraFormat(device_.videoFormats().at(format));
    camera_->start();
    if (camera_->error() != QCamera::NoError) {
      // The text must be taken before close() destroys the camera.
      if (error) *error = camera_->errorString();
      close();
      return Opened::Failed;
    }
    return Opened::Yes;
  }

  // Also runs when nothing is open. device_ is kept, so formats() still answers afterwards.
  void close() override {
    if (camera_) camera_->stop();
    camera_.reset();
    session_.reset();
    sink_.reset();
  }

  bool isActive() const override { return camera_ && camera_->isActive(); }

  QStringList formats() const override {
    QStringList list;
    for (const QCameraFormat& f : device_.videoFormats())
      list << QStringLiteral("%1×%2 %3帧")
                  .arg(f.resolution().width())
                  .arg(f.resolution().height())
                  .arg(qRound(f.maxFrameRate()));
    return list;
  }

  // With the camera closed, a valid index returns true but changes nothing here; the caller has to
  // pass it to the next open().
  bool setFormat(int index) override {
    const QList<QCameraFormat> list = device_.videoFormats();
    if (index < 0 || index >= list.size()) return false;
    if (camera_) camera_->setCameraFormat(list.at(index));
    return true;
  }

 private:
  std::function<void(const QImage&)> onFrame_;
  QCameraDevice device_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QCamera> camera_;
};

}  // namespace

// The plain C name lets the loader find it by the text in kCreateCameraBackend, so the two must
// stay equal. The caller owns the returned object.
extern "C" Q_DECL_EXPORT devices::CameraBackend* lodge_create_camera_backend(
    const std::function<void(const QImage&)>& onFrame) {
  return new QtCameraBackend(onFrame);
}
