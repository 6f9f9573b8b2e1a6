/*
 * Start-up and run-time services shared by the programs. startProgram() sets names, folder,
 * locale, icons, the Enter filter and the dialog backend on an existing application object.
 * Application::notify() then catches what event handlers throw and passes it to
 * reportEscapedException(), which logs it and shows a message through the dialog backend. A
 * SIGTERM travels from the signal handler over a socket pair into the event loop, where the window
 * is closed by ordinary Qt calls.
 */
#include "platform/ui/program.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <exception>
#include <QTranslator>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/enter_navigation.h"
#include "platform/ui/qt_dialogs.h"

namespace {

// The signal handler may only write to a descriptor; the event loop reads the other end.
int terminatePipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and memory allocation are not allowed; write() is. The
// byte's value carries no meaning, its arrival alone wakes the notifier.
void onTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(terminatePipe[0], &byte, 1);
}

}  // namespace

namespace ui {

bool installQtTranslations(QApplication& app) {
  auto* qt = new QTranslator(&app);
  if (!qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Without this the unused translator would stay with its parent until the application ends.
    delete qt;
    return false;
  }
  return app.installTranslator(qt);
}

void useIconTheme() {
  // Not every platform plugin names the desktop's icon folders: add them.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                      QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QString::fromLatin1(kIconTheme));
}

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback, const QWidget* widget) {
  const QIcon icon = QIcon::fromTheme(name);
  // An icon can be non-null and still offer no picture, so the sizes are checked too.
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
  return widget->style()->standardIcon(fallback);
}

QIcon programIcon() {
  QIcon icon;
  // Each size is drawn afresh instead of being scaled from one picture, which keeps the small ones
  // sharp. Coordinates are in a 64 by 64 square: for side 16 the scale is 0.25, so the roof's tip
  // at (32, 4) lands on pixel (8, 1).
  for (const int side : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side / 64.0;
    p.scale(s, s);
    // Roof and walls.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawPolygon(QPolygonF({QPointF(32, 4), QPointF(62, 30), QPointF(2, 30)}));
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawRoundedRect(QRectF(8, 28, 48, 32), 3, 3);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(8, 28, 48, 32), Qt::AlignCenter, QStringLiteral("舍"));
    // The painter has to finish before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

bool printVersionIfAsked(int argc, char** argv, const char* name) {
  // Only a lone "--version" counts; with further arguments the program starts normally.
  if (argc != 2 || std::strcmp(argv[1], "--version") != 0) return false;
  std::printf("%s %s\n", name, LODGE_VERSION);
  std::fflush(stdout);
  return true;
}

void startProgram(QApplication& app, const QString& name, const QString& title) {
  // No display name: the desktop would append it to every caption, message boxes included.
  app.setApplicationName(name);
  app.setApplicationVersion(QStringLiteral(LODGE_VERSION));
  const QStringList args = app.arguments();
  const int i = args.indexOf(QStringLiteral("--home"));
  // A "--home" without a following value is ignored. The folder is created, with its parents,
  // before it becomes the installation folder.
  if (i >= 0 && i + 1 < args.size()) {
    QDir().mkpath(args.at(i + 1));
    paths::setInstallDir(args.at(i + 1));
  }
  // Chinese texts and "yyyy-MM-dd" dates for this program only; the desktop's settings stay.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  setProgramTitle(title);
  app.setWindowIcon(programIcon());
  installQtTranslations(app);
  useIconTheme();
  installEnterNavigation(app);
  // Before a backend is installed, any dialog throws, so a step above must not show one.
  installQtDialogs();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    // Handlers are tried in order: db::Error stands first so that its SQL statement reaches the
    // log as detail.
    return QApplication::notify(receiver, event);
  } catch (const db::Error& e) {
    reportEscapedException(e.message(), e.sql());
  } catch (const std::exception& e) {
    reportEscapedException(QString::fromUtf8(e.what()));
  } catch (...) {
    reportEscapedException(QStringLiteral("未知错误"));
  }
  // After an exception the event counts as not handled.
  return false;
}

namespace {
// Appends a line to the day's error log; a log that cannot be written is left to stderr.
void appendToDayLog(const QString& line) {
  // The date in the name gives each day its own file, and Append keeps the earlier lines.
  QFile log(paths::dayLogFile(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
  if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write((line + QStringLiteral("\r\n")).toUtf8());
}
}  // namespace

void reportEscapedException(const QString& what, const QString& detail) {
  static bool reporting = false;
  const QString text = QStringLiteral("操作未能完成：\n") + what;
  // simplified() turns line breaks into single spaces, so one report stays one line: the text
  // "操作未能完成：\n" followed by a reason is logged as "操作未能完成： " and the reason.
  appendToDayLog(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text.simplified() +
                 (detail.isEmpty() ? QString() : QStringLiteral(" [") + detail.simplified() + QLatin1Char(']')));
  std::fprintf(stderr, "%s\n", qPrintable(text));
  // The message box below runs its own event loop, in which another handler may throw and come
  // back here. The flag keeps that second report from opening a box on top of the first.
  if (reporting) return;
  reporting = true;
  // The dialog itself may throw, for example when no backend is installed. Swallowing it here
  // keeps it from leaving notify() and makes sure the flag is reset.
  try {
    info(text);
  } catch (...) {
  }
  reporting = false;
}

}  // namespace ui

namespace ui {

void closeOnTerminateRequest(QWidget* window) {
  // The pair is created once and reused by later calls. If that fails, no handler is installed and
  // SIGTERM keeps the effect it had.
  if (terminatePipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, terminatePipe) != 0) return;
  // A child of the window, so it stops listening when the window is destroyed.
  auto* notifier = new QSocketNotifier(terminatePipe[1], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char byte = 0;
    // The byte must be taken out, or the notifier would fire again at once.
    [[maybe_unused]] const ssize_t read = ::read(terminatePipe[1], &byte, 1);
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    // After the modal loop has returned to its caller.
    QTimer::singleShot(0, target, [target] {
      // Closing the dialog may have led to the window's destruction, which the QPointer shows as
      // null.
      if (target) target->close();
    });
  });
  // The handler is installed last, when the descriptors it writes to exist. SA_RESTART lets
  // interrupted system calls resume where the system supports it, instead of failing with EINTR.
  struct sigaction action = {};
  action.sa_handler = onTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace ui
