#pragma once
#include <QString>
#include <functional>

// Checking a downloaded program file and putting it in place of the old one.
namespace lodgepatch {

// True when the file is a program this machine runs: an ELF executable or position-independent
// executable of the same class, byte order and machine as the running program. *why says what
// is wrong otherwise.
bool IsPlatformExecutable(const QString& path, QString* why = nullptr);

// Renames a file over another in one step; the target is either the old or the new file.
using RenameFn = std::function<bool(const QString& from, const QString& to)>;
bool RenameOver(const QString& from, const QString& to);

// Copies the source beside the target (a hidden ".<name>.new"), makes it executable and renames
// it over the target. On any failure the target stays as it was, the copy is removed and *error
// says why.
bool ReplaceFile(const QString& source, const QString& target, QString* error,
                 const RenameFn& rename = RenameOver);

}  // namespace lodgepatch
