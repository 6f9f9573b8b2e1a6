#pragma once
#include <QString>
#include <stdexcept>

#include "cs_library/csFileBase_Copy.h"
#include "cs_library/csFileBase_File.h"

// The error raised by LogAndRaise: its text is the logged text followed by CR LF.
class LoggedError : public std::runtime_error {
 public:
  explicit LoggedError(const QString& text);
  QString text() const { return text_; }

 private:
  QString text_;
};

// The error log and ini files, with the file-name and copy parts.
class TclassFileBase {
 public:
  TclassFileBase_File File;
  TclassFileBase_Copy Copy;

  // Appends the text and CR LF to the day's log "c:\<date>Log.Txt" (a file of the installation
  // folder, the date in the short date format) and throws LoggedError with the same text. When
  // the log cannot be written, a std::runtime_error naming the log file is thrown instead.
  [[noreturn]] void LogAndRaise(const QString& text);
  // Appends the text and CR LF to the day's log; false and *error (naming the file) when the
  // log cannot be written.
  bool AppendLog(const QString& text, QString* error = nullptr);
  // The log file of the given day.
  static QString LogFileName(const QDate& day);

  // Ini files as Windows keeps them: sections and keys compared without regard to case, the
  // first of duplicate sections or keys wins. A Windows path ("c:\lodgx_sb.ini") or a relative
  // one names a file of the installation folder. The value of the key, or the empty text when the
  // file, section or key is missing. Reads UTF-8, and GBK when the file is not valid UTF-8.
  QString ReadIniString(const QString& fileName, const QString& section, const QString& key);
  // Writes the value, creating the file, section and key as needed; the file is written in
  // UTF-8. On failure (no write access, a section or key that cannot stand in an ini file) it
  // shows the plain message "写InI文件错误，请查看输入信息是否正确！" and returns false.
  bool WriteIniString(const QString& fileName, const QString& section, const QString& key,
                      const QString& value);
};
