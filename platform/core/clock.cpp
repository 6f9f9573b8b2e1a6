#include "platform/core/clock.h"

#include <limits>
#include <optional>

namespace {
std::optional<QDateTime>& fixedMoment() {
  static std::optional<QDateTime> moment;
  return moment;
}

// The moment of the outermost Clock::Held, with its date and text worked out once.
struct HeldMoment {
  std::optional<QDateTime> moment;  // made when first asked for
  QDate date;
  QTime time;
  QString text;
};
std::optional<HeldMoment>& heldMoment() {
  static std::optional<HeldMoment> held;
  return held;
}

QString stampText(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  if (!moment.isValid() || d.year() < 1000 || d.year() > 9999)
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  char buf[20];
  auto put = [&buf](int at, int v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) buf[at + i] = static_cast<char>('0' + v % 10);
  };
  put(0, d.year(), 4);
  buf[4] = '-';
  put(5, d.month(), 2);
  buf[7] = '-';
  put(8, d.day(), 2);
  buf[10] = ' ';
  put(11, t.hour(), 2);
  buf[13] = ':';
  put(14, t.minute(), 2);
  buf[16] = ':';
  put(17, t.second(), 2);
  return QString::fromLatin1(buf, 19);
}
}  // namespace

QDate Clock::today() {
  if (!fixedMoment() && heldMoment()) return heldMoment()->date;
  return now().date();
}

QDateTime Clock::now() {
  const auto& m = fixedMoment();
  if (m) return *m;
  if (auto& held = heldMoment()) {
    if (!held->moment) held->moment = QDateTime(held->date, held->time);
    return *held->moment;
  }
  return QDateTime::currentDateTime();
}

static void localNow(QDate& date, QTime& time);

QString Clock::nowText() {
  if (fixedMoment()) return stampText(*fixedMoment());
  if (heldMoment()) return heldMoment()->text;
  QDate date;
  QTime time;
  localNow(date, time);
  return stampText(QDateTime(date, time, Qt::UTC));  // only for its text: no time zone look-up
}

void Clock::setFixed(const QDateTime& moment) { fixedMoment() = moment; }
void Clock::reset() { fixedMoment().reset(); }

// The local date and time now. Working out the time zone's offset is the dear part of reading
// the clock, and offsets change on whole minutes only: it is worked out again when the minute
// has changed.
static void localNow(QDate& date, QTime& time) {
  static qint64 offsetMinute = std::numeric_limits<qint64>::min();
  static qint64 offsetMs = 0;
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  const qint64 minute = ms >= 0 ? ms / 60000 : (ms - 59999) / 60000;
  if (minute != offsetMinute) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ms);
    offsetMs = now.offsetFromUtc() * qint64(1000);
    offsetMinute = minute;
  }
  const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms + offsetMs, Qt::UTC);
  date = wall.date();
  time = wall.time();
}

Clock::Held::Held() {
  if (heldMoment()) return;
  owner_ = true;
  QDate date;
  QTime time;
  localNow(date, time);
  const QDateTime wall(date, time, Qt::UTC);  // only for its text: no time zone look-up
  heldMoment() = HeldMoment{std::nullopt, date, time, stampText(wall)};
}

Clock::Held::~Held() {
  if (owner_) heldMoment().reset();
}
