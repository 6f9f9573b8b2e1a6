// The SQL functions that translated Jet text calls. Every one gives NULL for a NULL argument.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/db/connection_impl.h"
#include "platform/db/date_text.h"

namespace db {
namespace {

using datetext::Stamp;

// The functions that call this answer NULL before they convert any argument, so the code after it
// need not think of NULL.
bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

// A date argument: stored text (any form the parser reads) or a serial day number.
bool stampOf(sqlite3_value* v, Stamp* s) {
  // NULL and blobs are no date. A number is always taken as a serial day, so 45356 reads as
  // 2024-03-05; where a number must mean a count of days, isDateText() is used instead.
  switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
      return datetext::parse(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), s);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      *s = datetext::fromSerial(sqlite3_value_double(v));
      return true;
    default:
      return false;
  }
}

void resultStamp(sqlite3_context* ctx, const Stamp& s) {
  char buf[24];
  const int n = datetext::format(s, buf);
  // buf lives on this stack frame, so SQLite must take its own copy (SQLITE_TRANSIENT). The length
  // is passed because format() writes no closing NUL.
  sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

// Text that is a whole decimal number, read with strtod; false for anything else.
bool numericText(const char* p, int n, double* out) {
  std::string t(p, static_cast<size_t>(n));
  const size_t a = t.find_first_not_of(" \t");
  // Empty or blank text is no number, not 0.
  if (a == std::string::npos) return false;
  const size_t b = t.find_last_not_of(" \t");
  t = t.substr(a, b - a + 1);
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" ends early and is refused. An
  // exponent is accepted: "1e3" is 1000.
  if (end != t.c_str() + t.size()) return false;
  if (t.find_first_of("xXnN") != std::string::npos) return false;  // no hex, inf or nan
  *out = d;
  return true;
}

// Numeric text counts as a number here, so "12.5" and 12.5 give the same result. Callers that must
// tell them apart check the value's type first. NULL and blobs give false and leave *out unset.
bool numberOf(sqlite3_value* v, double* out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      *out = sqlite3_value_double(v);
      return true;
    case SQLITE_TEXT:
      return numericText(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), out);
    default:
      return false;
  }
}

// A number as Jet writes it as text: "5", "12.5", never "5.0".
int numberText(double d, char* buf, size_t size) {
  // Whole values below 1e15 are printed as integers, which avoids both a decimal point and an
  // exponent. The rest get 15 significant digits, which hides binary noise: 0.1 + 0.2 is written
  // "0.3".
  if (std::fabs(d) < 1e15 && d == std::floor(d)) return std::snprintf(buf, size, "%lld", static_cast<long long>(d));
  return std::snprintf(buf, size, "%.15g", d);
}

// Unlike stampOf(), a number is never a date here. fnAdd and fnSub rely on that to tell the date
// from the count of days beside it.
bool isDateText(sqlite3_value* v, Stamp* s) {
  return sqlite3_value_type(v) == SQLITE_TEXT &&
         datetext::parse(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), s);
}

// Moves a stamp by days and fractions of a day. For 2024-03-05 06:00 and -0.25, whole is -1 and
// the fraction 0.75: 21600 + 64800 = 86400 seconds carry one day forward again, and the result is
// 2024-03-05 at midnight.
Stamp plusDays(Stamp s, double days) {
  const double whole = std::floor(days);
  std::int64_t day = datetext::daysFromCivil(s.year, s.month, s.day) + static_cast<std::int64_t>(whole);
  // A whole number of days leaves the time of day and hasTime as they were.
  if (days != whole) {
    long secs = s.hour * 3600L + s.minute * 60L + s.second + std::lround((days - whole) * 86400.0);
    // The time of day is below 86400 and the rounded fraction at most 86400, so at most one day is
    // carried.
    day += secs / 86400;
    secs %= 86400;
    s.hour = static_cast<int>(secs / 3600);
    s.minute = static_cast<int>(secs / 60 % 60);
    s.second = static_cast<int>(secs % 60);
    // Recomputed because the sum may land on midnight, and then the text must be the date alone.
    s.hasTime = secs != 0;
  }
  datetext::civilFromDays(day, &s.year, &s.month, &s.day);
  return s;
}

