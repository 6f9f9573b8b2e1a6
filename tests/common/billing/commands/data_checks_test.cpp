#include "common/billing/commands/data_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/engine/app_state.h"
#include "platform/core/clock.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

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
               {"103", QDate(2024, 2, 28), 0, 28}, {"104", QDate(2024, 4, 7), 7, 7},
               // The last day of a short February is the month's end: month end stays.
               {"105", QDate(2025, 2, 28), 0, 0}};
  for (const auto& k : cases) {
    testdata::House h;
    h.room = u(k.room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = k.paidTo;
    testdata::addHouse(*db, h);
    db->execute(QStringLiteral("update client_into set jfdate=%1 where fw_code='%2'").arg(k.settleDay).arg(testdata::houseCode(h)));
  }
  // A house whose check-in ended but still flagged let, and a vacant-flagged one with a check-in.
  testdata::House ended;
  ended.room = u("201");
  ended.state = testdata::HouseState::Let;
  testdata::addHouse(*db, ended);
  db->execute(QStringLiteral("update client_into set istrue=false where fw_code='A#201'"));
  testdata::House lost;
  lost.room = u("202");
  lost.state = testdata::HouseState::Let;
  testdata::addHouse(*db, lost);
  db->execute(QStringLiteral("update baseinfo set expand10=false where code='A#202'"));

  const auto counts = datachecks::RepairHousesAndSettlementDays(*db);
  EXPECT_EQ(counts.madeVacant, 1);
  EXPECT_EQ(counts.madeLet, 1);
  // A repaired day is the stay's own too: a deleted payment later gives this one back.
  for (const auto& k : cases) {
    EXPECT_EQ(q(QStringLiteral("select jfdate from client_into where istrue=true and fw_code='A#%1'").arg(u(k.room))),
              QString::number(k.expected)) << k.room;
    if (k.settleDay != k.expected)
      EXPECT_EQ(q(QStringLiteral("select jfdate_old from client_into where istrue=true and fw_code='A#%1'").arg(u(k.room))),
                QString::number(k.expected)) << k.room;
  }
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and expand10=true and code='A#201'")), u("0"));
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and expand10=true and code='A#202'")), u("1"));
  // A#101..103 and A#202 (paid to the 4th, settling on the 1st) were repaired; A#104 and A#105 were right.
  EXPECT_EQ(q(u("select jfdate from client_into where istrue=true and fw_code='A#202'")), u("4"));
  EXPECT_EQ(counts.settleDays, 4);
  EXPECT_EQ(counts.houses, (QStringList{u("A#201"), u("A#202"), u("A#101"), u("A#102"), u("A#103")}));
  // A second run changes nothing.
  const auto again = datachecks::RepairHousesAndSettlementDays(*db);
  EXPECT_EQ(again.madeVacant + again.madeLet + again.settleDays, 0);
  EXPECT_TRUE(again.houses.isEmpty());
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
  const QList<qlonglong> expected{tenancies[1], tenancies[2]};
  EXPECT_EQ(datachecks::MarkUnknownPaymentTypes(*db), expected);
  EXPECT_EQ(datachecks::MarkUnknownPaymentTypes(*db), expected);
  EXPECT_EQ(q(u("select count(*) from client_into where is_sc=true")), u("2"));
  db->execute(u("update client_into set jzlx='季度交租' where is_sc=true"));
  EXPECT_TRUE(datachecks::MarkUnknownPaymentTypes(*db).isEmpty());
  EXPECT_EQ(q(u("select count(*) from client_into where is_sc=true")), u("0"));
}

