/*
 * Passes the dispatcher and the data module on to three registration functions, so one call covers
 * all of them.
 */
#include "lodgedesk/billing/meter_forms_ui.h"

#include "lodgedesk/billing/u_ftsb_ui.h"
#include "lodgedesk/billing/uoperation2_ui.h"
#include "lodgedesk/billing/uoperation_ui.h"

void RegisterMeterReadingForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  RegisterOperationForm(dispatcher, dm);
  RegisterOperation2Form(dispatcher, dm);
  RegisterSharedMeterForms(dispatcher, dm);
}
