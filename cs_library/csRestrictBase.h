#pragma once
#include <QString>

class TclassRestrictBase {
 public:
  // Fills the text on the left with the fill text up to the width, or cuts it to the width.
  // Lengths are bytes of the GBK text, so a Chinese character counts two. An empty fill is one
  // blank; a fill of several characters may end longer than the width ("ab", "7", 4 -> "abab7").
  // A cut never splits a character: it keeps the whole characters that fit.
  QString PadLeft(const QString& text, const QString& fill, int width);
};

// Bytes of the text in the GBK code page (two for a Chinese character).
int gbkLength(const QString& text);
