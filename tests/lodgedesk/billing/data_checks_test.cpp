/*
 * Checks the data repair and listing functions directly on an in-memory style test database,
 * without a window. Each test builds houses, tenancies and bills that are right or wrong in one
 * known way, calls a function and compares the returned ids or counts with the stored rows.
 * Several calls are repeated on purpose, since a repair must find nothing more to do and a listing
 * must give the same answer again.
 */
#include "lodgedesk/billing/data_checks.h"

#include <gtest/gtest.h>

#include "lodgedesk/engine/app_state.h"
#include "platform/core/clock.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// Gives each test its own fresh database and a fixed date. The clock is global, so the destructor
// resets it to keep the date from reaching other tests.
class DataChecks : public ::testing::Test {
 protected:
  DataChecks() { Clock::setFixed(QDate(2024, 3, 15)); }
  ~DataChecks() override { Clock::reset(); }
  QString q(const QString& sql) { return testdata::text(*db, sql); }
  std::unique_ptr<db::Connection> db = testdata::freshDb();
};

TEST_F(DataChecks, OccupiedFlagsAndSettlementDaysFollowTheCheckIns) {
  // Paid to: day 10 (settle day 5 -> 10), day 30 (-> 0), 28 February with month end (0 -> 28).
  const struct {
    const char* room;
    QDate paidTo;
    int settleDay;
    int expected;
  } cases[] = {{"101", QDate(2024, 4, 10), 5, 10}, {"102", QDate(2024, 4, 30), 5, 0},
               {"103", QDate(2024, 2, 28), 0, 28}, {"104", QDate(2024, 4, 7), 7, 7}};
  for (const auto& k : cases) {
    testdata::House h;
    h.room = u(k.room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = k.paidTo;
    testdata::addHouse(*db, h);
    // The settlement day is overwritten after addHouse, which has already written a tenancy for a
    // let house, so that it can disagree with the paid-to date.
    db->execute(QStringLiteral("update client_into set jfdate=%1 where fw_code='%2'").arg(k.settleDay).arg(testdata::houseCode(h)));
  }
  // A house whose check-in ended but still flagged let, and a vacant-flagged one with a check-in.
  testdata::House ended;
  ended.room = u("201");
  ended.state = testdata::HouseState::Let;
  testdata::addHouse(*db, ended);
  // Only the tenancy is ended; the house keeps its let flag, and that contradiction is what the
  // repair has to settle. A#202 below is the opposite case.
  db->execute(QStringLiteral("update client_into set istrue=false where fw_code='A#201'"));
  testdata::House lost;
  lost.room = u("202");
  lost.state = testdata::HouseState::Let;
  testdata::addHouse(*db, lost);
  db->execute(QStringLiteral("update baseinfo set expand10=false where code='A#202'"));

  // The tenancies decide and the house flag follows: A#201 without a current one becomes vacant,
  // A#202 with one becomes let.
  const auto counts = datachecks::RepairHousesAndSettlementDays(*db);
  EXPECT_EQ(counts.madeVacant, 1);
  EXPECT_EQ(counts.madeLet, 1);
  for (const auto& k : cases)
    EXPECT_EQ(q(QStringLiteral("select jfdate from client_into where istrue=true and fw_code='A#%1'").arg(u(k.room))),
              QString::number(k.expected)) << k.room;
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and expand10=true and code='A#201'")), u("0"));
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and expand10=true and code='A#202'")), u("1"));
  // A#101..103 and A#202 (paid to the 4th, settling on the 1st) were repaired; A#104 was right.
  EXPECT_EQ(q(u("select jfdate from client_into where istrue=true and fw_code='A#202'")), u("4"));
  EXPECT_EQ(counts.settleDays, 4);
  // A second run changes nothing.
  const auto again = datachecks::RepairHousesAndSettlementDays(*db);
  EXPECT_EQ(again.madeVacant + again.madeLet + again.settleDays, 0);
}

TEST_F(DataChecks, UnknownPaymentTypesAreMarked) {
  const char* types[] = {"按天交租", "", "每周交租", "月交租"};
  QList<qlonglong> tenancies;
  int room = 101;
  for (const char* type : types) {
    testdata::House h;
    h.room = QString::number(room++);
    const qlonglong house = testdata::addHouse(*db, h);
    testdata::Tenancy t;
    t.houseId = house;
    t.houseCode = testdata::houseCode(h);
    t.paymentType = u(type);
    tenancies.append(testdata::addTenancy(*db, t));
  }
  // The blank type and 每周交租, at indexes 1 and 2, are the unknown ones; 按天交租 and 月交租 are accepted.
  // The list is compared in order, and the tenancies were added in that order.
  const QList<qlonglong> expected{tenancies[1], tenancies[2]};
  EXPECT_EQ(datachecks::MarkUnknownPaymentTypes(*db), expected);
  // Rows already marked are listed again, so the mark does not hide a fault that still exists.
  EXPECT_EQ(datachecks::MarkUnknownPaymentTypes(*db), expected);
  EXPECT_EQ(q(u("select count(*) from client_into where is_sc=true")), u("2"));
  db->execute(u("update client_into set jzlx='季度交租' where is_sc=true"));
  // Marks are worked out anew on each run: once both types are corrected, the old is_sc flags must
  // be cleared and not just left out of the list.
  EXPECT_TRUE(datachecks::MarkUnknownPaymentTypes(*db).isEmpty());
  EXPECT_EQ(q(u("select count(*) from client_into where is_sc=true")), u("0"));
}

// A house is listed when its paid-to date is 2000-01-01 or when it differs from the date on its
// tenant's paid bill. House 104 has 4 April against 10 May and is listed; 105 has the same dates,
// but the bill belongs to another tenant and does not count.
TEST_F(DataChecks, WrongRentDatesAndHousesWithoutBuilding) {
  // room, house paid to, paid bill's tenant and paid-to date (null: no bill), listed
  const struct {
    const char* room;
    QDate housePaidTo;
    const char* billTenant;
    QDate billPaidTo;
    bool listed;
  } cases[] = {{"101", QDate(2000, 1, 1), "", QDate(), true},
               {"102", QDate(2024, 4, 4), "", QDate(), false},
               {"103", QDate(2024, 4, 4), "张三", QDate(2024, 4, 4), false},
               {"104", QDate(2024, 4, 4), "张三", QDate(2024, 5, 10), true},
               {"105", QDate(2024, 4, 4), "李四", QDate(2024, 5, 10), false}};
  QList<qlonglong> expected;
  for (const auto& k : cases) {
    testdata::House h;
    h.room = u(k.room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = k.housePaidTo;
    const qlonglong house = testdata::addHouse(*db, h);
    if (k.billPaidTo.isValid()) {
      testdata::Bill b;
      b.houseId = house;
      b.houseCode = testdata::houseCode(h);
      b.tenant = u(k.billTenant);
      b.closed = true;
      // The paid-to date and the tenant's name in lxr are passed as extra columns, next to the
      // fields of the Bill struct.
      testdata::addBill(*db, b, {{"zjyxq", k.billPaidTo}, {"lxr", u(k.billTenant)}});
    }
    if (k.listed) expected.append(house);
  }
  EXPECT_EQ(datachecks::MarkWrongRentDates(*db), expected);
  EXPECT_EQ(datachecks::MarkWrongRentDates(*db), expected);
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and is_sc=true")), u("2"));
  // The bill's date is kept in www_date for a listed house. A#101 has no bill to take it from, so
  // its field stays empty.
  EXPECT_EQ(q(u("select www_date from baseinfo where code='A#101'")), QString());
  EXPECT_TRUE(q(u("select www_date from baseinfo where code='A#104'")).startsWith(u("2024-05-10")));

  // Houses of building A (on file) are fine; a let house of building B is listed, a vacant one not.
  testdata::addBuilding(*db);
  testdata::House b1;
  b1.building = u("B");
  b1.state = testdata::HouseState::Let;
  const qlonglong lost = testdata::addHouse(*db, b1);
  testdata::House b2;
  b2.building = u("B");
  b2.room = u("102");
  testdata::addHouse(*db, b2);
  // Only the id of the let house is expected, although both houses of building B lack a building
  // record.
  EXPECT_EQ(datachecks::HousesWithoutBuilding(*db), QList<qlonglong>{lost});
}

// A bill is stale when it is unpaid, has rent and its month lies before the one the house is paid
// to, here 202412. Listing ignores locks; deleting checks the operator's right first, then the
// lock, and returns an empty string on success or the message to show.
TEST_F(DataChecks, StaleBillsAreListedAndDeletedOnlyWithRightAndLock) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rentPaidTo = QDate(2024, 12, 5);
  const qlonglong house = testdata::addHouse(*db, h);
  const QString code = testdata::houseCode(h);
  auto bill = [&](const char* month, double rent, bool closed) {
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = code;
    b.month = u(month);
    b.rent = rent;
    b.closed = closed;
    return testdata::addBill(*db, b, {{"istrue", true}});
  };
  // 202410 is before 202412, has a rent of 800 and is open, so it meets all conditions; the next
  // three bills each miss one.
  const qlonglong october = bill("202410", 800, false);
  bill("202411", 0, false);    // no rent: never listed
  bill("202409", 800, true);   // paid
  bill("202412", 800, false);  // the month paid to
  const qlonglong locked = bill("202408", 800, false);
  // cb_jsr names another person than the operator 王五 set below, which locks the bill against him.
  db->execute(QStringLiteral("update cb set cb_jsr='李四' where id=%1").arg(locked));
  EXPECT_EQ(datachecks::StaleBills(*db), (QList<qlonglong>{october, locked}));

  AppState state;
  state.OperatorName = u("王五");
  state.RightDataOperation = false;
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), u("你没数据操作权力，不能操作数据！"));
  state.RightDataOperation = true;
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, locked), u("该数据已经加锁，你没有权力操作数据!"));
  // Both refusals must leave the bills in place and the log empty.
  EXPECT_EQ(datachecks::StaleBills(*db).size(), 2);
  EXPECT_EQ(q(u("select count(*) from log1 where dz='删除抄表'")), u("0"));

  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), QString());
  EXPECT_EQ(datachecks::StaleBills(*db), QList<qlonglong>{locked});
  // A successful deletion leaves one log row with the house code and the operator, so the bill can
  // be traced after it is gone.
  EXPECT_EQ(q(u("select fw_code from log1 where gn='系统错位智能识别' and dz='删除抄表' and czr='王五'")), code);
  // Deleting again finds nothing and writes nothing.
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), u("没有数据可以删除！"));
  EXPECT_EQ(q(u("select count(*) from log1 where dz='删除抄表'")), u("1"));
}

}  // namespace
