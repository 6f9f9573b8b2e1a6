/*
 * Spells a decimal amount in Chinese capital numerals. MoneyToChinese builds the integer part from
 * the units digit upwards, then tidies the zeros, and last adds the fraction. A character that is
 * not a digit raises std::invalid_argument in capitalDigit.
 */
#include "cs_library/csFormBase.h"

#include <stdexcept>

namespace {

// The position of each character is its digit value, so the order must stay.
const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QChar kZero = kDigits.at(0);

QChar capitalDigit(QChar c) {
  if (c < QLatin1Char('0') || c > QLatin1Char('9'))
    throw std::invalid_argument("amount text holds a character that is not a digit");
  return kDigits.at(c.unicode() - '0');
}

// The unit after a non-zero digit at position i (0 = units).
QString unitAt(int i) {
  switch (i) {
    case 1: case 5: case 9: return QStringLiteral("拾");
    case 2: case 6: case 10: return QStringLiteral("佰");
    case 3: case 7: case 11: return QStringLiteral("仟");
    case 4: case 12: return QStringLiteral("万");
    default: return QString();
  }
}

}  // namespace

QString TclassFormBase::MoneyToChinese(const QString& amount) {
  QString text = amount.trimmed();
  QString prefix;
  if (text.startsWith(QLatin1Char('-'))) {
    text.remove(0, 1);
    prefix = QStringLiteral("负");
  }
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  const QString integer = dot < 0 ? text : text.left(dot);
  const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);

  QString r;
  const QString wan = QStringLiteral("万");
  for (int i = 0; i < integer.size(); ++i) {
    const QChar digit = integer.at(integer.size() - 1 - i);
    QString piece(capitalDigit(digit));
    if (digit != QLatin1Char('0')) {
      piece += unitAt(i);
      // A ten-thousands digit of 0 left the 万 out: the next non-zero digit below 亿 brings it.
      if (i >= 5 && i <= 7 && !r.contains(wan)) piece += wan;
    }
    r.prepend(piece);
    // The digit at i = 8 carries no unit of its own, so it is one character long and position 1
    // lies right behind it.
    if (i == 8) r.insert(1, QStringLiteral("亿"));
  }

  // "10050" arrives as 壹万零零伍拾零, becomes 壹万零伍拾零 here and 壹万零伍拾 after the next step. A lone 零 is
  // kept for the amount 0.
  const QString doubleZero = QString(kZero) + kZero;
  while (r.contains(doubleZero)) r.replace(doubleZero, QString(kZero));
  if (r.size() > 1 && r.endsWith(kZero)) r.chop(1);
  // For 1000000000 the text is now 壹拾零亿; dropping the 零 gives 壹拾亿.
  const qsizetype zeroYi = r.indexOf(QString(kZero) + QStringLiteral("亿"));
  if (zeroYi >= 0) r.remove(zeroYi, 1);

  if (!fraction.isEmpty()) {
    r += QStringLiteral("元");
    r += capitalDigit(fraction.at(0));
    r += QStringLiteral("角");
    if (fraction.size() > 1) {
      r += capitalDigit(fraction.at(1));
      r += QStringLiteral("分");
    }
    // Must run before the single removals below, which would leave "5.00" without its 整. They turn
    // "5.05" into 伍元伍分 and "5.50" into 伍元伍角.
    const QString noCents = QStringLiteral("零角零分");
    const qsizetype at = r.indexOf(noCents);
    if (at >= 0) {
      r.remove(at, noCents.size());
      r += QStringLiteral("整");
    }
    const qsizetype jiao = r.indexOf(QStringLiteral("零角"));
    if (jiao >= 0) r.remove(jiao, 2);
    const qsizetype fen = r.indexOf(QStringLiteral("零分"));
    if (fen >= 0) r.remove(fen, 2);
  } else {
    r += QStringLiteral("元整");
  }
  return prefix + r;
}
