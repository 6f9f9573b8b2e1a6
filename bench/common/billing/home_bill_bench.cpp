// Times lodgehome's month on a generated portfolio (5,000 let houses with a year of paid bills,
// found by id, no document numbers): settling one house from the house window (new row, previous
// readings, computation, post with its audit row), 10,000 bills computed and posted, the payment
// window's open-bill list over 5,000 open bills, and the cashier's confirmation of a payment.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "bench_dm.h"
#include "settle_step.h"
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
               "INSERT INTO baseinfo(id,flag,code,dxze,expand5,expand10,expand30,zjyxq,yskye,expand13,field1,"
               "z1,z2,z3,z4,bm_id) VALUES(?,4,?,?,?,1,'一区',?,0,'20','5',12,3,0.6,4,?)");
  Insert client(h, "INSERT INTO baseinfo(id,flag,code,name,expand4,istrue) VALUES(?,2,?,?,'13800000000',1)");
  Insert tenancy(h,
                 "INSERT INTO client_into(id,fw_id,fw_code,kh_id,zkhname,jzlx,jfdate,jznum,"
                 "startdate,enddate,cs_cb_date,rs,ls,df,mq,fwzj,istrue) "
                 "VALUES(?,?,?,?,?,'月交租',?,2,?,?,?,0,0,0,0,?,1)");
  Insert bill(h,
              "INSERT INTO cb(id,fw_id,fw_code,fwcode,kh_id,lxr,thismonth,cbdatetime,zjyxq,rs,ls,df,mq,rsyl,lsyl,"
              "ydl,mqyl,fwzj,zj,ysje,ssje,isover,istrue,iscb,bm_id,jzlx) "
              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,1,10,100,1,?,?,?,?,1,1,1,?,'月交租')");
  int billId = 0;
  for (int i = 0; i < kHouses; ++i) {
    const int houseId = kFirstHouseId + i;
    const int clientId = kFirstClientId + i;
    const QString inner = QString::number(10000 + i);
    const GeneratedHouse g(i);
    const QDate paidTo = kFirst.addMonths(kMonths);  // the next bill's month
    house.i(houseId).t(g.code).t(inner).t(QString::number(g.rent))
        .d(QDate(paidTo.year(), paidTo.month(), g.settleDay)).i(i).run();
    client.i(clientId).t(QString::number(clientId)).t(g.name).run();
    tenancy.i(i + 1).i(houseId).t(g.code).i(clientId).t(g.name).i(g.settleDay).d(kFirst).d(kFirst.addYears(3))
        .d(kFirst).f(g.rent).run();
    for (int m = 0; m < kMonths; ++m) {
      const QDate reading(kFirst.year(), m + 1, g.settleDay);
      ++billId;
      bill.i(billId).i(houseId).t(g.code).t(inner).i(clientId).t(g.name)
          .t(reading.toString(QStringLiteral("yyyyMM"))).d(reading).d(reading.addMonths(1))
          .f(m + 1).f(10.0 * (m + 1)).f(100.0 * (m + 1)).f(m + 1).f(g.rent).f(g.rent + 100).f(g.rent + 100)
          .f(g.rent + 100).i(i).run();
    }
  }
  exec(h, "COMMIT");
  exec(h, "ANALYZE");
}

// Settles one house with readings one month on; the milliseconds it took.
double settleOne(TDM& dm, db::Query& bills, int i, int round) {
  QElapsedTimer t;
  t.start();
  const QString houseId = QString::number(kFirstHouseId + i);
  if (i > 0 || round > 0 || !traceOneBill(dm, bills, houseId, kMonths + round + 1))
    settleHouse(dm, bills, houseId, kMonths + round + 1);
  return t.nsecsElapsed() / 1e6;
}

