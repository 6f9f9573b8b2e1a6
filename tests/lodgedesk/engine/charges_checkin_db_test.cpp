/*
 * Runs the check-in charge calculation and the loading of a house's rent increases against a real
 * database. The fixture stores one house and prepares an unsaved client_into row;
 * ComputeCheckinCharges reads the contract from that row and the fees and steps from the house,
 * then writes the amounts back into the same row. Saving is left to the caller, so the tests read
 * the row's fields and look at the table separately.
 */
#include <gtest/gtest.h>

#include "common/engine/charges_checkin.h"
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "rent_data_fixture.h"
#include "support/test_support.h"

using namespace rent;
using namespace rentdata;

namespace {

class CheckinRow : public ::testing::Test {
 protected:
  void SetUp() override {
    c = freshDb();
    // Monthly fees of 30, 15 and 18.75, and one step that raises the rent from 1000 to 1200 on
    // 2024-02-01.
    insertHouse(*c, 7, "1#101", "1000",
                {{"expand13", 30.0}, {"expand14", 15.0}, {"field1", 18.75}, {"is_dz1", true},
                 {"dzrq1", QDate(2024, 2, 1)}, {"dzzj1", 1200.0}});
    row.setConnection(c.get());
    // The condition matches no record, so the query only supplies the columns for the row that
    // insert() starts.
    row.open(QStringLiteral("select * from client_into where 1=0"));
    row.insert();
    row.setValue(QStringLiteral("fw_id"), 7);
    row.setValue(QStringLiteral("jzlx"), u("月交租"));
    row.setValue(QStringLiteral("startdate"), QDate(2024, 1, 15));
    row.setValue(QStringLiteral("enddate"), QDate(2025, 1, 14));
    // The tenancy starts on the 15th and settles on the 14th, so the first period is made of whole
    // months.
    row.setValue(QStringLiteral("jfdate"), 14);
    row.setValue(QStringLiteral("zjyxq_zx"), QDate(2024, 2, 14));
    row.setValue(QStringLiteral("sbyj"), 2000.0);
    // A value the calculation would not produce here, so a test can tell whether the day count was
    // overwritten.
    row.setValue(QStringLiteral("rzfzts"), 3);
  }
  // Declared before the query so that it is destroyed after it.
  std::unique_ptr<db::Connection> c;
  db::Query row{nullptr};
};

}  // namespace

TEST_F(CheckinRow, WritesTheChargesAndTheSplitIntoTheRowWithoutPosting) {
  // Only the second switch is on: rent increases apply, fees are charged at check-in and nothing
  // is rounded to whole yuan.
  const ChargeSettings settings{false, true, false};
  // Two months from 2024-01-15: the month from 01-15 at 1000, the one from 02-15 after the step.
  row.setValue(QStringLiteral("jzlx"), u("双月交租"));
  row.setValue(QStringLiteral("zjyxq_zx"), QDate(2024, 3, 14));
  ComputeCheckinCharges(*c, u("双月交租"), row, Money::fromYuan(1000), settings);
  EXPECT_EQ(row.state(), db::Query::State::Insert);
  // The step falls inside the first month, which keeps the rent of its first day: 1000 + 1200.
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("yjfy")), 2200);
  EXPECT_EQ(row.asInt(QStringLiteral("rzfzts")), 31);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("rzds")), 60);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("rzqt")), 30);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("field1")), 37.5);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("field2")), 0);
  // Deposit 2000, rent 2200 and two months of fees: 60 + 30 + 37.5.
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("ysje")), 4327.5);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("hj")), 4327.5);
  // The split is one month and no days at the old rent, then the same at the new one. The date
  // stored with it is that of the step, 02-01, not 02-15 when the new rent is first charged.
  EXPECT_EQ(row.asInt(QStringLiteral("dz_month1")), 1);
  EXPECT_EQ(row.asInt(QStringLiteral("dz_day1")), 0);
  EXPECT_EQ(row.asInt(QStringLiteral("dz_month2")), 1);
  EXPECT_EQ(row.asInt(QStringLiteral("dz_day2")), 0);
  EXPECT_EQ(row.asDate(QStringLiteral("dz_sjd")), QDate(2024, 2, 1));
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("dz_oldzj")), 1000);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("dz_newzj")), 1200);
  // The computed row exists only in the query; the table stays empty until post().
  EXPECT_EQ(column(*c, QStringLiteral("select id from client_into"), "id"), QStringList());

  row.post();  // the row as computed can be saved
  EXPECT_EQ(column(*c, QStringLiteral("select yjfy from client_into"), "yjfy"), QStringList{u("2200")});
}

