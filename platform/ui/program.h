#pragma once
#include <QApplication>
#include <QString>

// What every program does first: the application object's names, the installation folder from
// "--home DIR" (else $LODGE_HOME, else the executable's folder), the program's own date format,
// and the Qt dialog backend.
namespace ui {
void startProgram(QApplication& app, const QString& name, const QString& title);

// A termination request (SIGTERM, as the updater sends before it replaces the program) closes the
// open modal dialog and then the window as the user would, so that what the window saves on
// closing is saved.
void closeOnTerminateRequest(QWidget* window);
}
