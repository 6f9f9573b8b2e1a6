#pragma once
#include <QString>
#include <functional>

// Checking a downloaded program file and putting it in place of the old one.
namespace lodgepatch {

// True when the whole file is a program this machine runs: an ELF executable or
// position-independent executable of the same class, byte order and machine as the running
// program, whose program headers and loadable segments lie inside the file, that names an
// interpreter this machine has (a shared library names none) and whose entry point lies in an
// executable loadable segment. *why says what is wrong otherwise.
bool IsPlatformExecutable(const QString& path, QString* why = nullptr);

// Runs the program once with "--version" (made executable first) and true when it ends within
// the time-out with exit code 0 and a first output line that begins with the name and a blank
// ("lodgedesk 1.0"). A program that runs on is killed. *why says what went wrong otherwise.
bool AnswersAsProgram(const QString& path, const QString& name, int timeoutMs, QString* why = nullptr);

// Renames a file over another in one step; the target is either the old or the new file.
using RenameFn = std::function<bool(const QString& from, const QString& to)>;
bool RenameOver(const QString& from, const QString& to);

// Copies the source beside the target (a hidden ".<name>.new"), makes it executable and renames
// it over the target. On any failure the target stays as it was, the copy is removed and *error
// says why.
bool ReplaceFile(const QString& source, const QString& target, QString* error,
                 const RenameFn& rename = RenameOver);

}  // namespace lodgepatch
