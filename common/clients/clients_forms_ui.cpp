/*
 * Binds two window codes to factories holding the data module by reference, so it must outlive
 * them.
 */
#include "common/clients/clients_forms_ui.h"

#include "common/clients/uclient1_ui.h"
#include "common/clients/uclient_ui.h"
#include "common/shell/ctr_form.h"

void RegisterClientForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(1, [&dm] { return new TfrmClient1(dm); });
  dispatcher.RegisterForm(13, [&dm] { return new TfrmClient(dm); });
}
