#include <QFile>

#include "platform/core/modules.h"
#include "platform/devices/camera_backend.h"
#include "platform/devices/qt_camera_ui.h"
#include "support/test_support.h"

namespace {

bool loaded(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Qt Multimedia loads with the camera module when a camera is first opened, not with the program:
// on a machine without a camera the window hears so, and the formats stay empty.
TEST(SystemCamera, LoadsQtMultimediaAtTheFirstOpen) {
  EXPECT_FALSE(loaded("libQt6Multimedia"));
  devices::QtCamera camera;
  EXPECT_TRUE(camera.formats().isEmpty());
  EXPECT_FALSE(camera.setFormat(0));
  QString error;
  const bool opened = camera.open(&error);
  EXPECT_TRUE(loaded("libQt6Multimedia"));
  if (opened) {
    EXPECT_TRUE(camera.isOpen());
    EXPECT_FALSE(camera.formats().isEmpty());
  } else {
    EXPECT_EQ(error, devices::NoCameraMessage());
    EXPECT_FALSE(camera.isOpen());
  }
  camera.close();
  EXPECT_FALSE(camera.isOpen());
}

TEST(Modules, MissingModulesAndFunctionsAreNamed) {
  QString error;
  EXPECT_EQ(modules::resolve("lodge_no_such_module", "f", &error), nullptr);
  EXPECT_TRUE(error.contains(QStringLiteral("liblodge_no_such_module.so"))) << error.toStdString();
  EXPECT_EQ(modules::resolve(devices::kCameraModule, "lodge_no_such_function", &error), nullptr);
  EXPECT_TRUE(error.contains(QStringLiteral("lodge_no_such_function"))) << error.toStdString();
  EXPECT_NE(modules::resolve(devices::kCameraModule, devices::kCreateCameraBackend), nullptr);
}

}  // namespace
