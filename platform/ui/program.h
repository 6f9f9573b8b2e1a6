#pragma once
#include <QApplication>
#include <QIcon>
#include <QString>
#include <QStyle>

// What every program does first: the application object's names, the installation folder from
// "--home DIR" (else $LODGE_HOME, else the executable's folder), the program's own date format,
// Qt's Chinese texts, the icon theme, Enter moving between boxes, and the Qt dialog backend.
namespace ui {
// The icon theme of the program's toolbars (Debian package tango-icon-theme).
inline constexpr const char* kIconTheme = "Tango";

void startProgram(QApplication& app, const QString& name, const QString& title);

// The suite's own icon, drawn (a house with the character 舍), for every window of the programs.
QIcon programIcon();

// "name --version" prints "name" and the suite's version and true, at once: called first in main,
// before any window or data file, so that the updater can try a new program file harmlessly.
bool printVersionIfAsked(int argc, char** argv, const char* name);

// The application object of every program: no exception ever leaves an event handler (a slot, a
// timer, a window being shown). One that reaches the event loop (a failed statement, a damaged
// data file) is written to the day's error log and shown to the user as a message, and the
// program keeps running with its windows usable.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Logs and shows what stopped an event handler ("操作未能完成：" and the reason); detail (the
// statement that failed) goes to the log only. While one such message is on the screen, further
// ones go to the log and the program's error output only.
void reportEscapedException(const QString& what, const QString& detail = QString());

// Loads Qt's Chinese texts for its own dialogs (确定/取消, the file and print dialogs). False
// when the translations are not installed.
bool installQtTranslations(QApplication& app);
// One icon set for toolbars and dialogs, from the desktop's icon folders; the style's own icons
// stand in for a name the set lacks.
void useIconTheme();
// The theme's icon of the name, else the style's own picture; the style's is made only when needed.
QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback, const QWidget* widget);

// A termination request (SIGTERM, as the updater sends before it replaces the program) closes the
// open modal dialog and then the window as the user would, so that what the window saves on
// closing is saved.
void closeOnTerminateRequest(QWidget* window);
}
