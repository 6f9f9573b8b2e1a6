#pragma once

// One house settled as the house window settles it, with each meter read n units on from the
// generated history; a bench that cannot settle stops with the reason.

#include <cstdio>
#include <cstdlib>

#include "lodgedesk/billing/settle.h"

inline void settleHouse(DataModule& dm, db::Query& bills, const QString& houseId, double n) {
  const bill::SettleStart s = bill::StartSettle(dm, bills, houseId);
  if (s.next != bill::SettleStart::Next::EnterReadings) {
    std::fprintf(stderr, "house %s: %s\n", qPrintable(houseId), qPrintable(s.message));
    std::exit(1);
  }
  bills.setValue(QStringLiteral("rs"), n);
  bills.setValue(QStringLiteral("ls"), 10 * n);
  bills.setValue(QStringLiteral("df"), 100 * n);
  bills.setValue(QStringLiteral("mq"), n);
  const bill::SettleResult r = bill::FinishSettle(dm, bills, houseId, s.month, &s);
  if (!r.posted) {
    std::fprintf(stderr, "house %s: %s\n", qPrintable(houseId), qPrintable(r.message));
    std::exit(1);
  }
}
