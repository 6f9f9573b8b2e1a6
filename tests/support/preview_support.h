#pragma once
// The print a window test expects next: the shared preview, shown modally through the dialog seam.
#include <gtest/gtest.h>

#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace testsupport {

// The next modal window is a print's preview: its first page's text goes into *page, and the
// document into the PDF file pdf, kept where LODGE_REPORT_SAMPLES says so it can be looked at.
inline void expectPreview(ui::ScriptedDialogs& dialogs, const QString& pdf, QString* page) {
  dialogs.onModal([pdf, page](QObject* form) {
    auto* preview = dynamic_cast<report::TFrmPreView*>(form);
    EXPECT_NE(preview, nullptr) << pdf.toStdString();
    if (!preview) return 0;
    *page = preview->report().pageText(0);
    QString error;
    EXPECT_TRUE(report::exportPdf(preview->report(), pdf, &error)) << error.toStdString();
    KeepReportSample(pdf);
    return 0;
  });
}

}  // namespace testsupport
