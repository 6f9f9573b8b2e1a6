#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// The machine's camera as the camera module offers it. The module links Qt Multimedia, so that
// only a program that opens a camera window loads it; this interface is all the two sides share.
namespace devices {

class CameraBackend {
 public:
  enum class Opened { Yes, NoCamera, Failed };

  virtual ~CameraBackend() = default;
  // Starts the first camera in the format given (-1: the camera's own); on Failed, the camera's reason in *error.
  virtual Opened open(int format, QString* error) = 0;
  virtual void close() = 0;
  virtual bool isActive() const = 0;
  // The formats of the camera opened last ("640×480 30帧").
  virtual QStringList formats() const = 0;
  // Switches the camera opened last to a format; false when it has no such format.
  virtual bool setFormat(int index) = 0;
};

// The module's entry: a new backend that hands each frame of the preview to onFrame.
using CreateCameraBackend = CameraBackend* (*)(const std::function<void(const QImage&)>& onFrame);
inline constexpr const char* kCameraModule = "lodge_camera";
inline constexpr const char* kCreateCameraBackend = "lodge_create_camera_backend";

}  // namespace devices
