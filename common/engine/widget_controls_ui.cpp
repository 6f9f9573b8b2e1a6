/*
 * Connects real Qt widgets to the toolkit-free control routines and checks marked amount boxes
 * before a window stores its data. Small adapters wrap widgets and menu actions, and the overloads
 * here collect them and hand them on. The amount checks rest on dynamic properties set when a box
 * is marked.
 */
#include "common/engine/widget_controls_ui.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "platform/ui/dialogs.h"

namespace {

class WidgetControl final : public ToggleableControl {
 public:
  explicit WidgetControl(QWidget* w) : w_(w) {}
  int tag() const override { return w_->property("tag").toInt(); }
  // The widget's own switch, not the effective state: a button inside a disabled group box is
  // still "on" and must come back on when the box does.
  bool isEnabled() const override { return !w_->testAttribute(Qt::WA_ForceDisabled); }
  void setEnabled(bool enabled) override { w_->setEnabled(enabled); }

 private:
  QWidget* w_;
};

class MenuItems final : public PopupItems {
 public:
  // Takes the menu's own actions at construction; entries inside submenus are not included, nor
  // are actions added later.
  explicit MenuItems(QMenu* m) : actions_(m->actions()) {}
  int itemCount() const override { return int(actions_.size()); }
  void setItemEnabled(int index, bool enabled) override { actions_[index]->setEnabled(enabled); }

 private:
  QList<QAction*> actions_;
};

}  // namespace

void ToggleEditControls(QObject* owner, bool matchingOnly, int currentFunctionCode) {
  // Owns the adapters while `controls` points at them; being heap objects, they stay put when the
  // vector grows.
  std::vector<std::unique_ptr<WidgetControl>> held;
  std::vector<ToggleableControl*> controls;
  for (QWidget* w : owner->findChildren<QWidget*>()) {
    if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QGroupBox*>(w))
      continue;
    held.push_back(std::make_unique<WidgetControl>(w));
    controls.push_back(held.back().get());
  }
  // Calls the overload for a control list, not this function again.
  ToggleEditControls(controls, matchingOnly, currentFunctionCode);
}

void EnablePopupItems(QMenu* menu, bool enabled) {
  MenuItems items(menu);
  EnablePopupItems(items, enabled);
}

namespace {
const char* const kAmountCaption = "amountCaption";
const char* const kWholeNumber = "wholeNumber";
}

void MarkAmountBox(QLineEdit* box, const QString& caption) { box->setProperty(kAmountCaption, caption); }

void MarkWholeNumberBox(QLineEdit* box, const QString& caption) {
  MarkAmountBox(box, caption);
  box->setProperty(kWholeNumber, true);
}

bool CheckAmountBoxes(QWidget* window) {
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
    const QVariant caption = box->property(kAmountCaption);
    // State is judged relative to the window, so a window that is itself disabled or not yet shown
    // does not exempt its boxes.
    if (!caption.isValid() || box->isReadOnly() || !box->isEnabledTo(window) || !box->isVisibleTo(window)) continue;
    const QString refusal = NumberRefusal(box->text(), caption.toString(), box->property(kWholeNumber).toBool());
    if (refusal.isEmpty()) continue;
    ui::info(refusal);
    box->setFocus();
    // Stops at the first refusal, so one message appears per attempt.
    return false;
  }
  return true;
}
