// Times lodgehome's month on the large landlord's file: settling each let house from the house
// window (one transaction each, as the window runs it), the payment window's open-bill list over
// the bills just made, the cashier's confirmation of 500 of them, and 10,000 bills computed and
// posted as one command kept whole.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/billing/payment/payment.h"
#include "landlord_file.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "settle_step.h"

namespace {

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  bench::ConnectLandlordFile(dm, dir, bench::LandlordOptions(argc, argv), QStringLiteral("房屋信息"));
  dm.state.Product = ProductKind::Home;
  db::Connection& c = *dm.connection();
  const std::vector<QString> houses = letHouses(c);
  payAll(dm);  // the month's open bills paid, so that every let house is due its next bill

  // Settling from the house window, one transaction per house.
  db::Query bills(&c);
  double total = 0, slowest = 0;
  QElapsedTimer t;
  for (size_t i = 0; i < houses.size(); ++i) {
    t.start();
    if (i > 0 || !traceOneBill(dm, bills, houses[i], 100)) settleHouse(dm, bills, houses[i], 100);
    const double ms = t.nsecsElapsed() / 1e6;
    total += ms;
    slowest = std::max(slowest, ms);
  }
  std::printf("settling one house: %zu houses, mean %.2f ms, slowest %.2f ms (target < 50 ms: %s)\n", houses.size(),
              total / houses.size(), slowest, verdict(slowest < 50));

  // The payment window's list as it opens: every open bill, then the grid's model over it.
  db::Query list(&c);
  db::TableModel model(&list);
  std::printf("open-bill list (target < 300 ms):");
  qint64 slowestList = 0;
  for (int run = 0; run < 5; ++run) {
    t.restart();
    list.open(bill::OpenBillsSql(QString(), QString()));
    model.refresh();
    for (int col = 0; col < model.columnCount(); ++col) model.data(model.index(0, col));
    slowestList = std::max(slowestList, t.elapsed());
    std::printf(" %lld ms", static_cast<long long>(t.elapsed()));
  }
  std::printf(" (%d rows): %s\n", list.recordCount(), verdict(slowestList < 300));

  // The cashier's confirmation of bills just made, each in its own transaction.
  constexpr int kPayments = 500;
  total = 0;
  slowest = 0;
  for (int n = 0; n < kPayments; ++n) {
    const QString& house = houses[(static_cast<size_t>(n) * 7) % houses.size()];
    list.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_id=") + house);
    if (list.eof()) continue;  // paid already: the step came round to it again
    const Money due = list.asMoney(QStringLiteral("ssje"));
    list.edit();
    list.setValue(QStringLiteral("ssje"), (due - Money::fromYuan(n % 3 * 50)).toYuan());
    t.start();
    const bill::PaymentResult r = bill::ConfirmPayment(dm, list, due);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!r.paid) {
      std::fprintf(stderr, "payment %d: %s\n", n, qPrintable(r.message));
      return 1;
    }
    total += ms;
    slowest = std::max(slowest, ms);
  }
  std::printf("confirm a payment: %d payments, mean %.2f ms, slowest %.2f ms (target < 20 ms: %s)\n", kPayments,
              total / kPayments, slowest, verdict(slowest < 20));
  payAll(dm);

  // 10,000 bills computed and posted, one command kept whole: each bill writes straight into its
  // transaction; the payments between rounds are taken out of the figure.
  constexpr int kBills = 10000;
  size_t next = 0;
  int round = 1;
  qint64 paused = 0;
  std::clock_t pausedCpu = 0;
  const std::clock_t cpuStart = std::clock();
  t.restart();
  auto all = std::make_unique<db::Transaction>(c, db::Transaction::Nested::Joined);
  const int made = settleBills(dm, houses, kBills, &next, &round, false, [&] {
    all->commit();
    QElapsedTimer p;
    p.start();
    const std::clock_t cpu0 = std::clock();
    payAll(dm);
    paused += p.elapsed();
    pausedCpu += std::clock() - cpu0;
    all = std::make_unique<db::Transaction>(c, db::Transaction::Nested::Joined);
  });
  all->commit();
  const qint64 ms = t.elapsed() - paused;
  const double cpu = (std::clock() - cpuStart - pausedCpu) * 1000.0 / CLOCKS_PER_SEC;
  std::printf("%d bills computed and posted: %lld ms, %.0f ms of processor time (target < 2 s: %s)\n", made,
              static_cast<long long>(ms), cpu, verdict(ms < 2000));
  return 0;
}
