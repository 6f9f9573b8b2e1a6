// Times the payment window on the large landlord's file (the current month's open bills): the
// open-bill list as the window opens it (query and grid model), the recompute after a charge
// edit, and the cashier's confirmation of 500 payments, each against the same statements on raw
// SQLite, committed as the payment commits.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "landlord_file.h"
#include "common/billing/payment/payment.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "raw_replay.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  bench::ConnectLandlordFile(dm, dir, bench::LandlordOptions(argc, argv), QStringLiteral("租户交钱"));
  QElapsedTimer t;
  t.start();
  // The houses with an open bill, each paid once below.
  std::vector<qlonglong> houses;
  {
    db::Query q(dm.connection());
    q.open(QStringLiteral("select distinct fw_id from cb where isover=false and istrue=true order by fw_id"));
    for (; !q.eof(); q.next()) houses.push_back(q.asInt(QStringLiteral("fw_id")));
  }

  // The list as the window opens it: every open bill, then the grid's model over it.
  db::Query bills(dm.connection());
  db::TableModel model(&bills);
  std::printf("open-bill list (target < 300 ms):");
  for (int run = 0; run < 5; ++run) {
    t.restart();
    bills.open(bill::OpenBillsSql(QString(), QString()));
    model.refresh();
    for (int c = 0; c < model.columnCount(); ++c) model.data(model.index(0, c));
    std::printf(" %lld ms", static_cast<long long>(t.elapsed()));
  }
  std::printf(" (%d rows)\n", bills.recordCount());
  {
    auto openList = [&] {
      bills.open(bill::OpenBillsSql(QString(), QString()));
      model.refresh();
      for (int c = 0; c < model.columnCount(); ++c) model.data(model.index(0, c));
    };
    t.restart();
    openList();
    const double layerMs = t.nsecsElapsed() / 1e6;
    bench::printRaw(layerMs, bench::rawFigureMs(dm.connection()->handle(), openList));
  }
  t.restart();
  bills.open(bill::OpenBillsSql(QStringLiteral("12#1"), QString()));
  std::printf("open-bill list by house code: %d rows in %lld ms\n", bills.recordCount(),
              static_cast<long long>(t.elapsed()));

  // The recompute after a charge edit.
  bills.open(bill::AllOpenBillsSql());
  bills.edit();
  constexpr int kRecomputes = 10000;
  t.restart();
  for (int n = 0; n < kRecomputes; ++n) {
    bills.setValue(QStringLiteral("lsfy"), 30 + n % 7);
    bill::RecomputeOpenBill(bills, false);
  }
  std::printf("recompute of a bill: %.4f ms each\n", t.nsecsElapsed() / 1e6 / kRecomputes);
  bills.cancel();

  // The cashier's confirmation, each payment in its own transaction, as the dialog runs it.
  const int payments = std::min<int>(500, int(houses.size()) - 2);
  const auto openBill = [&](qlonglong house) {
    bills.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_id=") + QString::number(house));
  };
  qint64 slowest = 0, total = 0;
  std::vector<double> cpuMs;  // this thread's processor time of each payment
  const auto threadCpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  QElapsedTimer one;
  for (int n = 0; n < payments; ++n) {
    openBill(houses[n]);
    const Money due = bills.asMoney(QStringLiteral("ssje"));
    bills.edit();
    bills.setValue(QStringLiteral("ssje"), (due - Money::fromYuan(n % 3 * 50)).toYuan());
    const double cpuStart = threadCpuMs();
    one.start();
    const bill::PaymentResult r = bill::ConfirmPayment(dm, bills, due);
    const qint64 ns = one.nsecsElapsed();
    cpuMs.push_back(threadCpuMs() - cpuStart);
    if (!r.paid) {
      std::fprintf(stderr, "payment %d: %s\n", n, qPrintable(r.message));
      return 1;
    }
    total += ns;
    slowest = std::max(slowest, ns);
  }
  std::sort(cpuMs.begin(), cpuMs.end());
  std::printf("confirm a payment: %d payments, mean %.2f ms, slowest %.2f ms (target < 20 ms): %s\n", payments,
              total / 1e6 / payments, slowest / 1e6, slowest < 20'000'000 ? "met" : "NOT MET");
  std::printf("    processor time of a payment: median %.2f ms, slowest %.2f ms\n", cpuMs[cpuMs.size() / 2],
              cpuMs.back());
  // The raw figure of a payment's confirmation, committed, against the layer's time on the next
  // house's bill: the medians of ten such pairs.
  const auto confirm = [&] {
    const Money due = bills.asMoney(QStringLiteral("ssje"));
    bills.edit();
    bills.setValue(QStringLiteral("ssje"), due.toYuan());
    return bill::ConfirmPayment(dm, bills, due);
  };
  std::vector<double> rawMs, layerMs;
  for (int k = payments; k + 1 < int(houses.size()) && rawMs.size() < 10; k += 2) {
    openBill(houses[k]);
    rawMs.push_back(bench::rawFigureMs(dm.connection()->handle(), [&] {
      bills.reopen();
      confirm();
    }, bench::RawEnd::Committed));
    openBill(houses[k + 1]);
    one.start();
    bills.reopen();
    confirm();
    layerMs.push_back(one.nsecsElapsed() / 1e6);
  }
  std::sort(rawMs.begin(), rawMs.end());
  std::sort(layerMs.begin(), layerMs.end());
  if (!rawMs.empty()) {
    std::printf("  the median of %d payments: %.2f ms\n", int(layerMs.size()), layerMs[layerMs.size() / 2]);
    bench::printRaw(layerMs[layerMs.size() / 2], rawMs[rawMs.size() / 2]);
  }
  return 0;
}
