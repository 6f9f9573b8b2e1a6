#pragma once
#include <QString>

// The installation folder ("beside the program"): the data file, ini files, report/, image/,
// BackUp/ and the logs live there.
namespace paths {

// The folder set by setInstallDir(), else $LODGE_HOME, else the executable's folder.
QString installDir();
void setInstallDir(const QString& dir);

// A file beside the program: installFile("login.ini").
QString installFile(const QString& name);

// Maps a Windows path of the original program to a file of the installation:
// "c:\\2024-01-05Log.Txt" and "d:\\book1.xls" become files of that name in the installation
// folder; a relative "report\\bill.frf" becomes installDir/report/bill.frf.
// A path that is already absolute on this system is kept.
QString mapWindowsPath(const QString& path);

// The error log of a day, "c:\\<date>Log.Txt" beside the program, the date as the program
// writes it ("2024-01-05").
QString dayLogFile(const QString& dateText);

}  // namespace paths
