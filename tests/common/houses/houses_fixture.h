#pragma once
#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/houses/ctr_baseinfo.h"

// A form that counts its switches between browsing and editing and remembers the focus.
class RecordingForm : public BaseEditForm {
 public:
  void ToggleEditControls(bool onlyTagged) override {
    ++toggles;
    lastOnlyTagged = onlyTagged;
  }
  void FocusControl(QObject* control) override { focused = control; }
  bool editing() const { return toggles % 2 == 1; }

  int toggles = 0;
  bool lastOnlyTagged = false;
  QObject* focused = nullptr;
};
