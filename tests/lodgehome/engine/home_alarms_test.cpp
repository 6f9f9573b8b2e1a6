// The rent-due table and the administrator's alarm counts.
#include <gtest/gtest.h>

#include "lodgehome/engine/home_alarms.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

struct HomeAlarmsTest : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  void SetUp() override { Clock::setFixed(QDate(2025, 4, 28)); }
  void TearDown() override { Clock::reset(); }
  // A let house paid up to this month with its tenancy's settlement day.
  qlonglong letHouse(const char* room, const QString& settleDay, QDate paidTo = QDate(2025, 4, 15)) {
    testdata::House h;
    h.room = QLatin1String(room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = paidTo;
    const qlonglong id = testdata::addHouse(*db, h);
    db->execute(QStringLiteral("update client_into set jfdate=") + settleDay + QStringLiteral(" where fw_id=") +
                QString::number(id));
    return id;
  }
};

TEST_F(HomeAlarmsTest, RentDueTableClampsTheSettlementDayAndCountsFiveDaysAhead) {
  const qlonglong day31 = letHouse("101", "31");  // April has 30 days: due on the 30th, in 2 days
  const qlonglong monthEnd = letHouse("102", "0");
  const qlonglong past = letHouse("103", "10");   // due 18 days ago
  const qlonglong billed = letHouse("104", "30");
  letHouse("105", "30", QDate(2025, 5, 15));      // paid into next month
  testdata::Bill bill;
  bill.houseId = billed;
  bill.month = "202504";
  testdata::addBill(*db, bill);
  EXPECT_EQ(FillRentDueTable(*db), 2);
  EXPECT_EQ(testdata::column(*db, "select cstr(fw_id)+':'+cstr(jfdate)+':'+cstr(ts) as r from wcb order by fw_id", "r"),
            (QStringList{QString::number(day31) + ":30:2", QString::number(monthEnd) + ":30:2",
                         QString::number(past) + ":10:-18"}));
}

TEST_F(HomeAlarmsTest, CountsOfTheHomePage) {
  letHouse("101", "30", QDate(2025, 4, 20));  // paid up to a day before today: in arrears
  testdata::addHouse(*db, {});               // vacant
  const HomeAlarms a = HomeAlarmCounts(*db);
  EXPECT_EQ(a.overdue, u("欠费报警：1"));
  EXPECT_EQ(a.vacant, u("空房数：1"));
  EXPECT_EQ(a.readingsDue, u("五天内抄表提醒：1"));
  EXPECT_TRUE(a.contractsEnding.startsWith(u("合同到期报警：")));
  EXPECT_EQ(a.rentIncreases, u("一月内租金递增：0"));
}

}  // namespace
