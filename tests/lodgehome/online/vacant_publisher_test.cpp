// The main window's timer job against our service: what is stamped, logged and sent, and how
// long a tick takes when the service refuses, stalls or is gone.
#include <gtest/gtest.h>

#include <QThread>

#include "lodgehome/online/service_worker.h"
#include "lodgehome/online/vacant_publisher.h"
#include "publishing_fixture.h"

using namespace onlinetest;

namespace {

class TimerPublishing : public PublishingFixture {
 protected:
  // Ticks (letting the worker finish between them) until the job switches the timer off;
  // false when it is still on after `ticks` ticks. Every tick's time goes into longestTick.
  bool runUntilOff(VacantHousePublisher& p, int ticks = 20) {
    for (int i = 0; i < ticks; ++i) {
      bool on = true;
      longestTick = std::max(longestTick, timed([&] { on = p.PublishVacantHouses(); }));
      if (!on) return true;
      worker.waitIdle(5000);
    }
    return false;
  }
  int sentListings() { return int(server.server().requests().count(QStringLiteral("GSend_home"))); }

  ServiceWorker worker;
  qint64 longestTick = 0;
};

TEST_F(TimerPublishing, PublishesTitledVacantHousesOnceADay) {
  const qlonglong fresh = addListed("101", u("景田2楼有房出租"));
  const qlonglong yesterday = addListed("102", u("梅林村1房1厅"), {{"www_date", QDate(2026, 5, 19)}});
  const qlonglong today = addListed("103", u("今天已发"), {{"www_date", QDateTime(QDate(2026, 5, 20), QTime(8, 0))}});
  const qlonglong untitled = addListed("104", QString());
  testdata::House let;
  let.room = QStringLiteral("105");
  let.state = testdata::HouseState::Let;
  const qlonglong letHouse = testdata::addHouse(*db, let, {{"title", u("已出租的房")}});

  VacantHousePublisher publisher(*db, state, worker);
  ASSERT_TRUE(runUntilOff(publisher));
  EXPECT_EQ(wwwDate(fresh), QStringLiteral("2026-05-20 10:30:15"));
  EXPECT_EQ(wwwDate(yesterday), QStringLiteral("2026-05-20 10:30:15"));
  EXPECT_EQ(wwwDate(today), QStringLiteral("2026-05-20 08:00:00"));
  EXPECT_EQ(wwwDate(untitled), QStringLiteral("2000-01-01"));  // given a date, never sent
  EXPECT_EQ(wwwDate(letHouse), QString());
  EXPECT_EQ(logged(), 2);
  const auto listings = server.listings();
  ASSERT_EQ(listings.size(), 2);
  EXPECT_EQ(listings[0].fields[0], u("景田2楼有房出租:30:15"));
  EXPECT_EQ(listings[0].fields.mid(1, 3), (QStringList{u("普通住宅"), u("福田区"), QStringLiteral("3")}));
  EXPECT_EQ(listings[0].city, u(""));
  EXPECT_EQ(testdata::text(*db, QStringLiteral("select fbrq from fbls where title=") + db::quote(u("梅林村1房1厅"))),
            QStringLiteral("2026-05-20"));

  // Everything is out for today: the next tick switches the timer off without a call.
  const QStringList before = server.server().requests();
  EXPECT_FALSE(publisher.PublishVacantHouses());
  EXPECT_EQ(server.server().requests(), before);
}

TEST_F(TimerPublishing, RefusedListingsAreNeitherStampedNorSentAgainToday) {
  const qlonglong good = addListed("101", u("好房出租"));
  const qlonglong bad = addListed("102", u("坏标题"));
  const qlonglong quoted = addListed("103", u("O'Neil's \"loft\" 房"));
  server.refuseListingsTitled(u("坏"), u("标题含有禁用词"));

  VacantHousePublisher publisher(*db, state, worker);
  ASSERT_TRUE(runUntilOff(publisher));
  EXPECT_FALSE(wwwDate(good).startsWith(QStringLiteral("2000")));
  EXPECT_EQ(wwwDate(bad), QStringLiteral("2000-01-01"));
  EXPECT_EQ(wwwDate(quoted), QStringLiteral("2026-05-20 10:30:15"));
  EXPECT_EQ(logged(), 2);
  EXPECT_EQ(testdata::column(*db, QStringLiteral("select title from fbls order by id"), "title"),
            (QStringList{u("好房出租"), u("O'Neil's \"loft\" 房")}));
  EXPECT_EQ(sentListings(), 3);
  EXPECT_FALSE(publisher.PublishVacantHouses());
  EXPECT_EQ(sentListings(), 3);

  // The next day the refused house is offered again.
  Clock::setFixed(QDateTime(QDate(2026, 5, 21), QTime(9, 0)));
  EXPECT_TRUE(publisher.PublishVacantHouses());
  worker.waitIdle(5000);
  EXPECT_EQ(sentListings(), 6);
}

// Refused connections, a stalled service, a method that raises and a service that is gone:
// no tick waits, nothing is stamped, the timer stays on, and the worker rests before the next
// attempt; once the service is back the houses go out.
TEST_F(TimerPublishing, TicksNeverWaitOnABrokenService) {
  const qlonglong house = addListed("101", u("好房出租"));
  state.endpoint.connectTimeoutMs = 300;
  state.endpoint.callTimeoutMs = 300;
  const QList<std::pair<const char*, std::function<void(bool)>>> faults = {
      {"refuses", [&](bool on) { server.setRefuseConnections(on); }},
      {"stalls", [&](bool on) { server.setStall(on); }},
      {"raises", [&](bool on) { server.setMethodError(QStringLiteral("GSend_home"), on ? u("内部错误") : QString()); }},
  };
  for (const auto& [name, fault] : faults) {
    worker.setBackoff(150, 1000);
    fault(true);
    VacantHousePublisher publisher(*db, state, worker);
    longestTick = 0;
    EXPECT_FALSE(runUntilOff(publisher, 3)) << name;
    EXPECT_LT(longestTick, 50) << name;
    EXPECT_TRUE(worker.inBackoff()) << name;
    EXPECT_EQ(wwwDate(house), QStringLiteral("2000-01-01")) << name;
    EXPECT_EQ(logged(), 0) << name;
    // Resting: a tick asks nothing of the service.
    const QStringList asked = server.server().requests();
    EXPECT_TRUE(publisher.PublishVacantHouses()) << name;
    EXPECT_FALSE(publisher.busy()) << name;
    worker.waitIdle(5000);
    EXPECT_EQ(server.server().requests(), asked) << name;
    fault(false);
    QThread::msleep(200);
    EXPECT_TRUE(runUntilOff(publisher)) << name;
    EXPECT_EQ(wwwDate(house), QStringLiteral("2026-05-20 10:30:15")) << name;
    EXPECT_EQ(logged(), 1) << name;
    db->execute(QStringLiteral("update baseinfo set www_date=null where id=%1").arg(house));
    db->execute(QStringLiteral("delete from fbls"));
  }
}

TEST_F(TimerPublishing, GoneServiceCostsNoBlockingTick) {
  for (int i = 0; i < 20; ++i) addListed(QString::number(200 + i), u("房源%1").arg(i));
  server.stop();
  worker.setBackoff(60000, 60000);
  VacantHousePublisher publisher(*db, state, worker);
  for (int i = 0; i < 30; ++i) {
    longestTick = std::max(longestTick, timed([&] { EXPECT_TRUE(publisher.PublishVacantHouses()); }));
    QThread::msleep(10);
  }
  EXPECT_LT(longestTick, 50);
  EXPECT_TRUE(worker.inBackoff());
  EXPECT_FALSE(publisher.busy());
  EXPECT_EQ(logged(), 0);
}

}  // namespace
