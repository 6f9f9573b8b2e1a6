#include "common/engine/rent_periods.h"

#include <algorithm>
#include <array>

namespace rent {
namespace {

struct TypeRow {
  const char* text;
  int months;
};

constexpr std::array<TypeRow, 20> kTypes{{
    {"月交租", 1},    {"双月交租", 2},  {"季度交租", 3},   {"四月交租", 4},   {"五月交租", 5},
    {"半年交租", 6},  {"七月交租", 7},  {"八月交租", 8},   {"九月交租", 9},   {"十月交租", 10},
    {"十一月交租", 11}, {"年交租", 12}, {"2年交租", 24},   {"3年交租", 36},   {"5年交租", 60},
    {"10年交租", 120}, {"20年交租", 240}, {"30年交租", 360}, {"40年交租", 480}, {"50年交租", 600},
}};

const QString& monthlyType() {
  static const QString t = QStringLiteral("月交租");
  return t;
}

// A settlement-day text as the engine reads it.
struct SettleDay {
  QString text;         // the day as it is written into results
  int number = 0;       // its value; "00" counts as 0
  bool monthEnd = false;    // "0": the last day of the month
  bool lastOfTarget = false;  // "00": the last day of the month reached
};

SettleDay parseSettleDay(const QString& raw) {
  SettleDay s;
  s.text = raw.trimmed();
  bool ok = false;
  s.number = s.text.toInt(&ok);
  if (!ok || s.number < 0)
    throw InputError(QStringLiteral("结算日\"%1\"不正确，请输入0到31的整数!").arg(raw));
  s.monthEnd = s.text == QLatin1String("0");
  s.lastOfTarget = SettleDayIsMonthReachedEnd(s.text);
  return s;
}

struct YearMonth {
  int year;
  int month;
};

YearMonth stepMonths(const QDate& base, int months) {
  const int index = base.year() * 12 + (base.month() - 1) + months;
  return {index / 12, index % 12 + 1};
}

int monthLength(YearMonth ym) { return QDate(ym.year, ym.month, 1).daysInMonth(); }

bool isLastDayOfMonth(const QDate& d) { return d.day() == d.daysInMonth(); }

// The settlement day after the clamp against the target month; "0" is never changed.
QString clampedDay(const SettleDay& s, YearMonth target) {
  if (s.monthEnd) return s.text;
  const int len = monthLength(target);
  if (len < s.number || s.lastOfTarget) return QString::number(len);
  return s.text;
}

QString compose(YearMonth ym, const QString& day) {
  return QStringLiteral("%1-%2-%3")
      .arg(ym.year, 4, 10, QLatin1Char('0'))
      .arg(ym.month, 2, 10, QLatin1Char('0'))
      .arg(day);
}

QString composeMonthEnd(YearMonth ym) { return compose(ym, QString::number(monthLength(ym))); }

// The last day of the month after the month of a composed result.
QString monthEndAfter(const QString& result) {
  const YearMonth ym{result.left(4).toInt(), result.mid(5, 2).toInt()};
  return composeMonthEnd(stepMonths(QDate(ym.year, ym.month, 1), 1));
}

void requireDate(const QDate& base) {
  if (!base.isValid()) throw InputError(QStringLiteral("日期不能为空!"));
}

}  // namespace

QString DailyPaymentType() { return QStringLiteral("按天交租"); }

bool SettleDayIsMonthReachedEnd(const QString& settleDay) {
  // "00" (and any other spelling of zero) is the last day of the month reached.
  const QString t = settleDay.trimmed();
  bool ok = false;
  return t != QLatin1String("0") && t.toInt(&ok) == 0 && ok;
}

int PaymentTypeMonths(const QString& paymentType) {
  for (const auto& row : kTypes)
    if (paymentType == QString::fromUtf8(row.text)) return row.months;
  return 0;
}

QStringList HomePaymentTypeTexts() {
  return {QStringLiteral("月交租"), QStringLiteral("双月交租"), QStringLiteral("季度交租"), QStringLiteral("半年交租"),
          QStringLiteral("年交租"),  DailyPaymentType(),          QStringLiteral("四月交租")};
}

QStringList PaymentTypeTexts() {
  QStringList list;
  for (const auto& row : kTypes) list << QString::fromUtf8(row.text);
  list << DailyPaymentType();
  return list;
}

QString NextRentDueDate(const QString& paymentType, const QString& settleDay, const QDate& base) {
  const int n = PaymentTypeMonths(paymentType);
  if (n == 0) return QString();
  requireDate(base);
  const SettleDay s = parseSettleDay(settleDay);
  const bool monthly = paymentType == monthlyType();

  int k = s.monthEnd ? n - 1 : n;
  if (monthly && !s.monthEnd) k = base.day() < s.number ? 0 : 1;
  const YearMonth target = stepMonths(base, k);
  const QString day = clampedDay(s, target);

  QString result;
  if (s.monthEnd) {
    // From a month's last day that month is paid already: its n months run to the end of the
    // n-th month on, for every type.
    result = isLastDayOfMonth(base) ? composeMonthEnd(stepMonths(base, n)) : composeMonthEnd(target);
  } else if (monthly && base.day() >= day.toInt()) {
    // A base on or after the settlement day of its month reaches that day of the next month,
    // cut to the next month's own length (from 28 February, day 31 is 31 March).
    const YearMonth next = stepMonths(base, 1);
    result = compose(next, clampedDay(s, next));
  } else {
    result = compose(target, day);
  }
  return result;
}

QString FirstPeriodDueDate(const QString& paymentType, const QString& settleDay, const QDate& start) {
  const int n = PaymentTypeMonths(paymentType);
  if (n >= 1) {
    requireDate(start);
    const SettleDay s = parseSettleDay(settleDay);
    // The settlement day of the start month as the charges take it: cut to the month's length.
    if (n >= 2 && !s.monthEnd && start.day() < std::min(s.number, start.daysInMonth())) {
      const YearMonth target = stepMonths(start, n - 1);
      return compose(target, clampedDay(s, target));
    }
  }
  return NextRentDueDate(paymentType, settleDay, start);
}

QString HomeNextRentDueDate(const QString& paymentType, const QString& settleDay, const QDate& base) {
  if (PaymentTypeMonths(paymentType) == 0) return QString();
  requireDate(base);
  // Every day but "0" steps a whole period, as a bill does; "0" keeps the shared rule.
  return parseSettleDay(settleDay).monthEnd ? NextRentDueDate(paymentType, settleDay, base)
                                            : NextBillDueDate(paymentType, settleDay, base);
}

QString NextBillDueDate(const QString& paymentType, const QString& settleDay, const QDate& base) {
  const int n = PaymentTypeMonths(paymentType);
  if (n == 0) return QString();
  requireDate(base);
  const SettleDay s = parseSettleDay(settleDay);
  const YearMonth target = stepMonths(base, n);
  return s.monthEnd ? composeMonthEnd(target) : compose(target, clampedDay(s, target));
}

QString NextSettleDate(const QString&, const QString& settleDay, const QDate& base) {
  requireDate(base);
  const SettleDay s = parseSettleDay(settleDay);
  const int k = (s.monthEnd || base.day() < s.number) ? 0 : 1;
  const YearMonth target = stepMonths(base, k);
  const QString day = clampedDay(s, target);
  QString result;
  if (s.monthEnd)
    result = composeMonthEnd(target);
  else if (base.day() < day.toInt())
    result = compose(target, day);
  else
    result = compose(stepMonths(base, 1), day);
  if (isLastDayOfMonth(base)) result = monthEndAfter(result);
  return result;
}

QString PrevPeriodMonth(const QString& month, const QString& paymentType, bool readMetersMonthly) {
  bool okYear = false, okMonth = false;
  int y = month.left(4).toInt(&okYear);
  int m = month.mid(4, 2).toInt(&okMonth);
  if (!okYear || !okMonth || m < 1 || m > 12)
    throw InputError(QStringLiteral("月份\"%1\"不正确，应为yyyymm!").arg(month));

  const int n = PaymentTypeMonths(paymentType);
  if (readMetersMonthly || n <= 1) {
    if (m >= 2) {
      m -= 1;
    } else {
      y -= 1;
      m = 12;
    }
  } else if (n < 12) {
    if (m > n) {
      m -= n;
    } else {
      y -= 1;
      m = m + 12 - n;
    }
  } else {
    y -= n / 12;
  }
  return QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

QDate DueDateFromText(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('-'));
  if (parts.size() != 3) return QDate();
  return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

}  // namespace rent
