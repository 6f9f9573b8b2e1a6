#pragma once
// With LODGE_PROFILE set, SQLite's own time for each statement text (from its first step to its
// reset) is summed from startStatementProfile() on and printed, slowest first, by
// printStatementProfile(): what is left of a figure is the layer's work.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct StatementProfile {
  std::map<std::string, std::pair<qint64, int>> times;
  std::map<void*, qint64> starts;
  QElapsedTimer clock;
};

inline StatementProfile& statementProfile() {
  static StatementProfile p;
  return p;
}

inline void startStatementProfile(sqlite3* h) {
  if (qEnvironmentVariableIsEmpty("LODGE_PROFILE")) return;
  statementProfile().clock.start();
  sqlite3_trace_v2(
      h, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
      [](unsigned what, void*, void* p, void*) -> int {
        StatementProfile& sp = statementProfile();
        if (what == SQLITE_TRACE_STMT) {
          sp.starts.emplace(p, sp.clock.nsecsElapsed());
          return 0;
        }
        const auto start = sp.starts.find(p);
        if (start == sp.starts.end()) return 0;
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        auto& e = sp.times[std::string(text ? text : "?").substr(0, qEnvironmentVariableIntValue("LODGE_PROFILE") > 1 ? 4000 : 160)];
        e.first += sp.clock.nsecsElapsed() - start->second;
        ++e.second;
        sp.starts.erase(start);
        return 0;
      },
      nullptr);
}

inline void printStatementProfile(sqlite3* h) {
  StatementProfile& sp = statementProfile();
  if (sp.times.empty()) return;
  sqlite3_trace_v2(h, 0, nullptr, nullptr);
  std::vector<std::pair<qint64, std::string>> rows;
  qint64 total = 0;
  for (const auto& [text, e] : sp.times) {
    total += e.first;
    rows.emplace_back(e.first, std::to_string(e.second) + " x  " + text);
  }
  std::sort(rows.rbegin(), rows.rend());
  for (const auto& [ns, text] : rows) std::printf("  %8.1f ms %s\n", ns / 1e6, text.c_str());
  std::printf("  %8.1f ms in SQLite\n", total / 1e6);
  sp.times.clear();
  sp.starts.clear();
}

}  // namespace bench
