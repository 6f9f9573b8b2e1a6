#pragma once
// Runs of a piece of work timed for a benchmark: the minimum and the median of several runs, as a
// shared machine's other work makes single figures noisy.
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

struct Runs {
  double min = 0, median = 0;
  double cpu = 0;  // the least processor time of a run: on a busy machine the wall clock also counts others' turns
};

// Times `runs` runs of the work in milliseconds; `before` runs untimed ahead of each.
inline Runs timeRuns(int runs, const std::function<void()>& work, const std::function<void()>& before = {}) {
  std::vector<double> ms;
  double cpu = 0;
  QElapsedTimer t;
  for (int r = 0; r < runs; ++r) {
    if (before) before();
    const std::clock_t cpuStart = std::clock();
    t.restart();
    work();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    const double cpuMs = static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    cpu = r == 0 ? cpuMs : std::min(cpu, cpuMs);
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], cpu};
}

}  // namespace bench
