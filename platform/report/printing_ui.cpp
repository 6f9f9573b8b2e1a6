/*
 * Runs one print from the row check to the modal preview; the notice dialog has to come before
 * prepareJob(), which copies the stored notice into the template's boxes.
 */
#include "platform/report/printing_ui.h"

#include "platform/report/preview_ui.h"
#include "platform/report/print_notice_ui.h"
#include "platform/ui/dialogs.h"

namespace report {

bool printDocument(const PrintJob& job, const RowSource& rows) {
  if (rows.rowCount() == 0) {
    ui::info(kNoDataMessage);
    return false;
  }
  PrintEnvironment& env = printEnvironment();
  if (job.noticeDialog && env.promptNoticeOnPrint() == QLatin1String("1")) {
    TfrmPrint_Tz notice(env);
    ui::showModal(&notice);
  }
  QString error;
  auto prepared = prepareJob(job, rows, env, &error);
  if (!prepared) {
    ui::info(error);
    return false;
  }
  // The shared window takes over the report, replacing the one from the previous print.
  TFrmPreView* preview = TFrmPreView::instance();
  preview->setReport(std::move(*prepared));
  preview->showPrepared();
  return true;
}

}  // namespace report
