#include "platform/devices/camera.h"

#include <QPainter>

namespace devices {
namespace {

const QSize kFormatSizes[] = {{320, 240}, {640, 480}};

// Both edges of a bar come from the same rounded formula, so the bars meet without gaps whatever
// the width: at 320 pixels the first covers 0 to 44 and the second 45 to 90.
QImage testCard(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  const int w = size.width();
  const int h = size.height();
  QPainter p(&image);
  // Colour bars above, a grey ramp below, a figure in the middle: easy to tell apart when
  // scaled or cut.
  const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
  const int n = int(std::size(bars));
  for (int i = 0; i < n; ++i) p.fillRect(QRect(i * w / n, 0, (i + 1) * w / n - i * w / n, h * 2 / 3), bars[i]);
  // The ramp runs from 0 at the left to 255 in the last column; qMax keeps a picture one pixel
  // wide from dividing by zero.
  for (int x = 0; x < w; ++x) p.fillRect(QRect(x, h * 2 / 3, 1, h - h * 2 / 3), QColor::fromHsv(0, 0, 255 * x / qMax(1, w - 1)));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x50, 0x5A, 0x6A));
  p.drawEllipse(QRectF(w * 0.42, h * 0.18, w * 0.16, h * 0.28));
  p.drawRoundedRect(QRectF(w * 0.33, h * 0.48, w * 0.34, h * 0.40), w * 0.08, w * 0.08);
  return image;
}

CameraFactory& systemFactory() {
  static CameraFactory f;
  return f;
}
CameraFactory& overrideFactory() {
  static CameraFactory f;
  return f;
}

}  // namespace

SimulatedCamera::SimulatedCamera(bool available) : available_(available) {}

void SimulatedCamera::setPicture(const QImage& picture) { picture_ = picture; }

// A picture that was set is delivered at its own size; the format only sizes the test card.
void SimulatedCamera::deliverFrame() {
  if (!open_) return;
  frame_ = picture_.isNull() ? testCard(kFormatSizes[format_]) : picture_;
  Q_EMIT frameChanged(frame_);
}

bool SimulatedCamera::open(QString* error) {
  if (!available_) {
    if (error) *error = NoCameraMessage();
    return false;
  }
  // Must be set before deliverFrame(), which does nothing while the camera is closed.
  open_ = true;
  deliverFrame();
  return true;
}

void SimulatedCamera::close() {
  open_ = false;
  frame_ = QImage();
}

QStringList SimulatedCamera::formats() const {
  QStringList list;
  for (QSize s : kFormatSizes) list << QStringLiteral("%1×%2 15帧").arg(s.width()).arg(s.height());
  return list;
}

// While closed, the choice is only remembered and shapes the next frame after open().
bool SimulatedCamera::setFormat(int index) {
  if (index < 0 || index >= int(std::size(kFormatSizes))) return false;
  format_ = index;
  deliverFrame();
  return true;
}

QString NoCameraMessage() { return QStringLiteral("没有找到摄像头，请接好摄像头后再拍照。"); }

std::unique_ptr<Camera> createCamera() {
  if (overrideFactory()) return overrideFactory()();
  // Without a system factory the result is still a camera object, but one whose open() fails with
  // the no-camera message unless the variable asks for the simulation.
  if (qEnvironmentVariable("LODGE_CAMERA") == QLatin1String("simulated") || !systemFactory())
    return std::make_unique<SimulatedCamera>(qEnvironmentVariable("LODGE_CAMERA") == QLatin1String("simulated"));
  return systemFactory()();
}

void setSystemCameraFactory(CameraFactory factory) { systemFactory() = std::move(factory); }
void setCameraFactory(CameraFactory factory) { overrideFactory() = std::move(factory); }

}  // namespace devices
