#pragma once
#include <QApplication>
#include <QString>

// What every program does first: the application object's names, the installation folder from
// "--home DIR" (else $LODGE_HOME, else the executable's folder), the program's own date format,
// and the Qt dialog backend.
namespace ui {
void startProgram(QApplication& app, const QString& name, const QString& title);

// The application object of every program: no exception ever leaves an event handler. One that
// reaches the event loop (a failed statement, a damaged data file) is shown to the user as a
// message and the program keeps running.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what stopped an event handler ("操作未能完成：" and the reason). While one such message
// is on the screen, further ones go to the program's error output only.
void reportEscapedException(const QString& what);
}
