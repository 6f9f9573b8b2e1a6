/*
 * Shows live camera frames beside one grabbed picture and writes that picture to disk only when
 * the operator confirms it. FormShow opens the camera, whose frames go straight to the preview; a
 * grab keeps the current frame in taken_, and saving turns taken_ into a JPEG and puts its path
 * into the shared state. PhotoFile and PhotoPathOf are virtual, so a derived window can keep this
 * flow and store its pictures elsewhere. Accepting and rejecting both pass through done, which
 * releases the camera.
 */
#include "common/clients/upz_ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/devices/camera.h"
#include "platform/devices/jpeg.h"
#include "platform/devices/qt_camera_ui.h"
#include "platform/ui/dialogs.h"

namespace {

constexpr int kJpegQuality = 75;
const QSize kViewSize(320, 240);

QLabel* pictureArea(const QString& name) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setFixedSize(kViewSize);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(QStringLiteral("background:#202020; color:#c0c0c0;"));
  return l;
}

// The picture scaled into the area with the red 110 x 155 framing guide over its middle.
QPixmap withGuide(const QImage& image) {
  // The image keeps its proportions and black fills the rest. A 640 x 360 frame becomes 320 x 180
  // and is drawn at (0, 30); the guide's corner lies at (105, 42) whatever the frame size.
  QPixmap pm(kViewSize);
  pm.fill(Qt::black);
  QPainter p(&pm);
  const QImage scaled = image.scaled(kViewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  p.drawImage((kViewSize.width() - scaled.width()) / 2, (kViewSize.height() - scaled.height()) / 2, scaled);
  p.setPen(QPen(Qt::red, 2));
  p.drawRect(QRect((kViewSize.width() - 110) / 2, (kViewSize.height() - 155) / 2, 110, 155));
  return pm;
}

}  // namespace

TfrmPz::TfrmPz(DataModule& dm, QWidget* parent) : clients::ShownOnceDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmPz"));
  setWindowTitle(QStringLiteral("拍照"));
  devices::UseSystemCamera();
  preview_ = pictureArea(QStringLiteral("Videocap1"));
  picture_ = pictureArea(QStringLiteral("Image1"));
  auto* views = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("摄像头画面")));
  left->addWidget(preview_);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("拍摄的照片")));
  right->addWidget(picture_);
  views->addLayout(left);
  views->addLayout(right);

  auto* buttons = new QHBoxLayout;
  const std::pair<const char*, const char*> defs[] = {
      {"BitBtn1", "拍照"}, {"BitBtn2", "视频格式设置"}, {"BitBtn3", "确认保存"}, {"BitBtn4", "退出"}};
  QPushButton* b[4];
  int i = 0;
  for (const auto& [name, caption] : defs) {
    b[i] = new QPushButton(QString::fromUtf8(caption));
    b[i]->setObjectName(QString::fromLatin1(name));
    b[i]->setAutoDefault(false);
    buttons->addWidget(b[i++]);
  }
  connect(b[0], &QPushButton::clicked, this, &TfrmPz::BitBtn1Click);
  connect(b[1], &QPushButton::clicked, this, &TfrmPz::BitBtn2Click);
  connect(b[2], &QPushButton::clicked, this, &TfrmPz::BitBtn3Click);
  connect(b[3], &QPushButton::clicked, this, &TfrmPz::BitBtn4Click);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(views);
  layout->addLayout(buttons);
}

// Defaulted here, where Camera is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TfrmPz::~TfrmPz() = default;

void TfrmPz::FormShow() {
  // Cleared before anything else, so that the path of an earlier picture cannot pass for this
  // window's result when it is left without saving.
  dm_.appState().PhotoPath.clear();
  camera_ = devices::createCamera();
  connect(camera_.get(), &devices::Camera::frameChanged, this,
          [this](const QImage& frame) { preview_->setPixmap(withGuide(frame)); });
  QString error;
  if (!camera_->open(&error)) {
    preview_->setText(error);
    ui::info(error);
  }
}

void TfrmPz::BitBtn1Click() {
  const QImage frame = camera_ ? camera_->currentFrame() : QImage();
  if (frame.isNull()) {
    ui::plain(QStringLiteral("拍摄照片失败"));
    return;
  }
  // The bare frame is kept and the guide is drawn only into the displayed copy, so the red frame
  // stays out of the JPEG. A failed grab has returned above and leaves the earlier picture in
  // place.
  taken_ = frame;
  picture_->setPixmap(withGuide(taken_));
}

void TfrmPz::BitBtn2Click() {
  if (!camera_ || camera_->formats().isEmpty()) {
    ui::info(devices::NoCameraMessage());
    return;
  }
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("frmVideoFormat"));
  dialog.setWindowTitle(QStringLiteral("视频格式设置"));
  auto* formats = new QComboBox;
  formats->setObjectName(QStringLiteral("cbFormat"));
  formats->addItems(camera_->formats());
  // A negative current format would leave the box with nothing selected, so it is raised to 0, the
  // first entry.
  formats->setCurrentIndex(qMax(0, camera_->currentFormat()));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(ok, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(ok, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("画面大小和帧率：")));
  layout->addWidget(formats);
  layout->addWidget(ok);
  // The box was filled from formats() in order, so its row number is also the format's index.
  if (ui::showModal(&dialog) == QDialog::Accepted) camera_->setFormat(formats->currentIndex());
}

void TfrmPz::BitBtn3Click() {
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (taken_.isNull()) {
    ui::info(QStringLiteral("还没有拍照，请先点击“拍照”！"));
    return;
  }
  const QString file = PhotoFile(Clock::now());
  QString error;
  if (!devices::SaveJpeg(taken_, file, kJpegQuality, &error)) {
    ui::info(error);
    return;
  }
  // Set only once the file is written. The returns above keep the window open with taken_
  // unchanged, so the operator can try again.
  dm_.appState().PhotoPath = PhotoPathOf(file);
  accept();
}

QString TfrmPz::PhotoFile(const QDateTime& at) const { return clients::PhotoFileName(PhotoName, at); }

void TfrmPz::BitBtn4Click() { reject(); }

void TfrmPz::done(int result) {
  if (camera_) camera_->close();
  camera_.reset();
  QDialog::done(result);
}
