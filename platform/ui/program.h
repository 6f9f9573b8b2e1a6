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
// Loads Qt's Chinese texts for its own dialogs (确定/取消, the file and print dialogs). False
// when the translations are not installed.
bool installQtTranslations(QApplication& app);
// One icon set for toolbars and dialogs, from the desktop's icon folders; the style's own icons
// stand in for a name the set lacks.
void useIconTheme();
}
