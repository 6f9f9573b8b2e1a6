// lodgehome's check-in and check-out saves on 5,000 houses (half of them let), each followed by
// the tenant upload to our local online service, once while the service answers and once while it
// stalls. Targets: a save under 100 ms while the service answers, and the same while it stalls
// (the upload runs in the background and never holds the save).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cs_library/csFileBase.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/online/online_session.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/remote/online_server.h"

namespace {

constexpr int kHouses = 5000;
// Each round uses up 60 house numbers, so two rounds need 120 of the 5,000.
constexpr int kSaves = 30;  // check-ins and check-outs per round

// Ends the process, so callers go on without a return of their own. The exit code 1 is also that
// of a missed target.
void fail(const QString& why) {
  std::fprintf(stderr, "%s\n", qPrintable(why));
  std::exit(1);
}

// Houses and clients are both rows of baseinfo, so the bases must lie further apart than kHouses.
// House 7 is 100007 and client 7 is 200007.
constexpr int kHouse = 100000, kClient = 200000, kStay = 300000;  // ids: base + n

// Houses n = 1..5000 ("A#n"); the even ones let to client n with its current tenancy n.
void makeData(const QString& file) {
  QString error;
  auto c = db::Connection::openOrCreate(file, &error);
  // The order of the two tests matters: without a connection the right-hand side, which uses it,
  // is not evaluated.
  if (!c || !db::writeStarterData(c->handle(), &error)) fail(error);
  db::Transaction t(*c);
  for (int i = 1; i <= kHouses; ++i) {
    const bool let = i % 2 == 0;
    c->executeNative(QStringLiteral("insert into baseinfo(id,flag,bm_id,code,expand7,expand30,expand5,expand10,yskye,"
                                    "expand18,z1,z2,z3,z4,zjyxq) values(?1,4,?1,?2,'A','天河管理处',1000,?3,0,"
                                    "'房屋出租',3,2,1,4,?4)"),
                     {kHouse + i, QStringLiteral("A#%1").arg(i), let,
                      let ? QVariant(QStringLiteral("2024-06-01")) : QVariant()});
    // Vacant houses get a client of their number too, with expand8 at 0, so that the check-ins
    // below can name an existing client. The phone number is 139 plus n padded to eight digits:
    // 13900000007 for n = 7.
    c->executeNative(QStringLiteral("insert into baseinfo(id,flag,name,expand4,expand2,istrue,expand8) "
                                    "values(?1,2,?2,?3,?4,1,?5)"),
                     {kClient + i, QStringLiteral("租户%1").arg(i), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                      QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0')),
                      let ? QVariant(kHouse + i) : QVariant(0)});
    if (let)
      c->executeNative(QStringLiteral("insert into client_into(id,fw_id,fw_code,kh_id,zkhname,lxdh,sfzh,istrue,"
                                      "startdate,jzlx,jfdate,fwzj,sbyj,rs,ls,df,mq,jznum,cw_id,cw_id1) "
                                      "values(?1,?2,?3,?4,?5,?6,?7,1,'2024-01-01','月交租',1,1000,1000,0,0,0,0,1,0,0)"),
                       {kStay + i, kHouse + i, QStringLiteral("A#%1").arg(i), kClient + i, QStringLiteral("租户%1").arg(i),
                        QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                        QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0'))});
  }
  t.commit();
}

struct Figures {
  double mean = 0;
  double max = 0;
};

// Mean and maximum of one round's times. The list must not be empty, as the sum is divided by its
// size; each round delivers kSaves values.
Figures of(const std::vector<double>& ms) {
  Figures f;
  for (double m : ms) {
    f.mean += m;
    f.max = std::max(f.max, m);
  }
  f.mean /= double(ms.size());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("fw.mdb"));
  QElapsedTimer build;
  build.start();
  // The connection used for filling the file is local to makeData and gone when it returns; each
  // round then opens the file anew.
  makeData(file);
  std::printf("data: %d houses, %d let, built in %lld ms\n", kHouses, kHouses / 2, build.elapsed());

  remote::OnlineServer server;
  remote::OnlineServer::Account account;
  account.account = QStringLiteral("landlord1");
  account.password = QStringLiteral("pw1");
  server.addAccount(account);
  QString why;
  // The server has to be running before its address and port are written to login.ini, and the
  // file must exist before a session is made for this directory.
  if (!server.start(&why)) fail(why);
  TclassFileBase ini;
  const QString login = dir.filePath(QStringLiteral("login.ini"));
  for (const auto& [key, value] : {std::pair{"server1", server.address()}, std::pair{"dk", QString::number(server.port())},
                                   std::pair{"zjc", remote::OnlineServer::serverName()},
                                   std::pair{"ztname", QStringLiteral("zt-001")}})
    ini.WriteIniString(login, QStringLiteral("login1"), QLatin1String(key), value);

  bool ok = true;
  int round = 0;
  // Both rounds work on the same file, so the second one finds the houses the first has already
  // checked in and out.
  for (const bool stalling : {false, true}) {
    QString error;
    auto c = db::Connection::openOrCreate(file, &error);
    if (!c) fail(error);
    THomeDM dm;
    dm.AttachConnection(std::move(c));
    if (!dm.OpenStartupDatasets()) fail(QStringLiteral("startup datasets"));
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    dm.state.OperatorName = QStringLiteral("王五");
    OnlineSession session(dir.path());
    session.state().LocationPageUrl.clear();
    AttachOnlineSession(dm, &session);
    server.setStall(stalling);
    // The server outlives the rounds and its list keeps growing, so this round's uploads are
    // counted as a difference.
    const int uploadsBefore = server.uploads().size();

    std::vector<double> ins, outs;  // ms
    const auto inPolicy = checkin::CheckinPolicy::forProduct(ProductKind::Home);
    const auto outPolicy = checkout::CheckoutPolicy::forProduct(ProductKind::Home);
    // Round 0 uses houses 1 to 60 and round 1 houses 61 to 120: the first pass of round 1 checks
    // in house 61 and checks out house 62. Without the round in the formula, the second round
    // would check in houses that are already let.
    for (int n = 0; n < kSaves; ++n) {
      // A vacant house checked in (odd ids), a let one checked out (even ids), fresh in each round.
      const int vacant = 1 + 2 * (n + round * kSaves), let = 2 + 2 * (n + round * kSaves);
      db::Query row;
      // An empty result means success. The row is made and filled before the timer starts, so that
      // only the save itself is measured.
      if (!checkin::NewCheckinRow(dm, row, QString::number(kHouse + vacant), inPolicy).isEmpty())
        fail(QStringLiteral("row"));
      row.setValue("kh_id", kClient + vacant);
      row.setValue("zkhname", QStringLiteral("租户%1").arg(vacant));
      row.setValue("lxdh", QStringLiteral("139%1").arg(vacant, 8, 10, QLatin1Char('0')));
      row.setValue("sfzh", QStringLiteral("1101011990%1").arg(vacant, 8, 10, QLatin1Char('0')));
      QElapsedTimer t;
      t.start();
      const checkin::SaveResult in = checkin::SaveCheckin(dm, row, inPolicy);
      // Nanoseconds are converted to milliseconds with their fraction, as elapsed() would give
      // whole milliseconds only.
      ins.push_back(double(t.nsecsElapsed()) / 1e6);
      if (!in.saved) fail(QStringLiteral("check-in: ") + in.message);

      // The check-out is not handed a house as an argument; it works from the current house in
      // dm.state, which therefore has to be set before StartCheckout.
      dm.state.CurHouseId = QString::number(kHouse + let);
      dm.state.CurHouseCode = QStringLiteral("A#%1").arg(let);
      checkout::ResetReadings(dm.state);
      db::Query out;
      QString message;
      if (!checkout::StartCheckout(dm, out, &message, outPolicy)) fail(QStringLiteral("check-out: ") + message);
      // Restarted after the preparation, so the figure covers FinishCheckout alone.
      t.restart();
      const checkout::Result r = checkout::FinishCheckout(dm, out, outPolicy);
      outs.push_back(double(t.nsecsElapsed()) / 1e6);
      if (r.status != checkout::Result::Status::Posted) fail(QStringLiteral("check-out: ") + r.message);
    }
    QElapsedTimer drain;
    drain.start();
    // Waits at most a minute. The stall is still on here in the second round, so this time shows
    // the waiting that the saves were spared.
    session.worker().waitIdle(60000);
    const Figures fi = of(ins), fo = of(outs);
    // The slowest save decides, not the mean: a single one of 100 ms fails the round.
    const bool pass = fi.max < 100 && fo.max < 100;
    ok = ok && pass;
    std::printf("%s: check-in save mean %.2f ms, max %.2f ms; check-out save mean %.2f ms, max %.2f ms "
                "(target < 100 ms) %s\n",
                stalling ? "service stalling " : "service answering", fi.mean, fi.max, fo.mean, fo.max,
                pass ? "PASS" : "FAIL");
    // The uploads expected are 60, one per save. Their number is only reported and does not affect
    // the result.
    std::printf("    uploads received %lld of %d; background queue drained in %lld ms after the last save\n",
                static_cast<long long>(server.uploads().size() - uploadsBefore), 2 * kSaves, drain.elapsed());
    // Lifted before the session and the data module go out of scope at the end of the round.
    server.setStall(false);
    ++round;
  }
  Clock::reset();
  return ok ? 0 : 1;
}
