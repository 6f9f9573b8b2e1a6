#pragma once
#include <QString>

// Ini files with the semantics of Windows private-profile files: sections and keys compare
// without regard to case, a missing file, section or key reads as the empty text, and a write
// creates the file, section or key as needed while keeping every other line. Files are written
// in UTF-8; a file that is not valid UTF-8 is read as GBK. The settings themselves go through
// the class library's ReadIniString/WriteIniString.
namespace profile {

QString readString(const QString& file, const QString& section, const QString& key);
// False when the file could not be written.
bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value);

}  // namespace profile
