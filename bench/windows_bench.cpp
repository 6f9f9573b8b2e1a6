// Every window the dispatchers of lodgedesk and lodgehome open, offscreen on a large landlord's file
// (5,000 houses, two years of bills up to this month): for each one the time from the command
// (the dispatcher asked for the window's code) to the window shown and painted, at its first
// opening and when opened again, and the time from the window closed to the home page current
// again (lodgedesk's home counters); the slowest of each named. Message boxes a window raises on
// the way are answered "no" and named beside its time.
//
//   windows_bench [houses] [desk|home|both] [code]   (both programs when neither is named; every
//                                                    window unless one code is named)
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <vector>

#include "common/clients/ascidnum.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "common/shell/print_environment.h"
#include "lodgedesk/windows.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "platform/core/paths.h"
#include "platform/db/change_mark.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/ui/dialogs.h"
#include "large_landlord.h"
#include "lodgedesk/shell/umain_tp.h"

namespace {

constexpr qint64 kTargetMs = 300;
int onlyCode = 0;  // one window's code, 0 for all
QStringList closeNotes;  // what closing the current window did beyond closing it

// Shows each form without a modal loop: the form is shown, painted and closed at once; every
// other dialog is answered "no" or cancelled and remembered.
class ShowAndClose : public ui::DialogBackend {
 public:
  QElapsedTimer clock;
  qint64 shownMs = -1;
  qint64 closedAt = -1;  // the moment the window was closed, on the same clock
  QString title;
  QStringList messages;

  void message(const QString&, const QString& text) override { messages << text; }
  bool question(const QString&, const QString& text, bool) override {
    messages << text;
    return false;
  }
  std::optional<QString> input(const QString&, const QString& prompt, const QString&) override {
    messages << prompt;
    return std::nullopt;
  }
  QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
  QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
  int showModal(QObject* form) override {
    auto* w = qobject_cast<QWidget*>(form);
    if (!w) return 0;
    w->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The outermost window counts: one it opens on the way is part of its time.
    if (shownMs < 0) {
      shownMs = clock.elapsed();
      title = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
    }
    w->hide();
    closedAt = clock.elapsed();
    return QDialog::Rejected;
  }
};

constexpr qint64 kCloseTargetMs = 30;

struct Timing {
  int code;
  qint64 firstMs = 0, againMs = 0, closeMs = 0;
  QString title;
  QStringList messages;
};

// Opens every window code of the dispatcher twice: the first opening pays for what the window
// loads once, the second is the reopening. Closing runs from the window closed until the
// dispatcher is back and afterClose (the home page brought up to date) has run; the slower of
// the two closings counts.
std::vector<Timing> TimeWindows(Tclass_ctr_form& ctr, AppState& state, const std::function<void()>& afterClose) {
  ShowAndClose backend;
  ui::setBackend(&backend);
  std::vector<Timing> timings;
  for (int code : ctr.FormCodes()) {
    if (onlyCode != 0 && code != onlyCode) continue;
    Timing t;
    t.code = code;
    for (int pass = 0; pass < 2; ++pass) {
      backend.shownMs = backend.closedAt = -1;
      backend.title.clear();
      backend.messages.clear();
      closeNotes.clear();
      state.CurrentFunctionCode = code;
      backend.clock.start();
      try {
        ctr.OpenForm(code, QString());
        if (afterClose) afterClose();
      } catch (const std::exception& e) {
        backend.messages << QString::fromUtf8(e.what());
      }
      const qint64 end = backend.clock.elapsed();
      const qint64 shown = backend.shownMs >= 0 ? backend.shownMs : end;
      (pass == 0 ? t.firstMs : t.againMs) = shown;
      t.closeMs = std::max(t.closeMs, backend.closedAt >= 0 ? end - backend.closedAt : 0);
      t.title = backend.title;
      t.messages = backend.messages + closeNotes;
    }
    timings.push_back(t);
  }
  ui::setBackend(nullptr);
  return timings;
}

void PrintTimings(const char* program, const std::vector<Timing>& timings) {
  std::printf("%s%*s first   again   close\n", program, 24 - int(std::strlen(program)), "");
  int slow = 0;
  for (const Timing& t : timings) {
    const bool over = t.firstMs >= kTargetMs || t.againMs >= kTargetMs || t.closeMs >= kCloseTargetMs;
    if (over) ++slow;
    std::printf("%4d %-20s %6lld %7lld %7lld ms%s%s\n", t.code,
                qPrintable(t.title.isEmpty() ? QStringLiteral("-") : t.title), static_cast<long long>(t.firstMs),
                static_cast<long long>(t.againMs), static_cast<long long>(t.closeMs), over ? "  SLOW" : "",
                t.messages.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + t.messages.join(QStringLiteral(" / ")).left(80) + ")"));
  }
  auto slowestBy = [&](qint64 Timing::*field) {
    return *std::max_element(timings.begin(), timings.end(),
                             [field](const Timing& a, const Timing& b) { return a.*field < b.*field; });
  };
  if (timings.empty()) return;
  const Timing& first = slowestBy(&Timing::firstMs);
  const Timing& again = slowestBy(&Timing::againMs);
  const Timing& close = slowestBy(&Timing::closeMs);
  std::printf("%s: %zu windows; slowest first opening: %d %s %lld ms; reopening: %d %s %lld ms; closing: %d %s %lld ms\n",
              program, timings.size(), first.code, qPrintable(first.title), static_cast<long long>(first.firstMs),
              again.code, qPrintable(again.title), static_cast<long long>(again.againMs), close.code,
              qPrintable(close.title), static_cast<long long>(close.closeMs));
  std::printf("%s: target: opening and reopening < %lld ms, closing < %lld ms: %s (%d over)\n", program,
              static_cast<long long>(kTargetMs), static_cast<long long>(kCloseTargetMs), slow == 0 ? "met" : "NOT MET",
              slow);
}

