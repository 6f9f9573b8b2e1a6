/*
 * Names the pictures taken of paper documents and shows a stored one. The capture form gives its
 * base class a full file name to write and a path relative to the installation folder; the viewer
 * resolves such a path against that folder again. The dispatcher creates both forms.
 */
#include "common/billing/payment/u_mx_tp_ui.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "platform/core/paths.h"

namespace {
const QString kFolder = QStringLiteral("image_dj");
}

QString DocumentPicturePath(const QString& docNo, const QDateTime& at) {
  QString name = docNo.trimmed();
  // A document number never holds a path.
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  // Document A/12 at 14:07:09 on 5 March 2024 gives image_dj/A_12_20240305140907.jpg.
  return kFolder + QLatin1Char('/') + name + QLatin1Char('_') + at.toString(QStringLiteral("yyyyMMddhhssmm")) +
         QStringLiteral(".jpg");
}

Tfrm_mx_tp::Tfrm_mx_tp(DataModule& dm, QWidget* parent) : TfrmPz(dm, parent) {
  setObjectName(QStringLiteral("frm_mx_tp"));
  setWindowTitle(QStringLiteral("单据图片"));
}

QString Tfrm_mx_tp::docNo() const { return DocNo.isEmpty() ? property("DocNo").toString() : DocNo; }

QString Tfrm_mx_tp::PhotoFile(const QDateTime& at) const {
  QDir().mkpath(paths::installFile(kFolder));
  return paths::installFile(DocumentPicturePath(docNo(), at));
}

QString Tfrm_mx_tp::PhotoPathOf(const QString& file) const {
  return kFolder + QLatin1Char('/') + QFileInfo(file).fileName();
}

Tfrm_dj_tp::Tfrm_dj_tp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm_dj_tp"));
  setWindowTitle(QStringLiteral("单据图片"));
  picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("picture"));
  picture->setAlignment(Qt::AlignCenter);
  picture->setMinimumSize(320, 240);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture);
}

bool Tfrm_dj_tp::FormShow() {
  QString path = PicturePath.isEmpty() ? property("PicturePath").toString() : PicturePath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QPixmap pixmap(QFileInfo(path).isAbsolute() ? path : paths::installFile(path));
  if (pixmap.isNull()) {
    picture->setText(QStringLiteral("找不到单据图片：") + path);
    return false;
  }
  picture->setPixmap(pixmap);
  // The picture is not scaled: one of 3000 x 2000 gets a window of 1048 x 792, and what lies
  // beyond it is cut off.
  resize(pixmap.size().boundedTo(QSize(1024, 768)) + QSize(24, 24));
  return true;
}

// The path is read here and not in the constructor, because the dispatcher creates the viewer
// before a path is set.
void Tfrm_dj_tp::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// The factory keeps a reference to dm, so dm must outlive the dispatcher's use of it.
void RegisterDocumentPictureForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(formcode::kVoucherPicture, [&dm]() -> QDialog* { return new Tfrm_mx_tp(dm); }, true);
  dispatcher.RegisterForm(formcode::kPictureViewer, []() -> QDialog* { return new Tfrm_dj_tp; }, true);
}
