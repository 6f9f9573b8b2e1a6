/*
 * Prints the ticked bills in one report, as bills or as payment notices, with notices_ choosing
 * between the two. The base window does the filtering and ticking; this class supplies the action
 * button, which writes an audit row, opens the print dataset for the ticked ids and hands both job
 * and rows to the report.
 */
#include "common/billing/fees/upl_dy_ui.h"

#include "common/billing/fees/batch_print.h"
#include "common/engine/dm_api.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

TfrmPl_dy::TfrmPl_dy(DataModule& dm, bool notices, QWidget* parent)
    : TfrmPl_base(dm, QStringLiteral("批量选择要打印收费单"), QStringLiteral("确定打印"), QStringLiteral("选择打印"), parent),
      notices_(notices) {
  // lodgehome filters and ticks its bills by office as well.
  if (dm.appState().Product == ProductKind::Home) {
    // The base constructor leaves the office box hidden, so it is shown here.
    ShowBranchBox(true);
    model_->setBranchCaption(QStringLiteral("管理处"));
  }
}

void TfrmPl_dy::BitBtn2Click() {
  db::Connection& c = *dm_.connection();
  const QString op = dm_.appState().OperatorName;
  try {
    // The audit row comes before everything else: if it can't be written, nothing is printed.
    batch::WritePrintAuditRow(c, notices_, op);
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  // Only bills are turned away in this mode; payment notices go on to print.
  if (!notices_ && isOn(dm_.appSettings().SpecialPrint1)) return ui::info(batch::kSpecialModeMessage);
  db::Query q;
  try {
    batch::OpenPrintDataset(c, q, selection_.ids(), op, dm_.appState().Product);
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  report::PrintJob job = batch::BatchPrintJob(notices_);
  bill::AddProductFooter(job, dm_.appState().Product);
  report::printDocument(job, *bill::BillPrintRows(q, dm_.appState().Product));
}

void OpenBatchBillPrint(DataModule& dm) {
  TfrmPl_dysfd form(dm);
  ui::showModal(&form);
}

void OpenBatchNoticePrint(DataModule& dm) {
  TfrmPl_dytzd form(dm);
  ui::showModal(&form);
}
