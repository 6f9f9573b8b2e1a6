/*
 * Turns date text into stamps and back, and counts days for date arithmetic. Reading tries a quick
 * check for the stored form, then a general scan; both end in valid(), and the caller's stamp is
 * written only on success. Writing goes through format() into a caller's buffer, which the QString
 * helpers wrap. Day counts use years that begin in March, so that a leap day falls at the end of
 * its year.
 */
#include "platform/db/date_text.h"

#include <cmath>

namespace db::datetext {

// Counts whole 400-year eras of 146097 days, then the day inside the era. For 1970-01-01 the
// March-based year is 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468
// = 0.
std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to land in the era
  // below. That keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the era's last day this is (146096 - 100 +
  // 4 - 1) / 365 = 399; without the last term it would give year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yy + (*m <= 2));
}

int daysInMonth(int y, int m) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2) return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
  return len[(m - 1) % 12];
}

bool valid(int y, int m, int d) {
  // The month is checked before daysInMonth() uses it as an index.
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

namespace {

// Reads up to maxDigits digits; false when there is none.
bool digits(const char*& p, const char* end, int maxDigits, int* out) {
  int v = 0, n = 0;
  // Digits beyond maxDigits stay unread, so the caller meets them where it expects a separator or
  // the end and refuses the text. Eight digits at most keep v within an int.
  while (p < end && n < maxDigits && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    ++p;
    ++n;
  }
  *out = v;
  return n > 0;
}

bool parseTime(const char*& p, const char* end, Stamp* s) {
  int h = 0, n = 0, sec = 0;
  if (!digits(p, end, 2, &h) || p >= end || *p != ':') return false;
  ++p;
  if (!digits(p, end, 2, &n)) return false;
  if (p < end && *p == ':') {
    ++p;
    if (!digits(p, end, 2, &sec)) return false;
    // Fractions of a second are dropped.
    if (p < end && *p == '.') {
      ++p;
      while (p < end && *p >= '0' && *p <= '9') ++p;
    }
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  s->hour = h;
  s->minute = n;
  s->second = sec;
  s->hasTime = h || n || sec;
  return true;
}

}  // namespace

bool parse(const char* text, int length, Stamp* out) {
  // The stored form of a date, by far the most frequent, read at once.
  if (length == 10 && text[4] == '-' && text[7] == '-') {
    // Unsigned, so a character below '0' wraps to a large value and the single test against 9
    // refuses both sides.
    auto digit = [&](int i) { return static_cast<unsigned>(text[i] - '0'); };
    bool all = true;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) all = all && digit(i) <= 9;
    if (all) {
      Stamp s;
      s.year = static_cast<int>(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3));
      s.month = static_cast<int>(digit(5) * 10 + digit(6));
      s.day = static_cast<int>(digit(8) * 10 + digit(9));
      if (!valid(s.year, s.month, s.day)) return false;
      *out = s;
      return true;
    }
  }
  const char* p = text;
  const char* end = text + length;
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  Stamp s;
  const char* start = p;
  int y = 0;
  if (!digits(p, end, 8, &y)) return false;
  // 20240305 splits into 2024, 3 and 5.
  if (p - start == 8) {  // yyyymmdd
    s.year = y / 10000;
    s.month = y / 100 % 100;
    s.day = y % 100;
  } else {
    if (p - start != 4 || p >= end) return false;
    const char sep = *p;
    if (sep != '-' && sep != '/' && sep != '.') return false;
    ++p;
    // The second separator must equal the first: "2024-3/5" is refused.
    if (!digits(p, end, 2, &s.month) || p >= end || *p != sep) return false;
    ++p;
    if (!digits(p, end, 2, &s.day)) return false;
    s.year = y;
  }
  if (!valid(s.year, s.month, s.day)) return false;
  if (p < end) {
    if (*p != ' ' && *p != 'T') return false;
    while (p < end && (*p == ' ' || *p == 'T')) ++p;
    if (!parseTime(p, end, &s)) return false;
    // Trailing blanks are already cut off, so anything left here, as in "10:30 PM", means the text
    // is no date.
    if (p != end) return false;
  }
  *out = s;
  return true;
}

bool parse(const QString& text, Stamp* out) {
  const QByteArray b = text.toLatin1();
  return parse(b.constData(), b.size(), out);
}

// No NUL is written: the returned 10 or 19 is the only mark of where the text ends.
int format(const Stamp& s, char* buf) {
  auto put = [](char* b, int v, int width) {
    for (int i = width - 1; i >= 0; --i) {
      b[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
  };
  put(buf, s.year, 4);
  buf[4] = '-';
  put(buf + 5, s.month, 2);
  buf[7] = '-';
  put(buf + 8, s.day, 2);
  if (!s.hasTime) return 10;
  buf[10] = ' ';
  put(buf + 11, s.hour, 2);
  buf[13] = ':';
  put(buf + 14, s.minute, 2);
  buf[16] = ':';
  put(buf + 17, s.second, 2);
  return 19;
}

QString dateText(const QDate& date) {
  Stamp s;
  date.getDate(&s.year, &s.month, &s.day);  // one calendar conversion for the three parts
  if (!date.isValid() || s.year < 1000 || s.year > 9999) return date.toString(QStringLiteral("yyyy-MM-dd"));
  char buf[24];
  return QString::fromLatin1(buf, format(s, buf));
}

QString yearMonthText(const QDate& date) {
  if (!date.isValid()) return QString();
  if (date.year() < 1000 || date.year() > 9999) return date.toString(QStringLiteral("yyyyMM"));
  return QString::number(date.year() * 100 + date.month());
}

QString dateTimeText(const QDateTime& moment) {
  const QDate date = moment.date();
  if (!moment.isValid() || date.year() < 1000 || date.year() > 9999)
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const QTime time = moment.time();
  Stamp s;
  s.year = date.year();
  s.month = date.month();
  s.day = date.day();
  s.hour = time.hour();
  s.minute = time.minute();
  s.second = time.second();
  // Set even at midnight, so that format() writes " 00:00:00", which toStored() leaves out for a
  // stamp without a time.
  s.hasTime = true;
  char buf[24];
  return QString::fromLatin1(buf, format(s, buf));
}

QString toStored(const Stamp& s) {
  char buf[24];
  const int n = format(s, buf);
  return QString::fromLatin1(buf, n);
}

QString normalize(const QString& text) {
  Stamp s;
  return parse(text, &s) ? toStored(s) : text;
}

// 45356.75 gives day 45356 - 25569 = 19787, which is 2024-03-05, and 0.75 * 86400 = 64800 seconds,
// which is 18:00:00.
Stamp fromSerial(double serial) {
  Stamp s;
  const double whole = std::floor(serial);
  // 1899-12-30 is day -25569 from 1970-01-01.
  civilFromDays(static_cast<std::int64_t>(whole) - 25569, &s.year, &s.month, &s.day);
  long secs = std::lround((serial - whole) * 86400.0);
  // A fraction less than half a second before midnight rounds up to 86400, which would make hour
  // 24; it stays at 23:59:59 of the same day.
  if (secs >= 86400) secs = 86399;
  s.hour = static_cast<int>(secs / 3600);
  s.minute = static_cast<int>(secs / 60 % 60);
  s.second = static_cast<int>(secs % 60);
  s.hasTime = secs != 0;
  return s;
}

}  // namespace db::datetext
