#pragma once
// What both start-up children share: letting the window system paint, the time since the parent
// launched the child, and the time of each step of the start when STARTUP_PARTS is set.
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace startup {

// Lets the window system show and paint what was just shown.
inline void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Prints "login <ms since launchedMs>" and "cpu <ms>", the processor time this process has used so
// far (a figure that a busy machine changes less than the time on the clock), as the parent reads them.
inline void printLoginShown(const char* launchedMs) {
  std::printf("login %lld\n", QDateTime::currentMSecsSinceEpoch() - QByteArray(launchedMs).toLongLong());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  std::printf("cpu %lld\n", ms(usage.ru_utime) + ms(usage.ru_stime));
}

// Prints "part <step> <ms>" for each step as it ends, when STARTUP_PARTS is set.
class Steps {
 public:
  Steps() : on_(qEnvironmentVariableIsSet("STARTUP_PARTS")) { clock_.start(); }
  void operator()(const char* step) {
    if (on_) std::printf("part %s %lld\n", step, clock_.restart());
  }
  bool on() const { return on_; }

 private:
  bool on_;
  QElapsedTimer clock_;
};

// Shows the login window as the program does and prints when it is on the screen.
template <class Login>
void showLogin(Login& login, Steps& steps, const char* launchedMs) {
  login.setWindowModality(Qt::ApplicationModal);
  login.show();
  settle();
  steps("login window shown");
  printLoginShown(launchedMs);
}

}  // namespace startup
