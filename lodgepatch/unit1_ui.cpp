/*
 * Showing the window queues a click on its button, and that click runs the whole update inside the
 * window's own event handling. The update reports back through hooks that set the text and the bar
 * and let Qt process waiting events, so the window keeps painting. Since such events can reach the
 * window in mid-update, running_ has to hold off a second start and a close.
 */
#include "lodgepatch/unit1_ui.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"

TForm1::TForm1(const lodgepatch::UpdateSettings& settings, TclassSystemBase& system, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      system_(system) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(Caption());

  auto* title = new QLabel(QStringLiteral("青禾舍在线升级"), this);
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  title->setFont(big);

  step_ = new QLabel(QStringLiteral("准备升级..."), this);
  step_->setObjectName(QStringLiteral("lblStep"));
  step_->setWordWrap(true);

  g = new QProgressBar(this);
  g->setObjectName(QStringLiteral("g"));
  g->setRange(0, 100);
  g->setValue(0);

  BitBtn4 = new QPushButton(QStringLiteral("开始升级"), this);
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn4);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(12);
  layout->addWidget(title);
  layout->addWidget(step_);
  layout->addWidget(g);
  layout->addLayout(buttons);
  setFixedSize(440, 190);
}

QString TForm1::Caption() { return QStringLiteral("青禾舍-宅务总台（升级系统）"); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window gets this event again when it is hidden and shown once more; only the first one
  // starts the update.
  if (started_) return;
  started_ = true;
  // Once the window has painted, the update runs without the user pressing anything.
  QTimer::singleShot(0, BitBtn4, &QPushButton::click);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) event->ignore();
  else QWidget::closeEvent(event);
}

void TForm1::BitBtn4Click() {
  if (running_) return;
  running_ = true;
  BitBtn4->setEnabled(false);
  g->setValue(0);
  lodgepatch::UpdateHooks hooks;
  hooks.step = [this](const QString& text) {
    step_->setText(text);
    QCoreApplication::processEvents();
  };
  // No event processing is needed here, because RunUpdate calls the idle hook right after each
  // progress call.
  hooks.progress = [this](int percent) { g->setValue(percent); };
  hooks.idle = [] { QCoreApplication::processEvents(); };
  report_ = lodgepatch::RunUpdate(settings_, system_, hooks);
  step_->setText(report_.outcome == lodgepatch::UpdateOutcome::Updated ? QStringLiteral("升级完成")
                                                                        : QStringLiteral("升级未完成"));
  ui::info(report_.message);
  // Must come before close(), or closeEvent would ignore the request and the window would stay
  // open.
  running_ = false;
  close();
}