TEST_F(DataChecks, WrongRentDatesAndHousesWithoutBuilding) {
  // The house's date against the end of the last rent period its stay paid for: the check-in's, or
  // that of its latest paid bill with rent.
  struct StayBill {
    const char* month;
    double rent;
    QDate paidTo;
    bool closed = true;
    const char* tenant = "张三";
    bool current = true;  // false: a bill of a stay that ended (istrue false)
  };
  const struct {
    const char* room;
    QDate housePaidTo;
    QDate checkinPaidTo;
    std::vector<StayBill> bills;
    bool listed;
    QDate should;  // www_date of a listed house
  } cases[] = {{"101", QDate(2000, 1, 1), QDate(), {}, true, QDate()},
               {"102", QDate(2024, 4, 4), QDate(), {}, false, QDate()},
               {"103", QDate(2024, 4, 4), QDate(), {{"202403", 800, QDate(2024, 4, 4)}}, false, QDate()},
               {"104", QDate(2024, 4, 4), QDate(), {{"202403", 800, QDate(2024, 5, 10)}}, true, QDate(2024, 5, 10)},
               // A change of tenant keeps the stay: its bills under the former name count.
               {"105", QDate(2024, 4, 4), QDate(), {{"202403", 800, QDate(2024, 5, 10), true, "李四"}}, true,
                QDate(2024, 5, 10)},
               // The same tenant back for a new stay: his former stay's last bill says nothing of it.
               {"106", QDate(2024, 7, 31), QDate(), {{"202403", 800, QDate(2024, 6, 20), true, "张三", false}}, false,
                QDate()},
               // A paid bill without rent made while the bill with rent is still open repeats that
               // bill's date: the house stays paid to the last rent period paid.
               {"107", QDate(2024, 4, 4), QDate(),
                {{"202403", 800, QDate(2024, 4, 4)}, {"202404", 1600, QDate(2024, 6, 4), false},
                 {"202405", 0, QDate(2024, 6, 4)}},
                false, QDate()},
               {"108", QDate(2024, 6, 4), QDate(),
                {{"202403", 800, QDate(2024, 4, 4)}, {"202404", 1600, QDate(2024, 6, 4), false},
                 {"202405", 0, QDate(2024, 6, 4)}},
                true, QDate(2024, 4, 4)},
               // Without a paid bill with rent the check-in's period stands.
               {"109", QDate(2024, 6, 4), QDate(2024, 4, 4), {{"202404", 0, QDate(2024, 6, 4)}}, true, QDate(2024, 4, 4)},
               {"110", QDate(2024, 4, 4), QDate(2024, 4, 4), {}, false, QDate()}};
  QList<qlonglong> expected;
  for (const auto& k : cases) {
    testdata::House h;
    h.room = u(k.room);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = k.housePaidTo;
    const qlonglong house = testdata::addHouse(*db, h);
    db->executeNative(u("update client_into set zjyxq_zx=? where fw_id=?"),
                      {k.checkinPaidTo.isValid() ? QVariant(k.checkinPaidTo.toString(Qt::ISODate)) : QVariant(), house});
    for (const StayBill& sb : k.bills) {
      testdata::Bill b;
      b.houseId = house;
      b.houseCode = testdata::houseCode(h);
      b.month = u(sb.month);
      b.tenant = u(sb.tenant);
      b.rent = sb.rent;
      b.closed = sb.closed;
      testdata::addBill(*db, b, {{"zjyxq", sb.paidTo}, {"istrue", sb.current}});
    }
    if (k.listed) expected.append(house);
  }
  EXPECT_EQ(datachecks::MarkWrongRentDates(*db), expected);
  EXPECT_EQ(datachecks::MarkWrongRentDates(*db), expected);
  EXPECT_EQ(q(u("select count(*) from baseinfo where flag=4 and is_sc=true")), QString::number(expected.size()));
  for (const auto& k : cases)
    EXPECT_EQ(q(QStringLiteral("select www_date from baseinfo where code='A#%1'").arg(u(k.room))).left(10),
              k.should.isValid() ? k.should.toString(Qt::ISODate) : QString())
        << k.room;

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
  EXPECT_EQ(datachecks::HousesWithoutBuilding(*db), QList<qlonglong>{lost});
  // A let house without any building number is listed too, and a building row without a number
  // hides nobody.
  testdata::House none;
  none.building.clear();
  none.code = u("散户1");
  none.state = testdata::HouseState::Let;
  const qlonglong orphan = testdata::addHouse(*db, none, {{"expand7", QVariant()}});
  testdata::Building blank;
  blank.number.clear();
  testdata::addBuilding(*db, blank, {{"expand4", QVariant()}});
  EXPECT_EQ(datachecks::HousesWithoutBuilding(*db), (QList<qlonglong>{lost, orphan}));
}

