#pragma once
#include <QApplication>
#include <QString>

// What every program does first: the application object's names, the installation folder from
// "--home DIR" (else $LODGE_HOME, else the executable's folder), the program's own date format,
// and the Qt dialog backend.
namespace ui {
void startProgram(QApplication& app, const QString& name, const QString& title);
}
