#pragma once
#include <QString>

// The text of a UTF-8 literal. The files of this folder take it in as s() with a using-declaration,
// so that one unity build of the folder has it once.
namespace reports_text {
inline QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace reports_text