TEST_F(DataChecks, ListRowsLookUpTenancyAndHouse) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.balance = 50;
  h.rentPaidTo = QDate(2024, 12, 5);
  const qlonglong house = testdata::addHouse(*db, h, {{"www_date", QDate(2025, 1, 5)}});
  db->execute(u("update client_into set jzlx='季度交租',jfdate=5,sbyj=1600,yjfy=2400 where fw_code='A#101'"));
  const qlonglong tenancy = q(u("select id from client_into where fw_code='A#101'")).toLongLong();
  testdata::House vacant;
  vacant.room = u("102");
  const qlonglong empty = testdata::addHouse(*db, vacant);
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = u("A#101");
  b.month = u("202410");
  b.total = 900;
  const qlonglong bill = testdata::addBill(*db, b, {{"jzlx", u("季度交租")}});

  using datachecks::CheckList;
  const struct {
    CheckList list;
    qlonglong id;
    QStringList cells;
  } cases[] = {
      {CheckList::RentDates, house,
       {u("A#101"), u("张三"), u("季度交租"), u("50"), u("5"), u("2024-12-05"), u("2025-01-05")}},
      {CheckList::RentDates, empty, {u("A#102"), {}, {}, u("0"), {}, {}, {}}},
      {CheckList::NoBuilding, house, {u("A"), u("A#101"), u("张三")}},
      {CheckList::PaymentTypes, tenancy, {u("A#101"), u("张三"), u("800"), u("季度交租"), u("1600"), u("2400")}},
      {CheckList::StaleBills, bill,
       {u("A#101"), u("张三"), u("202410"), u("2024-12-05"), u("季度交租"), u("800"), u("900")}}};
  for (const auto& k : cases) {
    const auto rows = datachecks::ListRows(*db, k.list, {k.id, 99999});  // a record deleted since is left out
    ASSERT_EQ(rows.size(), 1) << int(k.list);
    EXPECT_EQ(rows[0].id, k.id);
    EXPECT_EQ(rows[0].cells, k.cells) << int(k.list);
    EXPECT_EQ(rows[0].cells.size(), datachecks::ListCaptions(k.list).size());
  }
}