// Pays every open bill outside the timing: the paid-up-to dates move on a period.
void payAll(db::Connection& c) {
  c.executeNative(
      "UPDATE baseinfo SET zjyxq = (SELECT cb.zjyxq FROM cb WHERE cb.fw_id = baseinfo.id ORDER BY cb.id DESC LIMIT 1) "
      "WHERE flag = 4");
  c.executeNative("UPDATE cb SET isover = 1");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  const qint64 generated = AttachGeneratedFile(dm, dir, generate);
  std::printf("portfolio: %d let houses, %d bills, generated in %lld ms\n", kHouses, kHouses * kMonths,
              static_cast<long long>(generated));
  dm.state.Product = ProductKind::Home;
  dm.state.OperatorName = QStringLiteral("王五");
  dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
  dm.state.RightSettleCharges = true;
  dm.state.RightDataOperation = true;
  dm.settings.MeterNames = BenchMeterNames();

  // Settling from the house window, one transaction per house, as the window runs it.
  db::Query bills(dm.connection());
  double total = 0, slowest = 0;
  for (int i = 0; i < kHouses; ++i) {
    const double ms = settleOne(dm, bills, i, 0);
    total += ms;
    slowest = std::max(slowest, ms);
  }
  std::printf("settling one house: %d houses, mean %.2f ms, slowest %.2f ms (target < 50 ms)\n", kHouses,
              total / kHouses, slowest);

  // The payment window's list as it opens: every open bill, then the grid's model over it.
  db::Query list(dm.connection());
  db::TableModel model(&list);
  QElapsedTimer t;
  std::printf("open-bill list (target < 300 ms):");
  for (int run = 0; run < 5; ++run) {
    t.restart();
    list.open(bill::OpenBillsSql(QString(), QString()));
    model.refresh();
    for (int c = 0; c < model.columnCount(); ++c) model.data(model.index(0, c));
    std::printf(" %lld ms", static_cast<long long>(t.elapsed()));
  }
  std::printf(" (%d rows)\n", list.recordCount());

  // The cashier's confirmation of the bills just made, each in its own transaction.
  constexpr int kPayments = 500;
  total = 0;
  slowest = 0;
  QElapsedTimer one;
  for (int n = 0; n < kPayments; ++n) {
    list.open(QStringLiteral("select * from cb where isover=false and istrue=true and fw_id=") +
              QString::number(kFirstHouseId + n * 7));
    const Money due = list.asMoney(QStringLiteral("ssje"));
    list.edit();
    list.setValue(QStringLiteral("ssje"), (due - Money::fromYuan(n % 3 * 50)).toYuan());
    one.start();
    const bill::PaymentResult r = bill::ConfirmPayment(dm, list, due);
    const double ms = one.nsecsElapsed() / 1e6;
    if (!r.paid) {
      std::fprintf(stderr, "payment %d: %s\n", n, qPrintable(r.message));
      return 1;
    }
    total += ms;
    slowest = std::max(slowest, ms);
  }
  std::printf("confirm a payment: %d payments, mean %.2f ms, slowest %.2f ms (target < 20 ms)\n", kPayments,
              total / kPayments, slowest);
  payAll(*dm.connection());

  // 10,000 bills computed and posted, each round of 5,000 one command kept whole in one transaction.
  int made = 0;
  qint64 ms = 0;
  // The processor time too: on a busy machine the wall clock counts other programs' turns.
  std::clock_t cpu = 0;
  for (int round = 1; round < 3; ++round) {
    const std::clock_t cpuStart = std::clock();
    t.restart();
    db::Transaction all(*dm.connection(), db::Transaction::Nested::Joined);
    for (int i = 0; i < kHouses; ++i, ++made) settleOne(dm, bills, i, round);
    all.commit();
    ms += t.elapsed();
    cpu += std::clock() - cpuStart;
    payAll(*dm.connection());
  }
  std::printf("%d bills computed and posted: %lld ms, %.0f ms of processor time (target < 2 s)\n", made,
              static_cast<long long>(ms), cpu * 1000.0 / CLOCKS_PER_SEC);
  return 0;
}
