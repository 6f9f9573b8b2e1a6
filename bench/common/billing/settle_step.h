#pragma once

// One house settled as the house window settles it, with each meter read n units on from the
// generated history; a bench that cannot settle stops with the reason.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "common/billing/payment/settle.h"
#include "platform/db/db.h"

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

// With LODGE_TRACE_BILL set, prints the text of every statement SQLite runs for the house's bill
// (a text with ? binds its values), so that the statements of one bill can be read and counted; false when unset.
inline bool traceOneBill(DataModule& dm, db::Query& bills, const QString& houseId, double n) {
  if (qEnvironmentVariableIsEmpty("LODGE_TRACE_BILL")) return false;
  sqlite3* h = dm.connection()->handle();
  static int statements = 0;
  statements = 0;
  sqlite3_trace_v2(
      h, SQLITE_TRACE_STMT,
      [](unsigned, void*, void* p, void*) -> int {
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        std::printf("  %3d %s\n", ++statements, text ? text : "?");
        return 0;
      },
      nullptr);
  std::printf("statements of one bill, house %s:\n", qPrintable(houseId));
  settleHouse(dm, bills, houseId, n);
  sqlite3_trace_v2(h, 0, nullptr, nullptr);
  return true;
}
