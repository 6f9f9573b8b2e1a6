// Every window the dispatchers of lodgedesk and lodgehome open, on 5,000 houses with five years of
// bills, offscreen: the time from the command (the dispatcher asked for the window's code) to the
// window shown and painted, for each one, and the slowest named. Message boxes a window raises on
// the way are answered "no" and named beside its time.
//
//   windows_bench [houses] [desk|home]     (both programs when neither is named)
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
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
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/ui/dialogs.h"
#include "rent_fixture.h"

namespace {

constexpr qint64 kTargetMs = 300;

// Shows each form without a modal loop: the form is shown, painted and closed at once; every
// other dialog is answered "no" or cancelled and remembered.
class ShowAndClose : public ui::DialogBackend {
 public:
  QElapsedTimer clock;
  qint64 shownMs = -1;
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
    return QDialog::Rejected;
  }
};

struct Timing {
  int code;
  qint64 ms;
  QString title;
  QStringList messages;
};

// Opens every window code of the dispatcher twice (the first opening pays for what the program
// loads once: fonts, styles) and returns the second round's times.
std::vector<Timing> TimeWindows(Tclass_ctr_form& ctr, AppState& state) {
  ShowAndClose backend;
  ui::setBackend(&backend);
  std::vector<Timing> timings;
  for (int pass = 0; pass < 2; ++pass) {
    timings.clear();
    for (int code : ctr.FormCodes()) {
      backend.shownMs = -1;
      backend.title.clear();
      backend.messages.clear();
      state.CurrentFunctionCode = code;
      backend.clock.start();
      try {
        ctr.OpenForm(code, QString());
      } catch (const std::exception& e) {
        backend.messages << QString::fromUtf8(e.what());
      }
      const qint64 ms = backend.shownMs >= 0 ? backend.shownMs : backend.clock.elapsed();
      timings.push_back({code, ms, backend.title, backend.messages});
    }
  }
  ui::setBackend(nullptr);
  return timings;
}

void PrintTimings(const char* program, const std::vector<Timing>& timings) {
  std::printf("%s\n", program);
  int slow = 0;
  for (const Timing& t : timings) {
    if (t.ms >= kTargetMs) ++slow;
    std::printf("%4d %-24s %6lld ms%s%s\n", t.code, qPrintable(t.title.isEmpty() ? QStringLiteral("-") : t.title),
                static_cast<long long>(t.ms), t.ms >= kTargetMs ? "  SLOW" : "",
                t.messages.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + t.messages.join(QStringLiteral(" / ")).left(80) + ")"));
  }
  const auto slowest = std::max_element(timings.begin(), timings.end(),
                                        [](const Timing& a, const Timing& b) { return a.ms < b.ms; });
  if (slowest != timings.end())
    std::printf("%s: %zu windows; slowest: %d %s %lld ms; target: every window < %lld ms: %s (%d over)\n", program,
                timings.size(), slowest->code, qPrintable(slowest->title), static_cast<long long>(slowest->ms),
                static_cast<long long>(kTargetMs), slow == 0 ? "met" : "NOT MET", slow);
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
  PrintTimings("lodgedesk", TimeWindows(ctr, state));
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
  PrintTimings("lodgehome", TimeWindows(ctr, state));
  report::setPrintEnvironment(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int houses = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  QTemporaryDir dir;
  paths::setInstallDir(dir.path());
  if (!bench::writeSettledRentFile(dir.path(), houses)) return 1;
  report::installDefaultTemplates();
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();
  report::TFrmPreView::instance();

  if (only != "home" && !TimeDeskWindows()) return 1;
  if (only != "desk" && !TimeHomeWindows()) return 1;
  return 0;
}
