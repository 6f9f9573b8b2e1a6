// Batch print benchmark: 1,000 bills (one page each) laid out and written to PDF.
// Prints the time per page for the layout and for the whole job.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/core/paths.h"
#include "platform/report/default_templates.h"
#include "platform/report/printing.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"

// Builds synthetic bills in memory, lays them out as one print job, then writes the prepared
// result to a PDF in a temporary directory that is removed when main returns. A single timer spans
// both steps, and a failed step ends the run with exit code 1.
int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so this must come
  // first; a value already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  const int bills = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
  QTemporaryDir dir;
  paths::setInstallDir(dir.path());
  if (!report::installDefaultTemplates()) return 1;

  report::MemoryRowSource rows;
  for (int i = 0; i < bills; ++i) {
    // For i = 250 the number is Sfd0000251 and the code 3#151. The amounts add up: 1500 + 150 + 42
    // + 20 + 10 = 1722, with i added to both rent and total; the total in words stays fixed.
    rows.addRow(QVariantHash{{"dj_h", QStringLiteral("Sfd%1").arg(i + 1, 7, 10, QLatin1Char('0'))},
                             {"fw_code", QStringLiteral("%1#%2").arg(i / 100 + 1).arg(i % 100 + 101)},
                             {"thismonth", "202603"}, {"lxr", QStringLiteral("租户%1").arg(i)},
                             {"lxdh", "13800138000"}, {"jzlx", QStringLiteral("月交租")},
                             {"uprs", 100.0 + i}, {"rs", 106.0 + i}, {"rsyl", 6.0}, {"rsprice", 25.0},
                             {"rsfy", 150.0}, {"upls", 300.0}, {"ls", 312.0}, {"lsyl", 12.0},
                             {"sfprice", 3.5}, {"lsfy", 42.0}, {"fwzj", 1500.0 + i}, {"dsf", 20.0},
                             {"swf", 10.0}, {"zj", 1722.0 + i}, {"ysje", 1722.0 + i}, {"ssje", 1722.0 + i},
                             {"yskye", 0.0}, {"dxze", QStringLiteral("壹仟柒佰贰拾贰元整")},
                             {"kdr", QStringLiteral("管理员")}, {"kdrq", "2026-03-05 10:20:00"}});
  }
  report::PrintJob job;
  job.templateName = QStringLiteral("bill.frf");
  report::SimplePrintEnvironment env;
  QString error;
  QElapsedTimer timer;
  // Started after the rows are built, so filling them is not counted.
  timer.start();
  auto prepared = report::prepareJob(job, rows, env, &error);
  if (!prepared) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const double layoutMs = timer.nsecsElapsed() / 1e6;
  if (!report::exportPdf(*prepared, dir.filePath(QStringLiteral("bills.pdf")), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  // The timer was not restarted, so this includes the layout time.
  const double totalMs = timer.nsecsElapsed() / 1e6;
  const int pages = prepared->pageCount();
  std::printf("bills: %d, pages: %d\n", bills, pages);
  std::printf("layout: %.1f ms (%.3f ms/page)\n", layoutMs, layoutMs / pages);
  std::printf("layout + PDF: %.1f ms (%.3f ms/page)\n", totalMs, totalMs / pages);
  return 0;
}