TEST_F(DataChecks, CorrectionsNeedTheRightAndAKnownValueAndRunOnce) {
  testdata::addBuilding(*db);
  testdata::Building b;
  b.number = u("B");
  testdata::addBuilding(*db, b);
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.building = u("X");
  h.code = u("A#101");
  // A rent date never set: the rent-date list shows the house.
  h.rentPaidTo = QDate(2000, 1, 1);
  const qlonglong house = testdata::addHouse(*db, h);
  const qlonglong tenancy = q(u("select id from client_into where fw_code='A#101'")).toLongLong();
  db->execute(u("update client_into set jzlx='每周交租'"));
  EXPECT_EQ(datachecks::BuildingNumbers(*db), (QStringList{u("A"), u("B")}));

  AppState state;
  state.OperatorName = u("王五");
  using Run = std::function<datachecks::Correction()>;
  const struct {
    const char* what;
    Run good, bad;
    const char* badReason;
    QString check;      // the corrected value
    const char* expected;
    const char* action;
    const char* client;  // client name of the audit row
  } cases[] = {
      {"rent date", [&] { return datachecks::CorrectRentDate(*db, state, house, QDate(2024, 6, 1)); },
       [&] { return datachecks::CorrectRentDate(*db, state, house, QDate()); }, "请输入正确的租金有效期！",
       u("select zjyxq from baseinfo where id=%1").arg(house), "2024-06-01", "修改租金有效期", ""},
      {"building", [&] { return datachecks::CorrectBuilding(*db, state, house, u("B")); },
       [&] { return datachecks::CorrectBuilding(*db, state, house, u("Y")); }, "请选择楼栋号！",
       u("select expand7+'/'+expand30 from baseinfo where id=%1").arg(house), "B/B", "修改楼栋号", ""},
      {"payment type", [&] { return datachecks::CorrectPaymentType(*db, state, tenancy, u("半年交租")); },
       [&] { return datachecks::CorrectPaymentType(*db, state, tenancy, u("")); }, "请选择收费类型！",
       u("select jzlx from client_into where id=%1").arg(tenancy), "半年交租", "修改收费类型", "张三"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const QString before = q(k.check);
    const QString logs = u("select count(*) from log1 where gn='系统错位智能识别' and dz='%1'").arg(u(k.action));
    state.RightDataOperation = false;
    EXPECT_EQ(k.good().refused, u("你没数据操作权力，不能操作数据！"));
    state.RightDataOperation = true;
    EXPECT_EQ(k.bad().refused, u(k.badReason));
    EXPECT_EQ(q(k.check), before);
    EXPECT_EQ(q(logs), u("0"));

    const auto done = k.good();
    EXPECT_TRUE(done.refused.isEmpty());
    EXPECT_TRUE(done.changed);
    EXPECT_TRUE(q(k.check).startsWith(u(k.expected))) << q(k.check).toStdString();
    EXPECT_EQ(q(logs), u("1"));
    EXPECT_EQ(q(u("select fw_code+'/'+iif(isnull(zkhname),'',zkhname)+'/'+czr from log1 where dz='%1'").arg(u(k.action))),
              u("A#101/") + u(k.client) + u("/王五"));
    // Correcting again to the same value changes nothing and writes no second audit row.
    const auto again = k.good();
    EXPECT_TRUE(again.refused.isEmpty());
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(q(logs), u("1"));
  }
  // The corrected records leave their lists at the next scan.
  datachecks::RepairHousesAndSettlementDays(*db);
  EXPECT_TRUE(datachecks::HousesWithoutBuilding(*db).isEmpty());
  EXPECT_TRUE(datachecks::MarkUnknownPaymentTypes(*db).isEmpty());
}

TEST_F(DataChecks, StaleBillsAreListedAndDeletedOnlyWithRightAndLock) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rentPaidTo = QDate(2024, 12, 5);
  const qlonglong house = testdata::addHouse(*db, h);
  const QString code = testdata::houseCode(h);
  auto bill = [&](const char* month, double rent, bool closed, const QDate& from, const QDate& to) {
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = code;
    b.month = u(month);
    b.rent = rent;
    b.closed = closed;
    return testdata::addBill(*db, b, {{"istrue", true}, {"cb_update", from}, {"zjyxq", to}});
  };
  // A paid quarter to 5 December; an open October bill and an open second September bill charge
  // days of it again.
  bill("202409", 2400, true, QDate(2024, 9, 6), QDate(2024, 12, 5));
  const qlonglong october = bill("202410", 800, false, QDate(2024, 10, 6), QDate(2024, 11, 5));
  bill("202408", 0, false, QDate(), QDate());  // no rent: never listed
  const qlonglong locked = bill("202409", 800, false, QDate(2024, 9, 6), QDate(2024, 10, 5));
  db->execute(QStringLiteral("update cb set cb_jsr='李四' where id=%1").arg(locked));
  EXPECT_EQ(datachecks::StaleBills(*db), (QList<qlonglong>{october, locked}));

  AppState state;
  state.OperatorName = u("王五");
  state.RightDataOperation = false;
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), u("你没数据操作权力，不能操作数据！"));
  state.RightDataOperation = true;
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, locked), u("该数据已经加锁，你没有权力操作数据!"));
  EXPECT_EQ(datachecks::StaleBills(*db).size(), 2);
  EXPECT_EQ(q(u("select count(*) from log1 where dz='删除抄表'")), u("0"));

  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), QString());
  EXPECT_EQ(datachecks::StaleBills(*db), QList<qlonglong>{locked});
  EXPECT_EQ(q(u("select fw_code from log1 where gn='系统错位智能识别' and dz='删除抄表' and czr='王五'")), code);
  // Deleting again finds nothing and writes nothing.
  EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, october), u("没有数据可以删除！"));
  EXPECT_EQ(q(u("select count(*) from log1 where dz='删除抄表'")), u("1"));
}

