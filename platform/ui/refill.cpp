#include "platform/ui/refill.h"

#include <QEvent>
#include <QWidget>

namespace ui {
namespace {

class Refiller : public QObject {
 public:
  Refiller(QWidget* window, std::function<int()> version, std::function<void()> refill)
      : QObject(window), version_(std::move(version)), refill_(std::move(refill)), seen_(version_()) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // A part of a window hears of the window's activation as an activation change.
    if (t == QEvent::WindowActivate || t == QEvent::Show ||
        (t == QEvent::ActivationChange && static_cast<QWidget*>(watched)->isActiveWindow())) {
      const int now = version_();
      if (now != seen_) {
        seen_ = now;
        refill_();
      }
    }
    return false;
  }

 private:
  std::function<int()> version_;
  std::function<void()> refill_;
  int seen_;
};

}  // namespace

void refillOnActivation(QWidget* window, std::function<int()> version, std::function<void()> refill) {
  new Refiller(window, std::move(version), std::move(refill));
}

}  // namespace ui
