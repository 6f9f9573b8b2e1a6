/*
 * Measures text in GBK bytes and pads or cuts it to a byte width. PadLeft takes its lengths from
 * gbkLength, so text and fill are counted alike.
 */
#include "cs_library/csRestrictBase.h"

#include <QStringEncoder>

int gbkLength(const QString& text) {
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 0x80) { ascii = false; break; }
  if (ascii) return int(text.size());
  QStringEncoder gbk("GBK");
  if (!gbk.isValid()) {
    // Without the codec: every character beyond ASCII is a double-byte one.
    int n = 0;
    for (QChar c : text) n += c.unicode() < 0x80 ? 1 : 2;
    return n;
  }
  const QByteArray bytes = gbk.encode(text);
  return int(bytes.size());
}

QString TclassRestrictBase::PadLeft(const QString& text, const QString& fill, int width) {
  if (width <= 0) return QString();
  const QString pad = fill.isEmpty() ? QStringLiteral(" ") : fill;
  QString result = text;
  if (width < gbkLength(result)) {
    // Keep the longest run of whole characters (surrogate pairs included) that fits.
    QString cut;
    int bytes = 0;
    for (qsizetype i = 0; i < result.size();) {
      // A surrogate pair is measured and kept as one unit; a high surrogate at the very end counts
      // alone.
      const qsizetype len = (result.at(i).isHighSurrogate() && i + 1 < result.size()) ? 2 : 1;
      const QString ch = result.mid(i, len);
      const int b = gbkLength(ch);
      // Two Chinese characters cut to width 3 keep one (2 bytes), and the loop below then adds a
      // one-byte blank to reach 3.
      if (bytes + b > width) break;
      cut += ch;
      bytes += b;
      i += len;
    }
    result = cut;
  }
  int length = gbkLength(result);
  const int padLength = gbkLength(pad);
  while (length < width) {
    result.prepend(pad);
    length += padLength;
  }
  return result;
}
