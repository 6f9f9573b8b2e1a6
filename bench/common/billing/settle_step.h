#pragma once

// One house settled as the house window settles it, with each meter read n units on from the
// generated history; a bench that cannot settle stops with the reason.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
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

// The let houses of the file, by id.
inline std::vector<QString> letHouses(db::Connection& c) {
  std::vector<QString> ids;
  db::Query q(&c);
  q.open(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"));
  for (; !q.eof(); q.next()) ids.push_back(q.asString(QStringLiteral("id")));
  return ids;
}

// Bills of the let houses in turn, from house number *next on, until `count` are made; a round
// ends when every house has its bill, and the houses are then paid up. Readings rise by a round
// above whatever the file holds.
inline int settleBills(TDM& dm, const std::vector<QString>& houses, int count, size_t* next, int* round, bool traceFirst,
                const std::function<void()>& payRound) {
  db::Query bills(dm.connection());
  int made = 0;
  while (made < count) {
    const QString& house = houses[*next];
    if (made > 0 || *round > 0 || !traceFirst || !traceOneBill(dm, bills, house, 100 + *round))
      settleHouse(dm, bills, house, 100 + *round);
    ++made;
    if (++*next == houses.size()) {
      *next = 0;
      ++*round;
      payRound();
    }
  }
  return made;
}

// The payment of every bill made, outside the timing: the paid-up-to dates move on a month.
// Then the reminder dates as the login sets them.
inline void payAll(TDM& dm) {
  db::Connection& c = *dm.connection();
  c.executeNative(
      "UPDATE baseinfo SET zjyxq = (SELECT cb.zjyxq FROM cb WHERE cb.fw_id = baseinfo.id ORDER BY cb.id DESC LIMIT 1) "
      "WHERE flag = 4 AND expand10 = 1");
  c.executeNative("UPDATE cb SET isover = 1 WHERE isover = 0");
  dm.UpdateReminderDates();
}