Stamp plusMonths(Stamp s, std::int64_t months) {
  // Months are counted from 0, so that December (11) stays in its own year when divided by 12. For
  // 2024-01-31 plus 1: 24288 + 0 + 1 = 24289, which is year 2024, index 1, February.
  std::int64_t m = s.year * 12LL + (s.month - 1) + months;
  s.year = static_cast<int>(m / 12);
  s.month = static_cast<int>(m % 12) + 1;
  // The day is cut to the length of the new month: January 31 plus one month is February 29 in
  // 2024 and February 28 in 2023.
  s.day = std::min(s.day, datetext::daysInMonth(s.year, s.month));
  return s;
}

// Seconds since 1970-01-01 00:00:00, negative for earlier moments; this is why fnDatediff divides
// them with floorDiv().
std::int64_t secondsOf(const Stamp& s) {
  return datetext::daysFromCivil(s.year, s.month, s.day) * 86400 + s.hour * 3600 + s.minute * 60 + s.second;
}

// Rounds down where plain division rounds toward zero. The second before 1970 is -1: floorDiv(-1,
// 60) is -1, so a step to second 0 crosses one minute, while -1 / 60 would be 0 and lose it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

QByteArray lowerText(sqlite3_value* v) {
  return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed().toLower();
}

// The interval text of DateDiff and DateAdd ("d", "m", "yyyy"...) trimmed and in lower case,
// read into buf without an allocation (it is read on every row); "?" when it is longer than
// any interval.
std::string_view intervalOf(sqlite3_value* v, char (&buf)[8]) {
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  int n = sqlite3_value_bytes(v);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (n > 0 && blank(*p)) ++p, --n;
  while (n > 0 && blank(p[n - 1])) --n;
  // The longest text that fits is seven characters. "?" matches no interval, so the caller ends in
  // its "unknown interval" error.
  if (n >= static_cast<int>(sizeof buf)) return "?";
  for (int k = 0; k < n; ++k) buf[k] = p[k] >= 'A' && p[k] <= 'Z' ? static_cast<char>(p[k] - 'A' + 'a') : p[k];
  // The view points into the caller's buf, so it is valid only as long as that buffer is.
  return std::string_view(buf, static_cast<size_t>(n));
}

// ---------------------------------------------------------------- functions

void fnPart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // One function serves jet_year, jet_month and jet_day: the user data set at registration is the
  // number 0, 1 or 2, not a real pointer.
  Stamp s;
  if (anyNull(argc, argv) || !stampOf(argv[0], &s)) return sqlite3_result_null(ctx);
  const intptr_t which = reinterpret_cast<intptr_t>(sqlite3_user_data(ctx));
  sqlite3_result_int(ctx, which == 0 ? s.year : which == 1 ? s.month : s.day);
}

void fnCstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
      char buf[32];
      const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(sqlite3_value_int64(argv[0])));
      return sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
    }
    case SQLITE_FLOAT: {
      char buf[40];
      const int n = numberText(sqlite3_value_double(argv[0]), buf, sizeof buf);
      return sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
    }
    default:
      // Text is already what is asked for and goes back unchanged, as does a blob.
      return sqlite3_result_value(ctx, argv[0]);
  }
}

// CInt/CLng: the nearest whole number, an exact half to the even one.
void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Integers skip the way through double, which would lose digits beyond 2^53.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
  double d;
  if (!numberOf(argv[0], &d)) return sqlite3_result_null(ctx);
  // nearbyint follows the current rounding mode, by default to the nearest with halves to even:
  // 2.5 gives 2 and 3.5 gives 4.
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(d)));
}

void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double d;
  // Text that is no number gives NULL rather than an error or 0.
  if (!numberOf(argv[0], &d)) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, d);
}

// Brings every accepted form to the stored one: "2024/3/5" becomes "2024-03-05", and the serial
// 45356.75 becomes "2024-03-05 18:00:00". Whatever is no date gives NULL, where fnDate keeps the
// value.
void fnCdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (!stampOf(argv[0], &s)) return sqlite3_result_null(ctx);
  resultStamp(ctx, s);
}

// A value written into a date column: date text in the stored form, empty text as NULL,
// anything else unchanged.
void fnDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  Stamp s;
  if (isDateText(argv[0], &s)) return resultStamp(ctx, s);
  // Tested after the date, so only blank text becomes NULL; other text that is no date is stored
  // as it came.
  if (lowerText(argv[0]).isEmpty()) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, argv[0]);
}

