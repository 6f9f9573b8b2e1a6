#pragma once
#include <QDate>
#include <QDateTime>

// The one source of "today" and "now". Monthly bills and due dates depend on the date,
// so tests fix it with setFixed() and release it with reset().
class Clock {
 public:
  static QDate today();
  static QDateTime now();

  // Freezes the clock at the given moment (tests and demonstrations).
  static void setFixed(const QDateTime& moment);
  static void setFixed(const QDate& day) { setFixed(QDateTime(day, QTime(0, 0))); }
  // Back to the system clock.
  static void reset();
};