TEST_F(CheckinRow, RefusedInputChangesNothingInTheRow) {
  row.setValue(QStringLiteral("fw_id"), 99);  // no such house
  EXPECT_THROW(ComputeCheckinCharges(*c, u("月交租"), row, Money::fromYuan(1000), {}), InputError);
  EXPECT_TRUE(row.isNull(QStringLiteral("yjfy")));

  row.setValue(QStringLiteral("fw_id"), 7);
  row.setValue(QStringLiteral("jzlx"), DailyPaymentType());
  // The end now lies before the start, which a rent charged by the day cannot accept.
  row.setValue(QStringLiteral("enddate"), QDate(2024, 1, 1));
  EXPECT_THROW(ComputeCheckinCharges(*c, DailyPaymentType(), row, Money::fromYuan(80), {}), InputError);
  EXPECT_TRUE(row.isNull(QStringLiteral("yjfy")));
  EXPECT_EQ(row.asInt(QStringLiteral("rzfzts")), 3);
}

TEST_F(CheckinRow, OneDayOfDailyRentLeavesAnEmptyDayCountEmpty) {
  row.setValue(QStringLiteral("rzfzts"), QVariant());
  // End and start on the same day still cost one day's rent, but the day count is left as it was,
  // here null.
  row.setValue(QStringLiteral("enddate"), QDate(2024, 1, 15));
  ComputeCheckinCharges(*c, DailyPaymentType(), row, Money::fromYuan(80), {});
  EXPECT_TRUE(row.isNull(QStringLiteral("rzfzts")));
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("yjfy")), 80);
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("rzds")), 30);  // one month of each fee
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("ysje")), 2000 + 80 + 30 + 15 + 18.75);
}

TEST_F(CheckinRow, HouseFeesAreNotReadForATextOutsideTheTable) {
  row.setValue(QStringLiteral("fw_id"), 99);  // no such house: only reading it would fail
  const CheckinCharges r = ComputeCheckinCharges(*c, u("周交租"), row, Money::fromYuan(10), {});
  EXPECT_TRUE(r.tv.isZero());
  EXPECT_EQ(row.asInt(QStringLiteral("rzfzts")), 31);  // the charged days of the first period
  // From 2024-01-15 to 2025-01-14 are 365 days; an unknown payment type falls back to counting
  // them.
  EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("yjfy")), 3650);  // 365 days at 10
  EXPECT_FALSE(NeedsHouseFees(u("周交租"), {}));
  EXPECT_TRUE(NeedsHouseFees(DailyPaymentType(), {}));
  // With fees charged monthly, the first switch, even a known payment type needs none from the
  // house.
  EXPECT_FALSE(NeedsHouseFees(u("月交租"), {true, false, false}));
}

TEST(IncreaseSchedule, LoadsTheHouseScheduleAndRefusesWhatIsNoHouse) {
  auto c = freshDb();
  insertHouse(*c, 3, "2#201", "1500.5",
              {{"is_dz2", true}, {"dzrq2", QDate(2025, 3, 1)}, {"dzzj2", 1600.0}});
  const IncreaseSchedule s = LoadIncreaseSchedule(*c, u("3"));
  EXPECT_EQ(s.baseRent, Money::fromYuan(1500.5));
  EXPECT_FALSE(s.steps[0].inForce);
  EXPECT_TRUE(s.steps[1].inForce);
  EXPECT_EQ(s.steps[1].date, QDate(2025, 3, 1));
  EXPECT_EQ(s.steps[1].rent, Money::fromYuan(1600));
  // A step that the house does not use keeps an invalid date.
  EXPECT_FALSE(s.steps[0].date.isValid());

  insertHouse(*c, 4, "2#202", "");
  EXPECT_THROW(LoadIncreaseSchedule(*c, u("4")), InputError);  // base rent is no number
  EXPECT_THROW(LoadIncreaseSchedule(*c, u("5")), InputError);  // no such house
  // The text starts with the id of an existing house, so the whole of it has to be checked as a
  // number.
  EXPECT_THROW(LoadIncreaseSchedule(*c, u("3 or 1=1")), InputError);
}
