#pragma once
#include "common/houses/ctr_baseinfo.h"

class DataModule;
class QWidget;

// A window as the record controller switches it: its buttons, grids and group boxes whose
// "tag" property is the current function code, and the focus on one of its controls.
class WidgetEditForm final : public BaseEditForm {
 public:
  WidgetEditForm(QWidget* form, DataModule& dm) : form_(form), dm_(dm) {}
  void ToggleEditControls(bool onlyTagged) override;
  void FocusControl(QObject* control) override;

 private:
  QWidget* form_;
  DataModule& dm_;
};
