#include "common/billing/readings/ctr_operation.h"

#include "platform/db/db.h"

void Tclass_ctr_Operation::CancelEdit(db::Query& dataset, const std::vector<ToggleableControl*>& controls,
                                      bool onlyTagged, int currentFunctionCode) {
  try {
    dataset.cancel();
  } catch (const std::exception&) {
    // Nothing pending, or a closed dataset: there is nothing to undo.
  }
  ToggleEditControls(controls, onlyTagged, currentFunctionCode);
}

Tclass_ctr_Operation& GetCtrOperation() {
  static Tclass_ctr_Operation instance;
  return instance;
}
