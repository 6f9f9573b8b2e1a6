// lodgehome's online service: 500 titled vacant houses (among 5,000) published to our local
// service by the main window's timer job and by the promotion window's command, and the timer
// tick while the service cannot be reached. Targets: publishing under 5 s; no tick over 50 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "lodgehome/online/online_service.h"
#include "lodgehome/online/service_worker.h"
#include "lodgehome/online/vacant_publisher.h"
#include "lodgehome/online/web_promotion.h"
#include "platform/db/db.h"
#include "platform/remote/online_server.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kVacant = 500;

std::unique_ptr<db::Connection> makeData(const QTemporaryDir& dir, const char* name) {
  QString error;
  auto c = db::Connection::openOrCreate(dir.filePath(QLatin1String(name)), &error);
  if (!c) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(1);
  }
  db::Transaction t(*c);
  for (int i = 1; i <= kHouses; ++i) {
    const bool vacant = i <= kVacant;
    c->executeNative(QStringLiteral("insert into baseinfo(id,flag,bm_id,code,expand7,expand10,xztg,title,list,qy,lc,"
                                    "fwlx,body,expand5,expand1,zjfw,lxr,dh) values(?1,4,?1,?2,'A',?3,?4,?5,'普通住宅',"
                                    "'福田区','3','一房一厅','近地铁，拎包入住，家电齐全','1500','45','1000-2000',"
                                    "'张经理','0755-1234567')"),
                     {1000 + i, QStringLiteral("A#%1").arg(i), !vacant, vacant,
                      QStringLiteral("景田%1号房 O'Neil \"阳光\"出租").arg(i)});
  }
  t.commit();
  return c;
}

OnlineState stateFor(const remote::OnlineServer& server, quint16 port) {
  OnlineState s;
  s.endpoint.address = server.address();
  s.endpoint.portText = QString::number(port);
  s.endpoint.serverName = remote::OnlineServer::serverName();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  remote::OnlineServer server;
  QString why;
  if (!server.start(&why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  bool ok = true;

  // The timer job: ticks as fast as they come until it switches itself off.
  {
    auto db = makeData(dir, "timer.mdb");
    OnlineState state = stateFor(server, server.port());
    ServiceWorker worker;
    VacantHousePublisher publisher(*db, state, worker);
    QElapsedTimer total;
    total.start();
    qint64 longest = 0;
    int ticks = 0;
    for (bool on = true; on; ++ticks) {
      QElapsedTimer t;
      t.start();
      on = publisher.PublishVacantHouses();
      longest = std::max(longest, t.elapsed());
      if (on) QThread::msleep(5);
    }
    const qint64 ms = total.elapsed();
    const qlonglong logged = db->scalar(QStringLiteral("select count(*) from fbls")).toLongLong();
    std::printf("timer job: %d vacant houses of %d published in %lld ms (%d ticks, longest tick %lld ms), %lld logged\n",
                kVacant, kHouses, ms, ticks, longest, logged);
    ok = ok && ms < 5000 && longest < 50 && logged == kVacant;
  }

  // The promotion window's command: 500 ticked houses, one call after the other.
  {
    auto db = makeData(dir, "window.mdb");
    OnlineState state = stateFor(server, server.port());
    OnlineService service(state);
    QElapsedTimer t;
    t.start();
    const PublishOutcome out = PublishTickedHouses(*db, service);
    const qint64 ms = t.elapsed();
    std::printf("promotion window: %d ticked houses published in %lld ms, %d accepted\n", kVacant, ms, out.accepted);
    ok = ok && ms < 5000 && out.accepted == kVacant;
  }

  // The timer with the service gone (refused port) and with an address that never answers.
  const QList<std::pair<const char*, ServiceEndpoint>> unreachable = [&] {
    ServiceEndpoint refused = stateFor(server, 1).endpoint;
    ServiceEndpoint silent = refused;
    silent.address = QStringLiteral("10.255.255.1");
    silent.portText = QStringLiteral("9996");
    return QList<std::pair<const char*, ServiceEndpoint>>{{"refused", refused}, {"no answer", silent}};
  }();
  for (const auto& [name, endpoint] : unreachable) {
    auto db = makeData(dir, name[0] == 'r' ? "refused.mdb" : "silent.mdb");
    OnlineState state;
    state.endpoint = endpoint;
    ServiceWorker worker;
    VacantHousePublisher publisher(*db, state, worker);
    qint64 longest = 0;
    const int ticks = 100;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < ticks; ++i) {
      QElapsedTimer t;
      t.start();
      publisher.PublishVacantHouses();
      longest = std::max(longest, t.elapsed());
      QThread::msleep(40);  // the main window's one-second ticks, compressed
    }
    std::printf("timer, service unreachable (%s): %d ticks over %lld ms, longest tick %lld ms\n", name, ticks,
                total.elapsed(), longest);
    ok = ok && longest < 50;
  }
  std::printf(ok ? "all targets met\n" : "TARGET MISSED\n");
  return ok ? 0 : 1;
}
