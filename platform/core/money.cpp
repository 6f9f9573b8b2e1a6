#include "platform/core/money.h"

#include <cmath>
#include <cstdlib>

bool Money::holds(double yuan) { return std::isfinite(yuan) && std::fabs(yuan) <= kMaxYuan; }

Money::RangeError::RangeError(double yuan)
    : std::range_error(QStringLiteral("金额超出范围：%1").arg(yuan, 0, 'g', 6).toStdString()) {}

QString Money::RangeError::message() const { return QString::fromStdString(what()); }

Money Money::fromYuan(double yuan) {
  // Never a silent INT64_MIN: an amount beyond any real one is refused.
  if (!holds(yuan)) throw RangeError(yuan);
  // Whole yuan (most amounts, and every empty one) need no rounding: yuan * 1e8 stays exact below
  // 2^53 / 390625, so the rounding below would give the same fen.
  if (std::fabs(yuan) < 1e9 && yuan == std::trunc(yuan)) return Money(static_cast<std::int64_t>(yuan) * 100);
  // Round at 1e-6 fen first so 0.29999999 stored by REAL columns counts as 0.30.
  const double fen = yuan * 100.0;
  const double nudged = std::round(fen * 1e6) / 1e6;
  return Money(static_cast<std::int64_t>(std::llround(nudged)));
}

Money Money::fromText(const QString& text, bool* ok) {
  bool good = false;
  const double v = text.trimmed().toDouble(&good);
  good = good && holds(v);
  if (ok) *ok = good;
  return good ? fromYuan(v) : Money();
}

Money Money::fromVariant(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Money();
  if (v.typeId() == QMetaType::QString) return fromText(v.toString());
  return fromYuan(v.toDouble());
}

QString Money::toText() const {
  const std::int64_t a = std::llabs(fen_);
  return QStringLiteral("%1%2.%3")
      .arg(fen_ < 0 ? QStringLiteral("-") : QString())
      .arg(a / 100)
      .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toPlainText() const {
  QString t = toText();
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t;
}

Money Money::round(bool wholeYuan) const { return rounded(fen_, 1, wholeYuan); }

Money Money::rounded(std::int64_t fenNum, std::int64_t den, bool wholeYuan) {
  if (den <= 0) return Money();
  if (!wholeYuan) return Money(fenNum).mulDiv(1, den);
  // Whole yuan of (fenNum / den + 1) fen: the rule adds 0.01 yuan before rounding.
  const __int128 n = static_cast<__int128>(fenNum) + den;
  const __int128 d = static_cast<__int128>(den) * 100;
  __int128 q = n / d;
  __int128 r = n % d;
  if (r < 0) { r += d; q -= 1; }  // floor division
  if (2 * r > d || (2 * r == d && (q % 2 != 0))) q += 1;
  return Money(static_cast<std::int64_t>(q * 100));
}

Money Money::times(double factor) const { return fromYuan(toYuan() * factor); }

Money Money::mulDiv(std::int64_t num, std::int64_t den) const {
  if (den == 0) return Money();
  if (den < 0) { num = -num; den = -den; }
  const __int128 p = static_cast<__int128>(fen_) * num;
  __int128 q = p / den;
  const __int128 r = p % den;
  const __int128 twice = (r < 0 ? -r : r) * 2;
  if (twice >= den) q += (p < 0 ? -1 : 1);
  return Money(static_cast<std::int64_t>(q));
}
