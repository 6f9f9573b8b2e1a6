#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <stdexcept>

// An amount of money in whole fen (1/100 yuan). All money arithmetic happens here;
// rounding to what a document shows happens in one place, round().
class Money {
 public:
  // The largest amount, in yuan, an amount may have: far above any real one, small enough that
  // an amount read as a double is exact to the fen and that sums of amounts stay far from the
  // limit of whole fen.
  static constexpr double kMaxYuan = 1e12;
  // A finite amount within kMaxYuan either way.
  static bool holds(double yuan);

  // Thrown for an amount Money cannot hold (infinite, not a number, or beyond kMaxYuan).
  class RangeError : public std::range_error {
   public:
    explicit RangeError(double yuan);
    QString message() const;
  };

  constexpr Money() = default;
  static constexpr Money fromFen(std::int64_t fen) { return Money(fen); }
  // Nearest fen, halves away from zero (database REAL values such as 0.1+0.2 land exactly).
  // RangeError for an amount that holds() refuses.
  static Money fromYuan(double yuan);
  // Reads "1234.5", "-35.80", " 12 "; empty or non-numeric text, and an amount holds() refuses,
  // give 0 and *ok=false.
  static Money fromText(const QString& text, bool* ok = nullptr);
  // A database value: NULL and empty text give 0.
  static Money fromVariant(const QVariant& v);

  constexpr std::int64_t fen() const { return fen_; }
  double toYuan() const { return static_cast<double>(fen_) / 100.0; }
  // Two decimals, "-35.80".
  QString toText() const;
  // Shortest text: "1234.5", "12", "-35.8" (as a dataset field shows an amount).
  QString toPlainText() const;

  // The settings rule: wholeYuan=true gives the nearest whole yuan of amount + 0.01, an exact
  // half going to the even yuan; otherwise the amount unchanged (already whole fen).
  Money round(bool wholeYuan) const;
  // The exact amount fenNum / den fen rounded once by the settings rule: whole yuan as round(true),
  // else the nearest fen with halves away from zero. den must be positive.
  static Money rounded(std::int64_t fenNum, std::int64_t den, bool wholeYuan);

  // amount * factor, rounded to the nearest fen (halves away from zero).
  Money times(double factor) const;
  // amount * num / den exactly, rounded to the nearest fen (halves away from zero).
  Money mulDiv(std::int64_t num, std::int64_t den) const;

  constexpr bool isZero() const { return fen_ == 0; }
  constexpr Money operator-() const { return Money(-fen_); }
  constexpr Money operator+(Money o) const { return Money(fen_ + o.fen_); }
  constexpr Money operator-(Money o) const { return Money(fen_ - o.fen_); }
  constexpr Money& operator+=(Money o) { fen_ += o.fen_; return *this; }
  constexpr Money& operator-=(Money o) { fen_ -= o.fen_; return *this; }
  constexpr Money operator*(std::int64_t k) const { return Money(fen_ * k); }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t fen) : fen_(fen) {}
  std::int64_t fen_ = 0;
};
