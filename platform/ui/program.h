#pragma once
#include <QApplication>
#include <QString>

// What every program does first: the application object's names, the installation folder from
// "--home DIR" (else $LODGE_HOME, else the executable's folder), the program's own date format,
// Qt's Chinese texts, the icon theme, Enter moving between boxes, and the Qt dialog backend.
namespace ui {
// The icon theme of the program's toolbars (Debian package tango-icon-theme).
inline constexpr const char* kIconTheme = "Tango";

void startProgram(QApplication& app, const QString& name, const QString& title);

// "name --version" prints "name" and the suite's version and true, at once: called first in main,
// before any window or data file, so that the updater can try a new program file harmlessly.
bool printVersionIfAsked(int argc, char** argv, const char* name);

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

// Loads Qt's Chinese texts for its own dialogs (确定/取消, the file and print dialogs). False
// when the translations are not installed.
bool installQtTranslations(QApplication& app);
// One icon set for toolbars and dialogs, from the desktop's icon folders; the style's own icons
// stand in for a name the set lacks.
void useIconTheme();

// A termination request (SIGTERM, as the updater sends before it replaces the program) closes the
// open modal dialog and then the window as the user would, so that what the window saves on
// closing is saved.
void closeOnTerminateRequest(QWidget* window);
}
