/*
 * Adds window registrations to the dispatcher passed in; both functions make the same two
 * operation-form calls and differ only in the third.
 */
#include "common/billing/readings/meter_forms_ui.h"

#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "common/billing/readings/u_ftsb_ui.h"
#include "common/billing/fees/upl_dy_ui.h"
#include "common/billing/readings/uoperation2_ui.h"
#include "common/billing/readings/uoperation_ui.h"

void RegisterMeterReadingForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  RegisterOperationForm(dispatcher, dm);
  RegisterOperation2Form(dispatcher, dm);
  RegisterSharedMeterForms(dispatcher, dm);
}

void RegisterHomeMeterReadingForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  RegisterOperationForm(dispatcher, dm);
  RegisterOperation2Form(dispatcher, dm);
  // The lambda builds a new window at each call and holds dm by reference, so dm must outlive this
  // registration.
  dispatcher.RegisterForm(formcode::kBatchNotices, [&dm] { return new TfrmPl_dytzd(dm); }, true);
}
