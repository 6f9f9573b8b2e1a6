#pragma once
// What both start-up children share: letting the window system paint, the time since the parent
// launched the child, and the time of each step of the start when STARTUP_PARTS is set.
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>

namespace startup {

// Lets the window system show and paint what was just shown.
inline void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Prints "login <ms since launchedMs>" as the parent reads it.
inline void printLoginShown(const char* launchedMs) {
  std::printf("login %lld\n", QDateTime::currentMSecsSinceEpoch() - QByteArray(launchedMs).toLongLong());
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

}  // namespace startup
