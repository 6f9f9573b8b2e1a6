/*
 * Gives each test its own house database and a clock pinned to 2026-05-20 10:30:15, so that
 * stamped dates and title suffixes can be compared exactly. Rows go in through addListed, and
 * wwwDate and logged read back what a publishing run stamped and recorded.
 */
#pragma once
// Titled houses in a fresh data file, for the publishing tests.
#include "online_fixture.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace onlinetest {

class PublishingFixture : public OnlineFixture {
 protected:
  void SetUp() override {
    OnlineFixture::SetUp();
    db = testdata::freshDb();
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 30, 15)));
  }
  void TearDown() override { Clock::reset(); }

  // A vacant house with a complete listing.
  qlonglong addListed(const QString& room, const QString& title, testdata::Values more = {}) {
    testdata::House h;
    h.room = room;
    const qlonglong id = testdata::addHouse(*db, h, more);
    testdata::updateRow(*db, "baseinfo", id,
                        {{"title", title}, {"list", u("普通住宅")}, {"qy", u("福田区")}, {"lc", "3"},
                         {"fwlx", u("一房一厅")}, {"body", u("近地铁，拎包入住")}, {"expand5", "1500"},
                         {"expand1", "45"}, {"zjfw", "1000-2000"}, {"lxr", u("张经理")}});
    return id;
  }
  QString wwwDate(qlonglong id) {
    return testdata::text(*db, QStringLiteral("select www_date from baseinfo where id=%1").arg(id));
  }
  int logged() { return testdata::text(*db, QStringLiteral("select count(*) from fbls")).toInt(); }

  // Owned here until a test hands it on; wwwDate and logged dereference it, so they need it
  // non-null.
  std::unique_ptr<db::Connection> db;
};

}  // namespace onlinetest
