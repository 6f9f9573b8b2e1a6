/*
 * Hands the dispatcher a callback that looks at DM whenever it runs.
 */
#include "lodgedesk/shell/small_form_dm.h"

#include "common/shell/small_form.h"
#include "lodgedesk/engine/dm.h"

void RegisterSmallForm(Tclass_ctr_form& dispatcher) {
  RegisterSmallForm(dispatcher, [] { return DM ? SmallFormContextOf(*DM) : SmallFormContext{}; });
}
