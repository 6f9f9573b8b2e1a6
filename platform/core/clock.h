#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The one source of "today" and "now". Monthly bills and due dates depend on the date,
// so tests fix it with setFixed() and release it with reset().
class Clock {
 public:
  static QDate today();
  static QDateTime now();
  // now() as the audit rows write it: "yyyy-MM-dd hh:mm:ss".
  static QString nowText();

  // Freezes the clock at the given moment (tests and demonstrations).
  static void setFixed(const QDateTime& moment);
  static void setFixed(const QDate& day) { setFixed(QDateTime(day, QTime(0, 0))); }
  // Back to the system clock.
  static void reset();

  // While one lives, now() gives the moment it was made: a command that stamps several rows
  // (a bill, its audit row, its reminder date) reads the local time once, and its rows agree.
  // Holds nest: the outermost one counts. A fixed clock stays as fixed.
  class Held {
   public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    bool owner_ = false;
  };
};