// House 7 at 1000 a month, settling on the 20th: each case lists its bills (month, rent period,
// paid), the house's paid-to date, which bills the scan lists and what deleting the first does.
TEST_F(DataChecks, AnOwedBillIsNotStaleAndABillReadOnFromIsNotDeleted) {
  struct B {
    const char* month;
    QDate from, to;
    bool paid;
    bool currentStay = true;
  };
  const QString laterJune = u("该房号202406月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！");
  const struct {
    const char* what;
    QDate housePaidTo;
    std::vector<B> bills;
    std::vector<int> listed;  // indexes into bills
    QString deleteFirst;      // the answer to deleting bills[0]; empty: deleted
  } cases[] = {
      {"May open, June read on from it and paid", QDate(2024, 7, 20),
       {{"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), false}, {"202406", QDate(2024, 6, 21), QDate(2024, 7, 20), true}},
       {}, db::kRowChangedMessage},
      {"a second May bill of a paid May", QDate(2024, 6, 20),
       {{"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), false}, {"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), true}},
       {0}, QString()},
      {"a paid quarter charges May and June again; June reads on from May", QDate(2024, 8, 20),
       {{"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), false},
        {"202406", QDate(2024, 6, 21), QDate(2024, 7, 20), false},
        {"202404", QDate(2024, 4, 21), QDate(2024, 7, 20), true}},
       {0, 1}, laterJune},
      {"an open bill of the month paid to", QDate(2024, 7, 20),
       {{"202407", QDate(2024, 7, 21), QDate(2024, 8, 20), false}, {"202406", QDate(2024, 6, 21), QDate(2024, 7, 20), true}},
       {}, db::kRowChangedMessage},
      {"an ended stay's bill", QDate(2024, 7, 20),
       {{"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), false, false},
        {"202405", QDate(2024, 5, 21), QDate(2024, 6, 20), true, false}},
       {}, db::kRowChangedMessage},
  };
  AppState state;
  state.OperatorName = u("王五");
  state.RightDataOperation = true;
  int room = 1;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    testdata::House h;
    h.room = QString::number(room++);
    h.state = testdata::HouseState::Let;
    h.rent = 1000;
    h.rentPaidTo = k.housePaidTo;
    const qlonglong house = testdata::addHouse(*db, h);
    std::vector<qlonglong> ids;
    for (const B& b : k.bills) {
      testdata::Bill row;
      row.houseId = house;
      row.houseCode = testdata::houseCode(h);
      row.month = u(b.month);
      row.rent = 1000;
      row.total = 1106;
      row.paid = b.paid ? 1106 : 0;
      row.closed = b.paid;
      ids.push_back(testdata::addBill(*db, row, {{"istrue", b.currentStay}, {"cb_update", b.from}, {"zjyxq", b.to}}));
    }
    QList<qlonglong> expected;
    for (int i : k.listed) expected.append(ids[size_t(i)]);
    const QList<qlonglong> listed = datachecks::StaleBills(*db);
    QList<qlonglong> ofHouse;
    for (qlonglong id : listed)
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) ofHouse.append(id);
    EXPECT_EQ(ofHouse, expected);

    const QString open = u("select count(*) from cb where id=%1").arg(ids[0]);
    EXPECT_EQ(datachecks::DeleteStaleBill(*db, state, ids[0]), k.deleteFirst);
    EXPECT_EQ(q(open), k.deleteFirst.isEmpty() ? u("0") : u("1"));
  }
}

}  // namespace
