#include "platform/ui/program.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_dialogs.h"

namespace {

// The signal handler may only write to a descriptor; the event loop reads the other end.
int terminatePipe[2] = {-1, -1};

void onTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(terminatePipe[0], &byte, 1);
}

}  // namespace

namespace ui {

void startProgram(QApplication& app, const QString& name, const QString& title) {
  app.setApplicationName(name);
  app.setApplicationDisplayName(title);
  const QStringList args = app.arguments();
  const int i = args.indexOf(QStringLiteral("--home"));
  if (i >= 0 && i + 1 < args.size()) {
    QDir().mkpath(args.at(i + 1));
    paths::setInstallDir(args.at(i + 1));
  }
  // Chinese texts and "yyyy-MM-dd" dates for this program only; the desktop's settings stay.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  setProgramTitle(title);
  installQtDialogs();
}

}  // namespace ui

namespace ui {

void closeOnTerminateRequest(QWidget* window) {
  if (terminatePipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, terminatePipe) != 0) return;
  auto* notifier = new QSocketNotifier(terminatePipe[1], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(terminatePipe[1], &byte, 1);
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    // After the modal loop has returned to its caller.
    QTimer::singleShot(0, target, [target] {
      if (target) target->close();
    });
  });
  struct sigaction action = {};
  action.sa_handler = onTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace ui