// Counts from the second argument to the third, negative when the third is earlier. Months,
// quarters, years, hours and minutes count the boundaries crossed, not full spans: from 2023-12-31
// to 2024-01-01 is 1 for "d", "m", "q" and "yyyy" alike.
void fnDatediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Stamp a, b;
  if (anyNull(argc, argv) || !stampOf(argv[1], &a) || !stampOf(argv[2], &b)) return sqlite3_result_null(ctx);
  char buf[8];
  const std::string_view i = intervalOf(argv[0], buf);
  // Day numbers leave out the time of day, so 23:59 to 00:01 on the next day is one day.
  const std::int64_t da = datetext::daysFromCivil(a.year, a.month, a.day);
  const std::int64_t dbb = datetext::daysFromCivil(b.year, b.month, b.day);
  std::int64_t r;
  if (i == "d" || i == "y" || i == "day")
    r = dbb - da;
  else if (i == "m" || i == "month")
    r = (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
  else if (i == "yyyy" || i == "year")
    r = b.year - a.year;
  else if (i == "q")
    r = (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
  else if (i == "w" || i == "ww")
    r = (dbb - da) / 7;
  else if (i == "h")
    r = floorDiv(secondsOf(b), 3600) - floorDiv(secondsOf(a), 3600);
  else if (i == "n")
    r = floorDiv(secondsOf(b), 60) - floorDiv(secondsOf(a), 60);
  else if (i == "s")
    r = secondsOf(b) - secondsOf(a);
  else
    return sqlite3_result_error(ctx, "DateDiff: unknown interval", -1);
  sqlite3_result_int64(ctx, r);
}

void fnDateadd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Stamp s;
  double n;
  if (anyNull(argc, argv) || !numberOf(argv[1], &n) || !stampOf(argv[2], &s)) return sqlite3_result_null(ctx);
  char buf[8];
  const std::string_view i = intervalOf(argv[0], buf);
  // The fraction of the amount is dropped toward zero: 1.9 adds 1 and -1.9 subtracts 1.
  const auto whole = static_cast<std::int64_t>(std::trunc(n));
  // Every interval comes down to plusDays() or plusMonths(). Hours, minutes and seconds go in as
  // fractions of a day, and plusDays() rounds them back to the second: 1 / 24.0 * 86400 is 3600.
  if (i == "d" || i == "y" || i == "w")
    s = plusDays(s, static_cast<double>(whole));
  else if (i == "ww")
    s = plusDays(s, 7.0 * static_cast<double>(whole));
  else if (i == "m")
    s = plusMonths(s, whole);
  else if (i == "q")
    s = plusMonths(s, 3 * whole);
  else if (i == "yyyy")
    s = plusMonths(s, 12 * whole);
  else if (i == "h")
    s = plusDays(s, static_cast<double>(whole) / 24.0);
  else if (i == "n")
    s = plusDays(s, static_cast<double>(whole) / 1440.0);
  else if (i == "s")
    s = plusDays(s, static_cast<double>(whole) / 86400.0);
  else
    return sqlite3_result_error(ctx, "DateAdd: unknown interval", -1);
  resultStamp(ctx, s);
}

// Date plus a number of days (fractions are hours).
void fnDateplus(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Stamp s;
  double n;
  if (anyNull(argc, argv) || !numberOf(argv[1], &n)) return sqlite3_result_null(ctx);
  if (!stampOf(argv[0], &s)) return sqlite3_result_null(ctx);
  // The fraction counts here, unlike in fnDateadd: 2024-03-05 plus 1.5 is "2024-03-06 12:00:00".
  resultStamp(ctx, plusDays(s, n));
}

