#pragma once
// The meter-reading window's controller: leaving an edit without saving it.
#include <vector>

#include "common/engine/lookup_checks.h"

namespace db {
class Query;
}

class Tclass_ctr_Operation {
 public:
  // Cancels the dataset's pending edit or insert (a failing cancel is ignored), then switches
  // the window's controls back from editing (only those of the current function with the flag).
  void CancelEdit(db::Query& dataset, const std::vector<ToggleableControl*>& controls, bool onlyTagged,
                  int currentFunctionCode);
};

Tclass_ctr_Operation& GetCtrOperation();
