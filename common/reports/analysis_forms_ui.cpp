/*
 * Ties each analysis form code to a factory, so that the dispatcher can create the window when its
 * code is asked for. No window is built during registration itself; a factory builds a new one on
 * each call.
 */
#include "common/reports/analysis_forms_ui.h"

#include "common/engine/form_codes.h"
#include "common/reports/u_mlfx_ui.h"
#include "common/reports/u_qffx_ui.h"
#include "common/reports/u_sfwcl_ui.h"
#include "common/reports/u_srzcfx_ui.h"
#include "common/reports/u_ysf_ui.h"
#include "common/reports/ucjts_ui.h"
#include "common/reports/uxzfx_ui.h"
#include "common/shell/ctr_form.h"

void RegisterAnalysisForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The factories hold dm by reference, so dm must outlive the dispatcher's use of them.
  dispatcher.RegisterForm(formcode::kVacantArea, [&dm] { return new Tfrm_xzmjfx(dm); });
  dispatcher.RegisterForm(formcode::kGrossProfit, [&dm] { return new Tfrm_mlfx(dm); });
  dispatcher.RegisterForm(formcode::kIncomeExpense, [&dm] { return new Tfrm_srzcfx(dm); });
  dispatcher.RegisterForm(formcode::kPrepaidYear, [&dm] { return new Tfrm_ysf(dm); });
  dispatcher.RegisterForm(formcode::kClientQuality, [&dm] { return new Tfrm_qffx(dm); });
  dispatcher.RegisterForm(formcode::kLateDays, [&dm] { return new TfrmCjts(dm); });
  dispatcher.RegisterForm(formcode::kCollectionRate, [&dm] { return new Tfrm_sfwcl(dm); });
}