// Format(d, 'mmdd') and the other date patterns of yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s.
void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const QByteArray f = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
  Stamp s;
  // Only date text takes the date patterns. A number is written by a number pattern, never read as
  // a serial day, and other text goes back unchanged.
  if (!isDateText(argv[0], &s)) {
    double d;
    if (numberOf(argv[0], &d)) {
      // Number patterns such as "0.00": as many decimals as the pattern has after its point.
      const int dot = f.indexOf('.');
      // "0.00" has size 4 and its point at 1, so 4 - 1 - 1 = 2 decimals.
      const int decimals = dot < 0 ? 0 : static_cast<int>(f.size()) - dot - 1;
      char buf[64];
      const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, d);
      return sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
    }
    return sqlite3_result_value(ctx, argv[0]);
  }
  std::string out;
  char buf[16];
  // Takes the pattern one run of equal letters at a time; the step is at the end of the body, by
  // the length of the run. For 2024-03-05 "yyyy-mm" is three runs: "2024", "-" and "03".
  for (int i = 0; i < f.size();) {
    // Case does not matter, so both "MM" and "mm" are the month; minutes are written only by "n".
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    int run = 1;
    while (i + run < f.size() && std::tolower(static_cast<unsigned char>(f[i + run])) == c) ++run;
    int value = -1, width = 0;
    switch (c) {
      case 'y':
        // Four or more letters give the full year, fewer give its last two digits, with a leading
        // zero: 2005 becomes "05".
        if (run >= 4) value = s.year, width = 4;
        else value = s.year % 100, width = 2;
        break;
      case 'm':
        value = s.month, width = run >= 2 ? 2 : 1;
        break;
      case 'd':
        value = s.day, width = run >= 2 ? 2 : 1;
        break;
      case 'h':
        value = s.hour, width = run >= 2 ? 2 : 1;
        break;
      case 'n':
        value = s.minute, width = run >= 2 ? 2 : 1;
        break;
      case 's':
        value = s.second, width = run >= 2 ? 2 : 1;
        break;
      default:
        break;
    }
    // value is still -1 for a character that is no date letter: the run is copied from the pattern
    // itself, which keeps its case.
    if (value < 0) {
      out.append(f.constData() + i, static_cast<size_t>(run));
    } else {
      std::snprintf(buf, sizeof buf, "%0*d", width, value);
      out += buf;
    }
    i += run;
  }
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Round(x[, n]): an exact half goes to the even digit, as Jet rounds.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  double x;
  if (anyNull(argc, argv) || !numberOf(argv[0], &x)) return sqlite3_result_null(ctx);
  const int n = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  const double scale = std::pow(10.0, n);
  // Scales, rounds to a whole number and scales back: 0.125 to 2 places is 12.5, then 12, then
  // 0.12. Without a second argument n is 0 and scale is 1.
  sqlite3_result_double(ctx, std::nearbyint(x * scale) / scale);
}

