#pragma once
#include <QString>
#include <functional>

// Opening a file in the desktop's program for its type (the spreadsheet program for a
// workbook). Tests replace the opener so that no program is started.
namespace office {

using FileOpener = std::function<bool(const QString& path)>;

// Opens the file; false when no program is registered for its type or none could be started.
bool openInDesktop(const QString& path);
// Replaces the opener; an empty function restores the desktop's.
void setFileOpener(FileOpener opener);
// The desktop's opener: asks xdg-mime for the program of the file's type and starts xdg-open.
bool desktopOpen(const QString& path);

}  // namespace office