// The operator of both programs' runs: every right the windows ask for.
void GrantEveryRight(AppState& state) {
  state.OperatorName = QStringLiteral("system");
  state.RightDataOperation = state.RightReview = state.RightExport = state.RightSettleCharges = true;
  state.RightExtraFees = state.RightEditContract = state.RightForceHouseChange = true;
  state.RightViewHouseDetail = state.RightBooking = true;
}

bool TimeDeskWindows() {
  TDM dataModule;
  DM = &dataModule;
  if (!dataModule.ConnectDatabase(dataModule.settings.ServerIp)) {
    std::fprintf(stderr, "cannot connect\n");
    return false;
  }
  AppState& state = dataModule.state;
  GrantEveryRight(state);
  FunctionState functions{state.CurrentFunctionCode, state.PreviousFunctionCode, state.CurrentFunctionTitle};
  Tclass_ctr_form& ctr = *GetCtrForm();
  ctr.SetState(&functions);
  RegisterWindows(ctr, dataModule, &functions);
  DmPrintEnvironment printEnvironment(dataModule);
  report::setPrintEnvironment(&printEnvironment);
  // The home page behind the windows: the login computed its counters, and every window closed
  // brings them up to date as the page does when it is uncovered.
  dataModule.ComputeHomeCounters();
  TfrmMain_tp homePage(dataModule, ctr);
  PrintTimings("lodgedesk", TimeWindows(ctr, state, [&homePage, &dataModule] {
                 const db::ChangeMark before = dataModule.homeCounters.mark;
                 homePage.RefreshCounters();
                 if (!(dataModule.homeCounters.mark == before)) closeNotes << QStringLiteral("counters computed again");
               }));
  report::setPrintEnvironment(nullptr);
  ctr.SetState(nullptr);
  DM = nullptr;
  return true;
}

// lodgehome's shell registers its windows as the program does at start, on a dispatcher of its
// own so that none of lodgedesk's codes is counted.
bool TimeHomeWindows() {
  THomeDM dataModule;
  dataModule.state.Product = ProductKind::Home;
  if (!dataModule.ConnectDatabase(dataModule.settings.ServerIp)) {
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(dataModule.connectError()));
    return false;
  }
  AppState& state = dataModule.state;
  state.LoginRole = int(LoginRole::Administrator);
  GrantEveryRight(state);
  Tclass_ctr_form ctr;
  home::HomeShell shell(dataModule, ctr);
  DmPrintEnvironment printEnvironment(dataModule);
  report::setPrintEnvironment(&printEnvironment);
  PrintTimings("lodgehome", TimeWindows(ctr, state, {}));
  report::setPrintEnvironment(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::LargeLandlordOptions options;
  if (argc > 1) {
    options.houses = QByteArray(argv[1]).toInt();
    options.vacant = options.houses / 10;
  }
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  if (argc > 3) onlyCode = QByteArray(argv[3]).toInt();
  QTemporaryDir dir;
  bench::MakeLargeLandlordFile(dir.filePath(QStringLiteral("fw.mdb")), options);
  paths::setInstallDir(dir.path());
  report::installDefaultTemplates();
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();
  report::TFrmPreView::instance();

  if (only != "home" && !TimeDeskWindows()) return 1;
  if (only != "desk" && !TimeHomeWindows()) return 1;
  return 0;
}
