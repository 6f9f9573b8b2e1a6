#include "platform/core/clock.h"

#include <optional>

namespace {
std::optional<QDateTime>& fixedMoment() {
  static std::optional<QDateTime> moment;
  return moment;
}
}  // namespace

QDate Clock::today() { return now().date(); }

QDateTime Clock::now() {
  const auto& m = fixedMoment();
  return m ? *m : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) { fixedMoment() = moment; }
void Clock::reset() { fixedMoment().reset(); }
