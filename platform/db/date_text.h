#pragma once
// Dates as the data file stores them: sortable text "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss".
// Plain C++ on byte ranges so that the SQL functions stay fast on every row.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace db::datetext {

struct Stamp {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  bool hasTime = false;  // a time part other than 00:00:00 was given
};

// Reads "yyyy-m-d", "yyyy/m/d", "yyyy.m.d", "yyyymmdd", each with an optional time
// "h:n[:s]" after a blank or 'T'. False for anything else or an impossible date.
bool parse(const char* text, int length, Stamp* out);
bool parse(const QString& text, Stamp* out);

// Days since 1970-01-01 (proleptic Gregorian) and back.
std::int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(std::int64_t days, int* y, int* m, int* d);
int daysInMonth(int y, int m);
bool valid(int y, int m, int d);

// The stored form: "yyyy-mm-dd", or with " hh:nn:ss" when the time is not midnight.
// Writes into buf (at least 20 bytes) and returns the length.
int format(const Stamp& s, char* buf);
QString toStored(const Stamp& s);

// "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" of a date and a moment, as QDate::toString and
// QDateTime::toString write them with those formats, without going through the locale.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& moment);
// "yyyyMM" of a date, as QDate::toString writes it; empty for an invalid date.
QString yearMonthText(const QDate& date);

// Normalises a date text to the stored form; returns the text unchanged when it is no date.
QString normalize(const QString& text);

// A Jet/OLE serial day number (days since 1899-12-30, fraction = time of day) as a stamp.
Stamp fromSerial(double serial);

}  // namespace db::datetext
