// The reading reminders of the administrator's home page: which let houses are due, their last
// readings, and a failing step that leaves the previous tables.
#include <gtest/gtest.h>

#include "lodgehome/engine/home_reminders.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// The clock stands at 28 April 2025, so April is the month being checked and the expected days
// left count from the 28th.
struct HomeRemindersTest : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  void SetUp() override { Clock::setFixed(QDate(2025, 4, 28)); }
  void TearDown() override { Clock::reset(); }
  // Adds a let house and gives its stay the readings 7/8/9/10, which the reminder shows while the
  // house has no bill. settleDay is pasted into the SQL unquoted, so it must be a numeric literal.
  qlonglong letHouse(const char* room, const QString& settleDay, QDate paidTo) {
    testdata::House h;
    h.room = QLatin1String(room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = paidTo;
    const qlonglong id = testdata::addHouse(*db, h);
    db->execute(QStringLiteral("update client_into set rs=7,ls=8,df=9,mq=10,jfdate=") + settleDay +
                QStringLiteral(" where fw_id=") + QString::number(id));
    return id;
  }
};

TEST_F(HomeRemindersTest, DueHousesWithTheirLastReadingsAndTheOtherLetHouses) {
  const qlonglong billedBefore = letHouse("101", "31", QDate(2025, 4, 15));
  const qlonglong fresh = letHouse("102", "0", QDate(2025, 4, 15));
  letHouse("103", "20", QDate(2025, 5, 15));   // paid into May: not due, still without a bill
  // Its April bill, added below, keeps this house out of both wcb and wcb1, although its rent is
  // paid only to 15 April.
  const qlonglong billedNow = letHouse("104", "10", QDate(2025, 4, 15));
  testdata::addHouse(*db, {});                   // vacant: in no list
  testdata::Bill march;
  march.houseId = billedBefore;
  march.month = "202503";
  testdata::addBill(*db, march, {{"istrue", true}, {"rs", 21}, {"ls", 22}, {"df", 23.5}, {"mq", 24}, {"rsyl", 1}, {"lsyl", 2},
                                 {"ydl", 3.25}, {"mqyl", 4}});
  testdata::Bill april;
  april.houseId = billedNow;
  april.month = "202504";
  testdata::addBill(*db, april);
  int steps = 0;
  RebuildReadingReminders(*db, true, [&](int done, int total) {
    ++steps;
    EXPECT_EQ(total, 2);
    EXPECT_EQ(done, steps);
  });
  EXPECT_EQ(steps, 2);
  // Each row reads house:settlement day:days left:readings:usage. Settlement days 31 and 0 both
  // become 30, April's last day, and 30 - 28 leaves 2. The first house takes readings and usage
  // from its March bill; the second has no bill, so its stay's readings appear with zero usage.
  EXPECT_EQ(testdata::column(*db,
                             "select cstr(fw_id)+':'+cstr(jfdate)+':'+cstr(ts)+':'+cstr(rs)+'/'+cstr(ls)+'/'+cstr(df)+'/'+"
                             "cstr(mq)+':'+cstr(rsyl)+'/'+cstr(lsyl)+'/'+cstr(ydl)+'/'+cstr(mqyl) as r from wcb order by fw_id",
                             "r"),
            (QStringList{QString::number(billedBefore) + ":30:2:21/22/23.5/24:1/2/3.25/4",
                         QString::number(fresh) + ":30:2:7/8/9/10:0/0/0/0"}));
  EXPECT_EQ(testdata::column(*db, "select fw_code from wcb1", "fw_code"), QStringList{u("A#103")});

  // A second rebuild replaces the rows.
  RebuildReadingReminders(*db, true);
  EXPECT_EQ(testdata::text(*db, "select count(*) from wcb"), "2");
}

TEST_F(HomeRemindersTest, AFailingStepRollsTheRebuildBackAndIsNamed) {
  letHouse("101", "31", QDate(2025, 4, 15));
  letHouse("102", "20", QDate(2025, 5, 15));
  // Stands for the result of an earlier rebuild. Finding this row alone at the end shows that
  // clearing and refilling wcb were undone together.
  db->execute(QStringLiteral("insert into wcb(fw_id,ts) values(999,1)"));
  // The trigger fires only when a row goes into wcb1. House 102, paid into May, supplies that row;
  // without it the rebuild would not fail.
  db->executeNative(QStringLiteral("create temp trigger refuse before insert on wcb1 begin "
                                   "select raise(abort,'wcb1 locked'); end"));
  try {
    RebuildReadingReminders(*db, true);
    FAIL() << "the rebuild reported success";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().startsWith(u("查找其他未出帐单的房屋失败："))) << e.message().toStdString();
  }
  EXPECT_EQ(testdata::column(*db, "select fw_id from wcb", "fw_id"), QStringList{"999"});
}

}  // namespace
