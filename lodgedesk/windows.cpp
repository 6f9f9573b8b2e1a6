/*
 * Binds function codes to the windows that serve them, so that the dispatcher can open a window
 * from its number alone. Modules with a registration function of their own get the dispatcher and
 * whatever data they work on; two windows are bound here directly through factories. Everything is
 * handed on by reference or pointer, so the dispatcher, the data module and the function state
 * must outlive the registrations.
 */
#include "lodgedesk/windows.h"

#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/readings/meter_forms_ui.h"
#include "common/billing/fees/u_pljs_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/commands/ucwjz_ui.h"
#include "common/billing/fees/upldr_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/billing/checkout/usftf1_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/clients/clients_forms_ui.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/form_codes.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ubaseinfo1_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/reports/analysis_forms_ui.h"
#include "common/reports/uqry_ui.h"
#include "common/reports/ustat_mx3_1_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/reports/uylfx_ui.h"
#include "common/shell/ctr_form.h"
#include "lodgedesk/shell/small_form_dm.h"
#include "common/shell/u_dx.h"
#include "common/shell/ukzt.h"
#include "lodgedesk/shell/usystem2.h"
#include "common/shell/uwelcome.h"

void RegisterWindows(Tclass_ctr_form& ctr, TDM& dataModule, FunctionState* functions) {
  RegisterSmallForm(ctr);
  RegisterHouseWindow(ctr, dataModule, [&dataModule](TfrmFw& houses) {
    // The house window takes its billing and check-in commands through this callback, which keeps
    // the house module free of a dependency on either. It runs on a concrete window, so it may run
    // long after RegisterWindows has returned; that is why it captures the data module and no
    // local.
    AddBillingCommands(houses, dataModule);
    AddCheckinCommands(houses, dataModule);
  });
  // The factory makes a new window on each call and hands out a bare pointer without a parent.
  ctr.RegisterForm(formcode::kBookingEntry, [&dataModule]() -> QDialog* { return new Tfrm_df(dataModule); }, true);
  RegisterBaseinfoForm(ctr, dataModule);
  RegisterBaseinfo1Form(ctr, dataModule);
  RegisterSystem2Form(ctr, dataModule, functions);
  RegisterKztForm(ctr, dataModule);
  RegisterWelcomeForm(ctr, functions, &dataModule.cdsCs);
  TfrmDx::Register(ctr, dataModule);
  RegisterClientForms(ctr, dataModule);
  RegisterStatMxForm(ctr, dataModule, dataModule.settings);
  RegisterExtraFeeForms(ctr, dataModule);
  RegisterBatchApprovalForm(ctr, dataModule);
  RegisterMeterReadingForms(ctr, dataModule);
  InstallPaymentWindows(ctr, dataModule);
  RegisterReportForms(ctr, dataModule);
  RegisterAnalysisForms(ctr, dataModule);
  RegisterProfitAnalysisForm(ctr, dataModule);
  RegisterCheckinForms(ctr, dataModule);
  RegisterCheckoutForm(ctr, dataModule);
  RegisterCheckoutRecordsForm(ctr, dataModule);
  RegisterCwjzForm(ctr);
  RegisterQuickImportForm(ctr, dataModule);
  // The receivable overview: the toolbar button and the function "收费统计表" (116) open the same window.
  ctr.RegisterForm(116, [&dataModule, &ctr]() -> QDialog* { return new TfrmStat_mx3_1(dataModule, ctr); }, true);
}
