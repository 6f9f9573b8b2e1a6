/*
 * Calculates with dates and with dates held as eight-digit text. IncDateText cuts the text into
 * year, month and day, adds the amount by one of three rules and formats the result as text again;
 * its month rule rests on AddMonthsClamped. IntDateToText only inserts separators and does no
 * calendar check. The short date format is one string shared by the whole process, so setting it
 * changes the separators of later calls.
 */
#include "cs_library/csDatetimeBase.h"

#include <stdexcept>

#include "cs_library/csAllClass.h"
#include "platform/ui/dialogs.h"

namespace {

QString& shortDateFormat() {
  static QString format = QStringLiteral("yyyy-MM-dd");
  return format;
}

// A date of the years a yyyymmdd text can hold; invalid otherwise.
QDate makeDate(int year, int month, int day) {
  if (year < 1 || year > 9999) return QDate();
  return QDate(year, month, day);
}

// Characters from..from+count-1 (1-based) read as an integer.
bool readNumber(const QString& text, int from, int count, int* value) {
  bool ok = false;
  *value = text.mid(from - 1, count).toInt(&ok);
  return ok;
}

}  // namespace

void TclassDatetimeBase::SetShortDateFormat(const QString& format) { shortDateFormat() = format; }

QString TclassDatetimeBase::ShortDateFormat() { return shortDateFormat(); }

// The first character that is not a letter counts, so "yyyy/MM/dd" gives "/"; a format of letters
// alone gives "-".
QChar TclassDatetimeBase::DateSeparator() {
  for (QChar c : shortDateFormat())
    if (!c.isLetter()) return c;
  return QLatin1Char('-');
}

QDate TclassDatetimeBase::MonthEnd(const QDate& date) {
  return QDate(date.year(), date.month(), date.daysInMonth());
}

QDate TclassDatetimeBase::AddMonthsClamped(int months, int year, int month, int day) {
  if (day < 1) throw std::invalid_argument("day below 1");
  // Months counted from January of year 0, so that every count lands on a year and month.
  const long long total = static_cast<long long>(year) * 12 + (month - 1) + months;
  // Year 2000, month 11 and 3 more months make 24000 + 10 + 3 = 24013: year 2001, remainder 1,
  // which is February. Day 31 is then cut to 28.
  long long targetYear = total / 12;
  long long targetMonth = total % 12;
  if (targetMonth < 0) {
    targetMonth += 12;
    --targetYear;
  }
  if (targetYear < 1 || targetYear > 9999) throw std::invalid_argument("year out of range");
  const QDate first(int(targetYear), int(targetMonth) + 1, 1);
  return QDate(first.year(), first.month(), qMin(day, first.daysInMonth()));
}

QString TclassDatetimeBase::IncDateText(const QString& dateText, int amount, int kind) {
  if (kind < 0 || kind > 2) {
    ui::plain(QStringLiteral("输入的时间标识超出范围，表示为0，1，2！"));
    return QString();
  }
  QDate result;
  int year = 0, month = 0, day = 0;
  if (readNumber(dateText, 1, 4, &year) && readNumber(dateText, 5, 2, &month) &&
      readNumber(dateText, 7, 2, &day)) {
    switch (kind) {
      case 0: {
        const long long y = static_cast<long long>(year) + amount;
        if (y >= 1 && y <= 9999) {
          result = makeDate(int(y), month, day);
          // 20000229 plus one year names a day that does not exist, so 20010229 falls back to
          // 20010228.
          if (!result.isValid()) result = makeDate(int(y), month, day - 1);
        }
        break;
      }
      case 1:
        if (month >= 1 && month <= 12) {
          try {
            result = AddMonthsClamped(amount, year, month, day);
          } catch (const std::invalid_argument&) {
            result = QDate();
          }
        }
        break;
      default: {
        const QDate start = makeDate(year, month, day);
        if (start.isValid()) result = start.addDays(amount);
        // An invalid QDate reports year 0 and stays invalid here; a year past 9999 would not fit
        // the four digits of the text.
        if (result.year() < 1 || result.year() > 9999) result = QDate();
      }
    }
  }
  if (!result.isValid()) {
    ui::plain(QStringLiteral("时间处理出错，请查看传入的时间格式是否20001102这格式！"));
    return QString();
  }
  return result.toString(QStringLiteral("yyyyMMdd"));
}

QString TclassDatetimeBase::IntDateToText(const QString& dateText) {
  bool ok = false;
  const int n = dateText.trimmed().toInt(&ok);
  if (!ok) {
    ui::plain(QStringLiteral("时间处理出错，请查看传入的时间格式是否20001112这格式！"));
    return QString();
  }
  // Widened before the sign is turned, because the lowest int has no positive counterpart in int.
  const qlonglong magnitude = n < 0 ? -static_cast<qlonglong>(n) : n;
  QString text = GetRestrictBase().PadLeft(QString::number(magnitude), QStringLiteral("0"), 8);
  const QChar separator = DateSeparator();
  text.insert(4, separator);
  // Position 7 counts the separator just inserted: "00000123" becomes "0000-0123", then
  // "0000-01-23".
  text.insert(7, separator);
  return n < 0 ? QLatin1Char('-') + text : text;
}
