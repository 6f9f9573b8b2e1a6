#include "platform/ui/refill.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

// Watches the window and, through the application, every other window closing: a dialog that
// was shown over the window (and may have changed what it lists) gives the window back when it
// hides. A dialog's parent may never lose its activation meanwhile, so activation alone misses it.
class Refiller : public QObject {
 public:
  Refiller(QWidget* window, std::function<int()> version, std::function<void()> refill)
      : QObject(window), window_(window), version_(std::move(version)), refill_(std::move(refill)), seen_(version_()) {
    window->installEventFilter(this);
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (watched == window_ && (t == QEvent::Show || t == QEvent::WindowActivate)) {
      check();
    } else if (t == QEvent::Hide && watched != window_ && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow()) {
      // After the closing dialog has left the modal stack.
      QTimer::singleShot(0, this, [this] { check(); });
    }
    return false;
  }

 private:
  void check() {
    if (!window_->isVisible()) return;
    // Not while a dialog over it is still open.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_->window()) return;
    const int now = version_();
    if (now == seen_) return;
    seen_ = now;
    refill_();
  }

  QWidget* window_;
  std::function<int()> version_;
  std::function<void()> refill_;
  int seen_;
};

}  // namespace

void refillOnActivation(QWidget* window, std::function<int()> version, std::function<void()> refill) {
  new Refiller(window, std::move(version), std::move(refill));
}

}  // namespace ui
