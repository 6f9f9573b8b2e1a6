#pragma once
#include <QChar>
#include <QDate>
#include <QString>

// Dates, and dates held as yyyymmdd text as the billing and rent engine keeps them.
class TclassDatetimeBase {
 public:
  // The last day of the date's month.
  QDate MonthEnd(const QDate& date);
  // The date that many months after (before, when negative) the year and month, on the day or
  // on the target month's last day when the day does not exist there. Months outside 1..12
  // count on from the year (month 13 is January of the next year). Throws
  // std::invalid_argument for a day below 1 or a year outside 1..9999.
  QDate AddMonthsClamped(int months, int year, int month, int day);
  // Adds years (kind 0), months (kind 1) or days (kind 2) to a yyyymmdd text. Bad input shows
  // a plain message and gives the empty text.
  QString IncDateText(const QString& dateText, int amount, int kind);
  // "20001112" -> "2000-11-12" with the separator of the short date format; "123" ->
  // "0000-01-23"; "-20001112" -> "-2000-11-12". Text that is no number: a plain message and
  // the empty text.
  QString IntDateToText(const QString& dateText);

  // The process's short date format, "yyyy-MM-dd" unless a program sets another; the day's
  // log name and IntDateToText follow it.
  static void SetShortDateFormat(const QString& format);
  static QString ShortDateFormat();
  // The separator of the short date format ("-" for "yyyy-MM-dd").
  static QChar DateSeparator();
};
