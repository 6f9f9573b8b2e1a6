// Times the payment window on a generated portfolio (5,000 let houses, twelve bills each, the
// last one open: 60,000 bills): the open-bill list as the window opens it (query and grid model),
// the recompute after a charge edit, and the cashier's confirmation of a payment.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "common/billing/payment/payment.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "bench_dm.h"
#include "raw_replay.h"
#include "sqlite_insert.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kMonths = 12;
const QDate kFirst(2024, 1, 1);
constexpr int kFirstHouseId = 100;
constexpr int kFirstClientId = 100000;

void generate(sqlite3* h) {
  exec(h, "BEGIN");
  Insert house(h,
               "INSERT INTO baseinfo(id,flag,code,dxze,expand5,expand10,expand30,zjyxq,yskye,tq_ts,bm_id) "
               "VALUES(?,4,?,?,?,1,'总公司',?,0,5,?)");
  Insert client(h, "INSERT INTO baseinfo(id,flag,code,name,expand4,istrue) VALUES(?,2,?,?,'13800000000',1)");
  Insert tenancy(h,
                 "INSERT INTO client_into(id,dj_h,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,jznum,tq_ts,"
                 "startdate,enddate,fwzj,istrue) VALUES(?,?,?,?,?,?,'月交租',?,1,5,?,?,?,1)");
  Insert bill(h,
              "INSERT INTO cb(id,dj_h,fw_id,fw_code,fwcode,kh_id,lxr,thismonth,cbdatetime,zjyxq,zjyxq_sd,jfdate,"
              "jzlx,fwzj,lsfy,ydfy,zj,ysje,ssje,up_yskye,fwzj_new,isover,istrue,iscb,bm_id) "
              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,'月交租',?,30,60,?,?,?,0,0,?,1,1,?)");
  int billId = 0;
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = kFirstHouseId + i;
    const int clientId = kFirstClientId + i;
    const QString inner = QString::number(10000 + i);
    const GeneratedHouse g(i);
    house.i(houseId).t(g.code).t(inner).t(QString::number(g.rent)).d(QDate(2024, 12, g.settleDay)).i(i).run();
    client.i(clientId).t(QString::number(clientId)).t(g.name).run();
    tenancy.i(i + 1).t(docNumber("Rzd", i + 1)).i(houseId).t(g.code).i(clientId)
        .t(g.name).i(g.settleDay).d(kFirst).d(kFirst.addYears(3)).f(g.rent).run();
    for (int m = 0; m < kMonths; ++m) {
      const QDate reading(kFirst.year(), m + 1, g.settleDay);
      const bool open = m == kMonths - 1;
      ++billId;
      bill.i(billId).t(docNumber("Sfd", billId)).i(houseId).t(g.code).t(inner)
          .i(clientId).t(g.name).t(reading.toString(QStringLiteral("yyyyMM"))).d(reading).d(reading.addMonths(1))
          .d(reading.addMonths(1)).i(g.settleDay).f(g.rent).f(g.rent + 90).f(g.rent + 90).f(g.rent + 90).i(open ? 0 : 1).i(i)
          .run();
    }
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generate);
  std::printf("portfolio: %d let houses, %d bills (%d open), generated in %lld ms\n", kHouses, kHouses * kMonths,
              kHouses, static_cast<long long>(generated));
  QElapsedTimer t;
  t.start();
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.CurrentFunctionTitle = QStringLiteral("租户交钱");
  dm.state.RightDataOperation = true;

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
  constexpr int kPayments = 500;
  qint64 slowest = 0, total = 0;
  QElapsedTimer one;
  for (int n = 0; n < kPayments; ++n) {
    bills.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_id=") +
               QString::number(kFirstHouseId + n * 7));
    const Money due = bills.asMoney(QStringLiteral("ssje"));
    bills.edit();
    bills.setValue(QStringLiteral("ssje"), (due - Money::fromYuan(n % 3 * 50)).toYuan());
    one.start();
    const bill::PaymentResult r = bill::ConfirmPayment(dm, bills, due);
    const qint64 ns = one.nsecsElapsed();
    if (!r.paid) {
      std::fprintf(stderr, "payment %d: %s\n", n, qPrintable(r.message));
      return 1;
    }
    total += ns;
    slowest = std::max(slowest, ns);
  }
  std::printf("confirm a payment: %d payments, mean %.2f ms, slowest %.2f ms (target < 20 ms)\n", kPayments,
              total / 1e6 / kPayments, slowest / 1e6);
  // The raw figure of one more payment's confirmation, against its own time.
  bills.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_id=") +
             QString::number(kFirstHouseId + 1));
  auto confirmOne = [&] {
    bills.reopen();
    const Money due = bills.asMoney(QStringLiteral("ssje"));
    bills.edit();
    bills.setValue(QStringLiteral("ssje"), due.toYuan());
    bill::ConfirmPayment(dm, bills, due);
  };
  const double rawPayment = bench::rawFigureMs(dm.connection()->handle(), confirmOne);
  bills.reopen();
  {
    const Money due = bills.asMoney(QStringLiteral("ssje"));
    bills.edit();
    bills.setValue(QStringLiteral("ssje"), due.toYuan());
    one.start();
    bill::ConfirmPayment(dm, bills, due);
    const double layerMs = one.nsecsElapsed() / 1e6;
    bench::printRaw(layerMs, rawPayment);
  }
  return 0;
}
