/*
 * Shows an about window with product title, version and five contact lines, and opens the
 * company's web pages. FormShow refills the texts each time the window is shown, taking login.ini
 * first and the settings row as a fallback for the first two lines. A left click on the web line
 * arrives through the event filter and goes to the URL opener, which OpenSupportPage also uses.
 * The opener is a replaceable static, so one call to SetUrlOpener redirects both.
 */
#include "common/shell/uwelcome.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/shell/ctr_form.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

std::function<void(const QString&)>& urlOpener() {
  // The default hands the text to the desktop's browser. fromUserInput also accepts a bare host
  // name and adds the http scheme, so the web line may be stored without one.
  static std::function<void(const QString&)> opener = [](const QString& text) {
    QDesktopServices::openUrl(QUrl::fromUserInput(text));
  };
  return opener;
}

struct Line {
  const char* label;
  const char* key;
};
// Label and login.ini key of each value line; the fourth is the web address.
const Line kLines[5] = {{"企业名称：", "comp"}, {"联系电话：", "tel"}, {"电子邮箱：", "email"},
                        {"公司网站：", "www"},   {"手机号码：", "sj"}};

}  // namespace

void TfrmWelcome::SetUrlOpener(std::function<void(const QString&)> opener) {
  urlOpener() = std::move(opener);
}

// Neither pointer is owned and both may be null. They are used after construction, the row at
// every show and the function state in the destructor, so what they point to must outlive the
// window.
TfrmWelcome::TfrmWelcome(FunctionState* functions, const db::Query* settingsRow, QWidget* parent)
    : QDialog(parent), functions_(functions), settingsRow_(settingsRow) {
  setObjectName(QStringLiteral("frmWelcome"));
  setWindowTitle(QStringLiteral("关于..."));

  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("lab_title"));
  QFont big = title_->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  title_->setFont(big);

  version_ = new QLabel;
  version_->setObjectName(QStringLiteral("lab_version"));

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  for (int i = 0; i < 5; ++i) {
    values_[i] = new QLabel;
    values_[i]->setObjectName(QStringLiteral("lab_%1").arg(i + 1));
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromUtf8(kLines[i].label), values_[i]);
  }
  QLabel* web = values_[3];
  web->setCursor(Qt::PointingHandCursor);
  web->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
  // Takes back the text selection the loop gave every value line, since a click on this one opens
  // the site.
  web->setTextInteractionFlags(Qt::NoTextInteraction);
  // QLabel has no clicked signal, so the window watches the label's mouse events itself in
  // eventFilter.
  web->installEventFilter(this);

  auto* ok = new QPushButton(QStringLiteral("确定"));
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(title_);
  text->addWidget(version_);
  text->addSpacing(8);
  text->addLayout(form);
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addSpacing(12);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->addLayout(top);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(sizeHint());
}

TfrmWelcome::~TfrmWelcome() {
  // Puts the previous function back as the current one however the window was closed, because this
  // is tied to its destruction rather than to a button.
  if (functions_) functions_->current = functions_->previous;
}

QSize TfrmWelcome::sizeHint() const { return QSize(440, 250).expandedTo(QDialog::minimumSizeHint()); }

void TfrmWelcome::FormShow() {
  auto& files = GetAllClass().FileBase;
  const QString ini = paths::installFile(QStringLiteral("login.ini"));
  const QString section = QStringLiteral("login1");
  const QString product = files.ReadIniString(ini, section, QStringLiteral("compname"));
  title_->setText(product.isEmpty() ? ui::programTitle() : product);
  const QString version = QCoreApplication::applicationVersion();
  version_->setText(version.isEmpty() ? QString() : QStringLiteral("版本 ") + version);
  version_->setVisible(!version.isEmpty());
  // The settings row's company name and phone, for a login.ini without them.
  const bool rowOpen = settingsRow_ && settingsRow_->isOpen() && !settingsRow_->isEmpty();
  // Only the first two entries are filled, matching the first two entries of kLines; the other
  // three stay empty. So a missing "tel" shows the row's lxdh, while a missing "email" shows a
  // blank line. Reordering kLines means reordering this array as well.
  const QString fromRow[5] = {rowOpen ? settingsRow_->asString(QStringLiteral("comp")) : QString(),
                              rowOpen ? settingsRow_->asString(QStringLiteral("lxdh")) : QString()};
  for (int i = 0; i < 5; ++i) {
    const QString value = files.ReadIniString(ini, section, QString::fromLatin1(kLines[i].key));
    // A value of blanks only counts as missing, but a real value is shown as stored, untrimmed.
    values_[i]->setText(value.trimmed().isEmpty() ? fromRow[i] : value);
  }
}

void TfrmWelcome::lab_4Click() {
  const QString address = values_[3]->text().trimmed();
  if (!address.isEmpty()) urlOpener()(address);
}

void TfrmWelcome::showEvent(QShowEvent* event) {
  // Filled before the base class handles the event, so the texts are in place when the dialog does
  // its own show work.
  FormShow();
  QDialog::showEvent(event);
}

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
  // Acts on release of the left button only. Returning true consumes the event; everything else
  // goes on to the base class.
  if (watched == values_[3] && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lab_4Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The closure holds both raw pointers for as long as the form stays registered, so they must stay
// valid until the last time it is opened.
void RegisterWelcomeForm(Tclass_ctr_form& dispatcher, FunctionState* functions, const db::Query* settingsRow) {
  dispatcher.RegisterForm(22, [functions, settingsRow] { return new TfrmWelcome(functions, settingsRow); }, true);
}

void OpenSupportPage(const QString& companyWeb) {
  QString site = companyWeb.trimmed();
  if (site.isEmpty()) {
    ui::info(QStringLiteral("没有设置公司网站，无法打开疑难解答页面！\n请在 login.ini 的 [login1] 中填写 www。"));
    return;
  }
  // Without a scheme the text would parse as a relative URL and could not serve as the base for
  // the next step. An address that already has one, such as https, keeps it.
  if (!site.contains(QLatin1String("://"))) site.prepend(QStringLiteral("http://"));
  urlOpener()(QUrl(site).resolved(QUrl(QStringLiteral("/service/"))).toString());
}
