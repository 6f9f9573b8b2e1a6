/*
 * Formats amounts and filters string lists without touching the database. Both searches append to
 * the caller's result through appendLine, so a caller wanting a fresh list passes an empty string.
 * The pinyin search encodes each line as GBK and looks up its byte pairs in a table of code
 * ranges, the same lookup PinyinInitial uses for a single character.
 */
#include "common/engine/listutil.h"

#include <QLocale>
#include <QStringEncoder>
#include <array>
#include <cmath>
#include <iterator>

namespace listutil {
namespace {

constexpr char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";
// Indexed by a digit's distance from the right end of the fen amount, so index 0 is 分 and index 2
// is 元; the order must not change.
constexpr char16_t kUnits[] = u"分角元拾佰仟万拾佰仟亿拾佰仟万";

struct InitialRange {
  std::uint16_t from;
  std::uint16_t to;
  char letter;
};

// Level-1 hanzi of GB2312 are in pinyin order, so code ranges give the initial.
constexpr std::array<InitialRange, 23> kInitials{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
}};

// The ranges are inclusive and no letter I, U or V occurs among them. A code outside them all
// gives QChar(0), which initialsMatch treats as no match.
QChar initialOfCode(int code) {
  for (const auto& r : kInitials)
    if (code >= r.from && code <= r.to) return QChar(QLatin1Char(r.letter));
  return QChar(0);
}

QByteArray toGbk(const QString& text) {
  QStringEncoder encoder("GBK");
  return encoder.encode(text);
}

void appendLine(QString& result, const QString& line) {
  if (!result.isEmpty()) result += QLatin1Char('\r');
  result += line;
}

// True when the line's two-byte characters carry the search letters as initials.
bool initialsMatch(const QByteArray& line, const QString& search) {
  for (int j = 0; j < search.size(); ++j) {
    const QChar want = search.at(j).toUpper();
    // Tested before the length check, so a "?" also passes where the line has already ended.
    if (want == QLatin1Char('?')) continue;
    // Search letter j is compared with bytes 2j and 2j+1, which holds only while each character
    // before it takes two bytes. A single-byte ASCII character shifts the pairs after it.
    const int at = 2 * j;
    if (at >= line.size()) return false;
    const int first = static_cast<unsigned char>(line.at(at));
    const int second = at + 1 < line.size() ? static_cast<unsigned char>(line.at(at + 1)) : 0;
    const QChar got = initialOfCode(first * 256 + second);
    if (got.isNull() || got != want) return false;
  }
  return true;
}

}  // namespace

QString UserShortDateFormat() {
  return QLocale::system().dateFormat(QLocale::ShortFormat).left(11);
}

QString AmountToCapitals(Money amount) {
  QString out;
  std::int64_t fen = amount.fen();
  if (fen < 0) {
    out += QStringLiteral("负");
    fen = -fen;
  }
  const QString digits = QString::number(fen);
  // std::size counts the terminating null, which is taken off here to leave 15 units.
  const int units = static_cast<int>(std::size(kUnits)) - 1;
  for (int i = 0; i < digits.size(); ++i) {
    out += QChar(kDigits[digits.at(i).unicode() - u'0']);
    const int position = static_cast<int>(digits.size()) - 1 - i;  // 0 = fen
    // For 100530 fen the first of six digits has position 5 and gets 仟, the last has position 0
    // and gets 分. A digit at position 15 or higher is written without a unit.
    if (position < units) out += QChar(kUnits[position]);
  }
  return out;
}

QString AmountToCapitals(double amount) {
  // The sign is taken before the conversion to fen: -0.001 gives 负零分.
  const QString sign = amount < 0 ? QStringLiteral("负") : QString();
  // fabs keeps the Money overload from writing a second 负.
  return sign + AmountToCapitals(Money::fromYuan(std::fabs(amount)));
}

QString& FilterListByText(const QStringList& list, const QString& search, QString& result) {
  for (const QString& line : list)
    if (search.isEmpty() || line.contains(search, Qt::CaseSensitive)) appendLine(result, line);
  return result;
}

QChar PinyinInitial(const QByteArray& gbBytes) {
  if (gbBytes.isEmpty()) return QChar(0);
  const int first = static_cast<unsigned char>(gbBytes.at(0));
  // A lone byte is taken as the high half of a code: ASCII "A" becomes 0x4100, below every range,
  // and gives QChar(0).
  const int second = gbBytes.size() > 1 ? static_cast<unsigned char>(gbBytes.at(1)) : 0;
  return initialOfCode(first * 256 + second);
}

QChar PinyinInitial(const QString& text) { return PinyinInitial(toGbk(text.left(1))); }

QString& PinyinInitials(const QStringList& list, const QString& search, QString& result) {
  for (const QString& line : list)
    if (search.isEmpty() || initialsMatch(toGbk(line), search)) appendLine(result, line);
  return result;
}

}  // namespace listutil
