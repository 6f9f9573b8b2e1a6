// The year's charge ledger (对帐审核) as the operator runs it: the window open offscreen on the
// large landlord's file billed on the 20th of each month (98 % of the bills paid 0 to 8 days after
// the reading), the last twelve months set, the query button clicked and the events processed until
// the window is idle (the fill, the list's read, the grid, the footer's sums, the paint). For
// lodgedesk and lodgehome, by payment date and by due date: the median of five clicks, the lines
// listed and whether the median is under half a second; then, for the slowest, where the time goes
// (the fill, the list's read, the rest; with LODGE_PROFILE set, SQLite's time for each statement).
//
//   ledger_window_bench [houses] [desk|home|both]
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_runs.h"
#include "common/reports/stat_mx.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/shell/ctr_form.h"
#include "landlord_file.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "statement_profile.h"

namespace {

constexpr double kTargetMs = 500;

// Processes events until none is left: the model's reset, the layout and the paint.
void untilIdle() {
  QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
  for (int i = 0; i < 100; ++i) {
    QCoreApplication::sendPostedEvents();
    if (!events->processEvents(QEventLoop::AllEvents)) break;
  }
}

void grantEveryRight(AppState& state) {
  state.OperatorName = QStringLiteral("王五");
  state.CurrentFunctionTitle = QStringLiteral("对帐审核");
  state.RightDataOperation = state.RightReview = state.RightExport = state.RightSettleCharges = true;
  state.RightViewHouseDetail = true;
}

// The split of one click: the fill and the list's read on their own, so that the window's share shows.
void printParts(DataModule& dm, ProductKind product, const ledger::LedgerFilter& f, bool byDueDate) {
  QElapsedTimer t;
  std::vector<double> fill, read;
  bench::startStatementProfile(dm.connection()->handle());
  db::Query list(dm.connection());  // one dataset read again, as the window's
  for (int r = 0; r < 5; ++r) {
    t.restart();
    ledger::FillLedger(dm, f, byDueDate, nullptr);
    fill.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    t.restart();
    ledger::OpenLedgerList(list, f, product);
    read.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(fill.begin(), fill.end());
  std::sort(read.begin(), read.end());
  std::printf("    of which the fill %.0f ms and the list's read %.0f ms (medians)\n", fill[2], read[2]);
  bench::printStatementProfile(dm.connection()->handle());
}

// Times both buttons of the window; false when a median misses the target.
bool timeLedger(DataModule& dm, const Settings& settings, const QDate& today, const char* program) {
  Tclass_ctr_form dispatcher;
  TfrmStat_mx window(dm, settings, dispatcher);
  window.show();
  untilIdle();
  const QDate from = QDate(today.year(), today.month(), 1).addMonths(-11);
  window.dtStart->setDate(from);
  window.dtEnd->setDate(today);
  const ledger::LedgerFilter filter{from, today, {}, {}, {}, {}, {}};
  auto* grid = window.findChild<QTableView*>(QStringLiteral("cxGrid"));
  bool met = true;
  for (const bool byDueDate : {false, true}) {
    auto* button = window.findChild<QPushButton*>(byDueDate ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn22"));
    const bench::Runs runs = bench::timeRuns(5, [&] {
      button->click();
      untilIdle();
    });
    const bool ok = runs.median < kTargetMs;
    met = met && ok;
    std::printf("%s 对帐审核 of twelve months by %s date, button to idle: %d lines, median %.0f ms (min %.0f, processor %.0f), "
                "target < %.0f ms: %s\n",
                program, byDueDate ? "due" : "payment", grid->model()->rowCount(), runs.median, runs.min, runs.cpu,
                kTargetMs, ok ? "met" : "NOT MET");
    printParts(dm, dm.appState().Product, filter, byDueDate);
    std::fflush(stdout);
  }
  return met;
}

bool timeDesk(const bench::LargeLandlordOptions& o) {
  QTemporaryDir dir;
  TDM dm;
  bench::ConnectLandlordFile(dm, dir, o, QStringLiteral("对帐审核"));
  grantEveryRight(dm.state);
  return timeLedger(dm, dm.settings, o.today, "lodgedesk");
}

bool timeHome(const bench::LargeLandlordOptions& o) {
  QTemporaryDir dir;
  bench::MakeLargeLandlordFile(dir.filePath(QStringLiteral("fw.mdb")), o);
  paths::setInstallDir(dir.path());
  THomeDM dm;
  dm.state.Product = ProductKind::Home;
  if (!dm.ConnectDatabase(dm.settings.ServerIp)) {
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(dm.connectError()));
    return false;
  }
  dm.state.LoginRole = int(LoginRole::Administrator);
  grantEveryRight(dm.state);
  return timeLedger(dm, dm.settings, o.today, "lodgehome");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::LargeLandlordOptions options = bench::BilledOnTheTwentieth();
  if (argc > 1 && QByteArray(argv[1]).toInt() > 0) {
    options.houses = QByteArray(argv[1]).toInt();
    options.vacant = options.houses / 10;
  }
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  bool met = true;
  if (only != "home") met = timeDesk(options) && met;
  if (only != "desk") met = timeHome(options) && met;
  return met ? 0 : 1;
}