void fnYyyymm(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (!stampOf(argv[0], &s)) return sqlite3_result_null(ctx);
  char buf[16];
  // jet_yyyymmdd is registered with non-null user data and jet_yyyymm with none; the pointer is
  // only compared, never followed.
  const bool withDay = sqlite3_user_data(ctx) != nullptr;
  int n = 0;
  // Four-digit years alone split into two pairs of digits: 2024-03-05 is 20, 24, 3, 5 and gives
  // "20240305", or "202403" without the day.
  if (s.year >= 1000 && s.year <= 9999) {
    // Written by hand: a year's ledger calls this on every line it fills.
    const int parts[] = {s.year / 100, s.year % 100, s.month, s.day};
    for (int k = 0; k < (withDay ? 4 : 3); ++k) {
      buf[n++] = static_cast<char>('0' + parts[k] / 10);
      buf[n++] = static_cast<char>('0' + parts[k] % 10);
    }
  } else {
    n = withDay ? std::snprintf(buf, sizeof buf, "%d%02d%02d", s.year, s.month, s.day)
                : std::snprintf(buf, sizeof buf, "%d%02d", s.year, s.month);
  }
  sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

// '+' whose sides are not known before the statement runs: text + text joins, a date text plus
// a number is a later date, otherwise the numbers are added.
void fnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  // The original types decide the branches below, because numeric text would otherwise look like a
  // number.
  const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
  Stamp s;
  double x, y;
  // Two texts join even when both look like numbers: "1" + "2" is "12".
  if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
    std::string out(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), static_cast<size_t>(sqlite3_value_bytes(argv[1])));
    return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
  }
  // Tested before the numeric branch, so eight digits that form a valid date count as one:
  // "20240305" + 1 is "2024-03-06". The next test does the same with the sides swapped.
  if (ta == SQLITE_TEXT && tb != SQLITE_TEXT && isDateText(argv[0], &s) && numberOf(argv[1], &y))
    return resultStamp(ctx, plusDays(s, y));
  if (tb == SQLITE_TEXT && ta != SQLITE_TEXT && isDateText(argv[1], &s) && numberOf(argv[0], &x))
    return resultStamp(ctx, plusDays(s, x));
  // Two integers give an integer, without the loss of digits a double could bring.
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
    return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
  // Reached with numeric text beside a number as well: "5" + 2 is 7.0.
  if (numberOf(argv[0], &x) && numberOf(argv[1], &y)) return sqlite3_result_double(ctx, x + y);
  // Text that is no number next to a number: joined as text.
  std::string out;
  char buf[40];
  for (int i = 0; i < 2; ++i) {
    // Text is copied byte for byte, even when it looks like a number; a number goes through
    // numberText(), so "abc" + 5.0 is "abc5".
    if (sqlite3_value_type(argv[i]) == SQLITE_TEXT || !numberOf(argv[i], &x))
      out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), static_cast<size_t>(sqlite3_value_bytes(argv[i])));
    else
      out.append(buf, static_cast<size_t>(numberText(x, buf, sizeof buf)));
  }
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void fnSub(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  Stamp a, b;
  double x, y;
  const bool da = isDateText(argv[0], &a);
  // Two dates give the whole days between them, and times of day do not count: 2024-03-05 minus
  // 2024-02-28 is 6, over the leap day.
  if (da && isDateText(argv[1], &b))
    return sqlite3_result_int64(ctx, datetext::daysFromCivil(a.year, a.month, a.day) - datetext::daysFromCivil(b.year, b.month, b.day));
  // The right side must be a real number, not numeric text. Its sign is turned, so that plusDays()
  // does the borrowing across midnight and month ends.
  if (da && sqlite3_value_type(argv[1]) != SQLITE_TEXT && numberOf(argv[1], &y)) return resultStamp(ctx, plusDays(a, -y));
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
    return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) - sqlite3_value_int64(argv[1]));
  if (numberOf(argv[0], &x) && numberOf(argv[1], &y)) return sqlite3_result_double(ctx, x - y);
  // Subtraction has no text meaning to fall back on, as fnAdd has, so sides that are neither dates
  // nor numbers give NULL.
  sqlite3_result_null(ctx);
}

}  // namespace

// Functions belong to one SQLite connection, so each handle that is to run translated statements
// needs this call first. The names and argument counts are what SQL text calls, so renaming one
// here breaks the statements that use it.
void registerFunctions(sqlite3* h) {
  // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite reuse
  // a result within a statement. A function that reads the clock or other changing state must not
  // be registered with these flags.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  struct Def {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // Handed back by sqlite3_user_data(). It holds small numbers cast to a pointer, so there is
    // nothing to free.
    void* data;
  };
  const Def defs[] = {
      {"jet_year", 1, fnPart, reinterpret_cast<void*>(0)},
      {"jet_month", 1, fnPart, reinterpret_cast<void*>(1)},
      {"jet_day", 1, fnPart, reinterpret_cast<void*>(2)},
      {"jet_cstr", 1, fnCstr, nullptr},
      {"jet_cint", 1, fnCint, nullptr},
      {"jet_clng", 1, fnCint, nullptr},
      {"jet_cdbl", 1, fnCdbl, nullptr},
      {"jet_cdate", 1, fnCdate, nullptr},
      {"jet_date", 1, fnDate, nullptr},
      {"jet_datediff", 3, fnDatediff, nullptr},
      {"jet_dateadd", 3, fnDateadd, nullptr},
      {"jet_dateplus", 2, fnDateplus, nullptr},
      {"jet_format", 2, fnFormat, nullptr},
      {"jet_round", 1, fnRound, nullptr},
      {"jet_round", 2, fnRound, nullptr},
      {"jet_yyyymm", 1, fnYyyymm, nullptr},
      {"jet_yyyymmdd", 1, fnYyyymm, reinterpret_cast<void*>(1)},
      {"jet_add", 2, fnAdd, nullptr},
      {"jet_sub", 2, fnSub, nullptr},
  };
  // The last three arguments are the step, final and destroy callbacks: all of these are scalar
  // functions, and no data needs releasing. jet_round appears twice because SQLite tells functions
  // of one name apart by their argument count.
  for (const Def& d : defs) sqlite3_create_function_v2(h, d.name, d.args, flags, d.data, d.fn, nullptr, nullptr, nullptr);
}

}  // namespace db
