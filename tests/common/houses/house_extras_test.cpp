/*
 * Tests the functions behind the house windows directly on a test database, without opening a
 * window: room buttons, door cards, forced changes, rent steps and batch creation. HouseExtras
 * supplies a house type, the data right and house(); ForcedChange and BatchHouses derive from it
 * and prepare one valid input each, which their tests then spoil or vary one part at a time.
 * Functions that write are checked in both directions, for what they store and for leaving the
 * data untouched when they refuse or fail.
 */
#include <QSet>

#include "houses_fixture.h"
#include "common/engine/doorcard.h"
#include "common/engine/rent_increase.h"
#include "common/houses/batch_houses.h"
#include "common/houses/house_upkeep.h"
#include "common/houses/room_map.h"
#include "platform/devices/simulated_card_reader.h"
#include "support/test_data.h"

namespace {

using houses::RoomColor;
using testdata::u;

class HouseExtras : public DataModuleTest {
 protected:
  HouseExtras() {
    dm.state.RightDataOperation = true;
    testdata::addHouseType(conn(), u("单间"));
  }
  // Tenants are named after the room, as in 租户103. Tests that look at tenancies without naming a
  // house rely on knowing which houses were added before them.
  qlonglong house(const char* building, const char* room, testdata::HouseState state, testdata::Values more = {},
                  double balance = 0, QDate paidTo = {}) {
    testdata::House h;
    h.building = u(building);
    h.room = u(room);
    h.state = state;
    h.balance = balance;
    h.rentPaidTo = paidTo;
    h.tenant = u("租户") + u(room);
    return testdata::addHouse(conn(), h, more);
  }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
};

// ---- Room map

TEST_F(HouseExtras, RoomButtonsShowEveryStateOfABuilding) {
  using S = testdata::HouseState;
  const QDate today(2024, 3, 15);
  testdata::addBuilding(conn(), {});
  house("A", "101", S::Vacant);
  house("A", "102", S::Booked);
  house("A", "103", S::Let, {}, 0, today.addDays(1));
  house("A", "104", S::Let, {}, 0, today);
  house("A", "105", S::Let, {}, 35.5, today.addDays(30));
  house("A", "106", S::Let, {{"tp", u("准备退房")}}, 0, today.addDays(30));
  // The same kind of house in another building must not show up among the buttons or in the counts
  // of A.
  house("B", "101", S::Let);

  const auto buttons = houses::BuildRoomButtons(conn(), u("A"), today);
  struct Row {
    const char* caption;
    RoomColor color;
    const char* lastHintLine;
  };
  // The rows follow the order of the buttons. A let house is green until its rent is due or a
  // balance is open; vacant and booked houses are white. The last hint line is the balance, unless
  // a booking or an announced departure adds a line after it.
  const Row expected[] = {
      {"101", RoomColor::White, "结余金额：0.00 (元)"},
      {"(订)102", RoomColor::White, "订房数：定房李四13900000000"},
      {"103", RoomColor::Green, "结余金额：0.00 (元)"},
      {"104", RoomColor::Red, "结余金额：0.00 (元)"},   // rent due today
      {"105", RoomColor::Red, "结余金额：35.50 (元)"},  // a balance
      {"(退)106", RoomColor::Green, "预退数：准备退房"},
  };
  // Stops the test before the loop indexes expected with a position that a longer button list
  // would have and the table would not.
  ASSERT_EQ(buttons.size(), std::size(expected));
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i].caption, u(expected[i].caption)) << i;
    EXPECT_EQ(buttons[i].color, expected[i].color) << i;
    EXPECT_EQ(buttons[i].hint.split(QLatin1Char('\n')).last(), u(expected[i].lastHintLine)) << i;
    // Works because the rooms run on from 101 without a gap: index 3 stands for A#104.
    EXPECT_EQ(buttons[i].code, u("A#") + QString::number(101 + int(i)));
  }
  // The hint of a vacant house has no tenant, although house() passes a tenant name for it as
  // well.
  EXPECT_EQ(buttons[0].hint, u("租户名称：\n入住日期：\n租金有效：\n结余金额：0.00 (元)"));
  EXPECT_EQ(buttons[2].hint, u("租户名称：租户103\n入住日期：2024-01-15\n租金有效：2024-03-16\n结余金额：0.00 (元)"));

  const houses::BuildingCounts counts = houses::CountBuilding(conn(), u("A"));
  // Booked houses are counted as vacant too, so 101 and 102 give 2; with the four let houses 103
  // to 106 that makes all six of A.
  EXPECT_EQ(counts.vacant, 2);
  EXPECT_EQ(counts.booked, 1);
  EXPECT_EQ(counts.let, 4);
}

TEST_F(HouseExtras, PressedRoomIsTheHouseOfTheButtonWhateverBuildingIsShown) {
  testdata::addBuilding(conn(), {});
  testdata::Building b;
  b.number = u("B");
  testdata::addBuilding(conn(), b);
  house("A", "101", testdata::HouseState::Vacant);
  house("B", "101", testdata::HouseState::Let);
  db::Query houses(&conn());
  houses.open(QStringLiteral("select * from baseinfo where flag=4 order by id"));

  // A default PressedRoom stands for no press yet. Loading it fails without reopening the query,
  // which keeps its two rows.
  houses::PressedRoom none;
  EXPECT_FALSE(houses::LoadPressedRoom(none, houses));
  EXPECT_EQ(houses.recordCount(), 2) << "no press leaves the list alone";

  // Room 101 of B pressed, then building A chosen: the commands still act on B#101.
  const auto b101 = houses::BuildRoomButtons(conn(), u("B"), QDate(2024, 3, 15)).front();
  // The press is remembered by house id and code, not by button or room number. Room 101 exists in
  // both buildings, so the number alone would not tell which house is meant.
  houses::PressedRoom pressed{b101.houseId, b101.code, b101.vacant()};
  houses::BuildRoomButtons(conn(), u("A"), QDate(2024, 3, 15));
  ASSERT_TRUE(houses::LoadPressedRoom(pressed, houses));
  EXPECT_EQ(houses.recordCount(), 1);
  EXPECT_EQ(houses.asString(QStringLiteral("code")), u("B#101"));
  EXPECT_FALSE(pressed.vacant);

  // A house deleted after it was pressed makes the load return false, so a command cannot go on
  // with it.
  exec(QStringLiteral("delete from baseinfo where id=") + QString::number(b101.houseId));
  EXPECT_FALSE(houses::LoadPressedRoom(pressed, houses));
}

TEST_F(HouseExtras, TenantTreeListsActiveTenantsAndTheirHouses) {
  house("A", "101", testdata::HouseState::Let);
  house("A", "102", testdata::HouseState::Let, {}, 0, {});
  // Without a where clause this renames both tenants added so far. The third house has to be added
  // after it to keep its own tenant name.
  exec(QStringLiteral("update client_into set zkhname='李四'"));
  house("A", "103", testdata::HouseState::Let);
  // Ending the third tenancy takes 租户103 off the list, and the two tenancies of 李四 appear as one
  // name.
  exec(QStringLiteral("update client_into set istrue=0 where fw_code='A#103'"));
  EXPECT_EQ(houses::ActiveTenants(conn()), QStringList{u("李四")});
  EXPECT_EQ(testdata::column(conn(), houses::TenantHousesSql(u("李四")), "code"),
            (QStringList{u("A#101"), u("A#102")}));
  // The apostrophes must be taken as part of the name; no tenant is called that, so no house is
  // listed.
  EXPECT_TRUE(testdata::column(conn(), houses::TenantHousesSql(u("x' or 'a'='a")), "code").isEmpty());
}

// ---- Door cards

TEST_F(HouseExtras, DoorCardIsCountedOnlyWhenWritten) {
  devices::SimulatedCardReader reader;
  reader.holdCard(QStringLiteral("0A1B2C3D"));
  // Issuing needs an inner code in dxze but no tenant: the house is vacant.
  const qlonglong id = house("A", "101", testdata::HouseState::Vacant, {{"dxze", QStringLiteral("123")}});
  const QString fkcs = QStringLiteral("select fkcs from baseinfo where id=") + QString::number(id);

  // Issuing again to the same card is allowed and counted again, so two rounds bring fkcs to 2.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(houses::IssueHouseCard(conn(), id, reader), houses::CardIssue::Issued);
  EXPECT_EQ(text(fkcs), QStringLiteral("2"));
  // Reads the number back from the card itself, which shows that the inner code was written and
  // not just counted.
  EXPECT_EQ(ReadDoorCard(reader), QStringLiteral("123"));

  reader.removeCard();
  dialogs.clear();
  // With no card on the reader the write fails and fkcs stays at 2: the counter may change only
  // after a successful write.
  EXPECT_EQ(houses::IssueHouseCard(conn(), id, reader), houses::CardIssue::NotWritten);
  EXPECT_EQ(text(fkcs), QStringLiteral("2"));
  EXPECT_FALSE(dialogs.messages().isEmpty()) << "the reader's failure is shown";

  reader.holdCard(QStringLiteral("0A1B2C3D"));
  exec(QStringLiteral("update baseinfo set dxze='12a' where id=") + QString::number(id));
  // An inner code with a letter is reported by an exception, not by a CardIssue value, so callers
  // have to handle both ways.
  EXPECT_THROW(houses::IssueHouseCard(conn(), id, reader), DoorCardNumberError);
  EXPECT_EQ(text(fkcs), QStringLiteral("2"));

  exec(QStringLiteral("update baseinfo set dxze='' where id=") + QString::number(id));
  // An empty inner code and an unknown house are ordinary results; neither throws.
  EXPECT_EQ(houses::IssueHouseCard(conn(), id, reader), houses::CardIssue::NoInnerCode);
  EXPECT_EQ(houses::IssueHouseCard(conn(), 0, reader), houses::CardIssue::NoHouse);
}

// ---- Forced change

class ForcedChange : public HouseExtras {
 protected:
  // The house must exist before rows is opened, since the query is read once and its current row
  // is the house that the change applies to.
  ForcedChange() {
    id = house("A", "101", testdata::HouseState::Let, {}, 10, QDate(2024, 3, 20));
    rows.open(QStringLiteral("select * from baseinfo where flag=4 and expand10=true order by bm_id"));
    // A change in which each field is acceptable. Tests alter single fields, so a refusal can be
    // put down to the altered one.
    change.balance = QStringLiteral("-20.5");
    change.rentPaidTo = QStringLiteral("2024-05-01");
    change.checkoutDate = QString();
    change.paymentType = u("季度交租");
  }
  // Reads from the database by id and not from rows, so the result shows what was stored, whatever
  // the open dataset holds.
  QString stored(const char* column) {
    return text(QStringLiteral("select %1 from baseinfo where id=%2").arg(QLatin1String(column)).arg(id));
  }
  // Names no house, which works because this fixture has just one active tenancy.
  QString tenancyType() { return text(QStringLiteral("select jzlx from client_into where istrue=true")); }
  qlonglong id = 0;
  db::Query rows{&conn()};
  // The qualifier is needed: inside this class the plain name ForcedChange means the fixture
  // itself.
  houses::ForcedChange change;
};

TEST_F(ForcedChange, SavesHouseAndTenancyWithOneAuditRowAndKeepsTheTitle) {
  // An empty string means success; a refusal or failure returns the text to show.
  EXPECT_EQ(houses::SaveForcedChange(dm, rows, change), QString());
  EXPECT_EQ(stored("yskye"), QStringLiteral("-20.5"));
  EXPECT_EQ(stored("zjyxq"), QStringLiteral("2024-05-01"));
  EXPECT_EQ(tenancyType(), u("季度交租"));
  // House and tenancy are both changed, yet the save leaves a single audit row, under the house
  // code.
  EXPECT_EQ(count(QStringLiteral("select count(*) from log1")), 1);
  EXPECT_EQ(text(QStringLiteral("select fw_code from log1")), u("A#101"));
  EXPECT_EQ(dm.state.CurrentFunctionTitle, u("客户入住登记"));
}

TEST_F(ForcedChange, RefusesBadInputWithoutWriting) {
  struct Case {
    const char* field;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"balance", "12x", "结余输入不正确,请输入数值型!"},
      {"balance", "1e20", "结余输入不正确,请输入数值型!"},  // beyond any amount: later reads would fail
      {"balance", "-1e15", "结余输入不正确,请输入数值型!"},
      {"balance", "inf", "结余输入不正确,请输入数值型!"},
      {"balance", "nan", "结余输入不正确,请输入数值型!"},
      {"balance", "１２", "结余输入不正确,请输入数值型!"},
      {"rentPaidTo", "2024-02-30", "租金有效期不是正确的日期!"},
      {"checkoutDate", "明天", "退房日期不是正确的日期!"},
      {"paymentType", "周交租", "请选择收费类型!"},
  };
  for (const Case& c : cases) {
    // Starts from the valid change each time, so a bad value from the case before cannot cause the
    // message of this one.
    houses::ForcedChange bad = change;
    const QString field = QLatin1String(c.field);
    // Picks the member to spoil by reference, so the assignment below writes straight into bad. A
    // field name matching none of the first three falls through to the payment type.
    QString& target = field == QLatin1String("balance")      ? bad.balance
                      : field == QLatin1String("rentPaidTo") ? bad.rentPaidTo
                      : field == QLatin1String("checkoutDate") ? bad.checkoutDate
                                                                 : bad.paymentType;
    target = u(c.value);
    EXPECT_EQ(houses::SaveForcedChange(dm, rows, bad), u(c.message)) << c.field;
  }
  dm.state.RightDataOperation = false;
  // The change itself is valid here; the missing right alone is enough to refuse it.
  EXPECT_EQ(houses::SaveForcedChange(dm, rows, change), u("你没数据操作权力，不能操作数据！"));
  // Checked once after all the cases: a single one that had written would show in the house, the
  // tenancy or the log.
  EXPECT_EQ(stored("zjyxq"), QStringLiteral("2024-03-20"));
  EXPECT_EQ(tenancyType(), u("月交租"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from log1")), 0);
}

TEST_F(ForcedChange, TheBalanceIsStoredAsTyped) {
  // The comma is read as a thousands separator, blanks around the number are dropped, and an empty
  // balance is stored as 0.
  const std::pair<const char*, const char*> cases[] = {{"-1,020.5", "-1020.5"}, {" 12 ", "12"}, {"", "0"}};
  for (const auto& [typed, kept] : cases) {
    change.balance = QString::fromUtf8(typed);
    // The three saves go to the same house one after another, so each stored value has to replace
    // the one before.
    EXPECT_EQ(houses::SaveForcedChange(dm, rows, change), QString()) << typed;
    EXPECT_EQ(stored("yskye"), QLatin1String(kept)) << typed;
  }
}

TEST_F(ForcedChange, AFailingTenancyUpdateTakesBackTheHouse) {
  // The trigger blocks updates of client_into and leaves baseinfo alone, so the house part can be
  // written before the tenancy part fails. The old house values below therefore prove a rollback.
  conn().executeNative(QStringLiteral(
      "create trigger lock_stay before update on client_into begin select raise(abort, 'locked'); end"));
  const QString message = houses::SaveForcedChange(dm, rows, change);
  // The database error comes back as the returned text and not as an exception, so the caller has
  // one way to report refusals and failures.
  EXPECT_TRUE(message.contains(QStringLiteral("locked"))) << qPrintable(message);
  EXPECT_EQ(stored("zjyxq"), QStringLiteral("2024-03-20"));
  EXPECT_EQ(stored("yskye"), QStringLiteral("10"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from log1")), 0);
  EXPECT_EQ(rows.asDate(QStringLiteral("zjyxq")), QDate(2024, 3, 20)) << "the list shows what is stored";
  EXPECT_EQ(dm.state.CurrentFunctionTitle, u("客户入住登记"));
}

// ---- Rent-increase steps

TEST_F(HouseExtras, TickingAStepFillsItOnceFromTheStepBefore) {
  const qlonglong id = house("A", "101", testdata::HouseState::Let, {{"expand5", QStringLiteral("1500")}});
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where id=") + QString::number(id));
  // 29 February is chosen because the next year has no such day: one year on becomes 2025-02-28.
  const QDate today(2024, 2, 29);
  // The row is still in browse state, in which filling must do nothing, neither throw nor start an
  // edit.
  houses::FillRentStep(row, 1, today);
  EXPECT_TRUE(row.isNull(QStringLiteral("dzrq1"))) << "browse state: nothing filled";
  row.edit();
  houses::FillRentStep(row, 1, today);
  EXPECT_EQ(row.asDate(QStringLiteral("dzrq1")), QDate(2025, 2, 28));
  EXPECT_EQ(row.asFloat(QStringLiteral("dzzj1")), 1500);
  // Differs from the current rent of 1500, so step two further down shows that it copies the rent
  // of the step before and not expand5.
  row.setValue(QStringLiteral("dzzj1"), 1600);
  // A different today would give another date if the step were filled again; since it already has
  // a rent, it is left as it is.
  houses::FillRentStep(row, 1, QDate(2030, 1, 1));
  EXPECT_EQ(row.asDate(QStringLiteral("dzrq1")), QDate(2025, 2, 28)) << "a step with a rent stays";
  houses::FillRentStep(row, 2, today);
  // Counted from the date of step one, 2025-02-28 plus one year, and not from the day passed in.
  EXPECT_EQ(row.asDate(QStringLiteral("dzrq2")), QDate(2026, 2, 28));
  EXPECT_EQ(row.asFloat(QStringLiteral("dzzj2")), 1600);
}

TEST_F(HouseExtras, StepsMustBeAYearApart) {
  const qlonglong id = house("A", "101", testdata::HouseState::Let);
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where id=") + QString::number(id));
  row.edit();
  struct Case {
    QDate step2;
    bool ticked2;
    QDate step3;
    bool ticked3;
    const char* message;
  };
  // Step one is 2024-03-01. Step two on 2025-03-01 is exactly a year later and passes, while
  // 2025-02-28 is a day short and is refused. The same short date passes when step two is not
  // ticked. From 2025-03-01 to 2026-01-01 is again too short.
  const Case cases[] = {
      {QDate(2025, 3, 1), true, {}, false, ""},
      {QDate(2025, 2, 28), true, {}, false, "递增日期二必须大于递增日期一 : 1年以上"},
      {QDate(2025, 2, 28), false, {}, false, ""},
      {QDate(2025, 3, 1), true, QDate(2026, 1, 1), true, "递增日期三必须大于递增日期二 : 1年以上"},
      {QDate(2025, 2, 1), false, QDate(2026, 2, 1), true, ""},
  };
  row.setValue(QStringLiteral("is_dz1"), true);
  row.setValue(QStringLiteral("dzrq1"), QDate(2024, 3, 1));
  for (const Case& c : cases) {
    // The cases share one row, so all four fields are set in each round and nothing is carried
    // over from the case before.
    row.setValue(QStringLiteral("is_dz2"), c.ticked2);
    row.setValue(QStringLiteral("dzrq2"), c.step2);
    row.setValue(QStringLiteral("is_dz3"), c.ticked3);
    // A case without a third date stores null, not an invalid date.
    row.setValue(QStringLiteral("dzrq3"), c.step3.isValid() ? QVariant(c.step3) : QVariant());
    EXPECT_EQ(houses::CheckRentStepSpacing(row), u(c.message)) << qPrintable(c.step2.toString(Qt::ISODate));
  }
}

TEST_F(HouseExtras, SavedStepIsChargedByTheBillAcrossItsDate) {
  const qlonglong id = house("A", "101", testdata::HouseState::Let, {{"expand5", QStringLiteral("900")}});
  db::Query houseRow(&conn());
  houseRow.open(QStringLiteral("select * from baseinfo where id=") + QString::number(id));
  houseRow.edit();
  houseRow.setValue(QStringLiteral("is_dz1"), true);
  houseRow.setValue(QStringLiteral("dzrq1"), QDate(2024, 4, 1));
  houseRow.setValue(QStringLiteral("dzzj1"), 1200);
  // The step must be saved before the rent is worked out, because RentWithIncreases gets the house
  // by id and connection and not this row.
  dm.PostWithLog(houseRow, u("A#101"), QString());

  db::Query bill(&conn());
  // The query is opened to supply the columns of cb; the bill itself is the new row inserted next
  // and is not saved.
  bill.open(QStringLiteral("select * from cb where id=0"));
  bill.insert();
  bill.setValue(QStringLiteral("jzlx"), u("双月交租"));
  bill.setValue(QStringLiteral("jfdate"), 20);
  // The month from 03-21 begins before the step, the one from 04-21 after it.
  const rent::IncreaseRent r =
      rent::RentWithIncreases(conn(), QString::number(id), bill, QDate(2024, 3, 21), QDate(2024, 5, 20));
  ASSERT_TRUE(r.applies());
  // Asserted before split is dereferenced below.
  ASSERT_TRUE(r.split.has_value());
  EXPECT_EQ(r.split->stepDate, QDate(2024, 4, 1));
  EXPECT_EQ(r.split->oldRent, Money::fromYuan(900));
  EXPECT_EQ(r.split->newRent, Money::fromYuan(1200));
  // One month at the new rent: the period of two months has one beginning on 03-21 at 900 and one
  // on 04-21 at 1200, together 2100.
  EXPECT_EQ(r.split->months2, 1);
  EXPECT_EQ(r.amount, Money::fromYuan(900 + 1200));
  // The calculation also writes into the bill passed to it: the step date is noted there.
  EXPECT_EQ(bill.asDate(QStringLiteral("dz_sjd")), QDate(2024, 4, 1));
}

// ---- Batch creation

class BatchHouses : public HouseExtras {
 protected:
  BatchHouses() {
    testdata::Building b;
    b.number = QStringLiteral("1");
    b.rentalType = u("商铺出租");
    testdata::addBuilding(conn(), b);
    // The base fixture has added one house type, so this is its id.
    typeId = conn().scalar(QStringLiteral("select id from baseinfo where flag=13")).toLongLong();
    input.building = QStringLiteral("1");
    // The house type is given as id, dollar sign and name. Both halves are used: the id ends up in
    // expand8 and the name in fwlx.
    input.houseType = QString::number(typeId) + u("$单间");
    // Tests address these entries by position: 0 and 1 are deposits, 4 the rent, 6 a device count,
    // 7 a unit price, 8 and 9 whole units. An entry inserted in between would shift them.
    input.numbers = {{QStringLiteral("yj1"), u("房屋押金"), QStringLiteral("500")},
                     {QStringLiteral("yj2"), u("门卡押金"), QStringLiteral("50")},
                     {QStringLiteral("yj3"), u("设备押金"), QStringLiteral("0")},
                     {QStringLiteral("yj4"), u("其他押金"), QString()},
                     {QStringLiteral("expand5"), u("房屋租金"), QStringLiteral("1200")},
                     {QStringLiteral("field1"), u("网费"), QStringLiteral("30")},
                     {QStringLiteral("sbsl3"), u("空调"), QStringLiteral("2")},
                     {QStringLiteral("z3"), u("电单价"), QStringLiteral("0.6")},
                     {QStringLiteral("z21"), u("每月多收冷水"), QStringLiteral("0")},
                     {QStringLiteral("zd2"), u("冷水最低用量"), QStringLiteral("0")}};
  }
  // Ordered by id, so the codes come in the order in which the houses were added.
  QStringList codes() {
    return testdata::column(conn(), QStringLiteral("select code from baseinfo where flag=4 order by id"), "code");
  }
  qlonglong typeId = 0;
  houses::BatchHouseInput input;
};

TEST_F(BatchHouses, RoomListsBecomeHousesSkippingEmptyAndExistingRooms) {
  house("1", "102", testdata::HouseState::Vacant);
  struct Case {
    const char* rooms;
    QStringList created;
    QStringList existing;
  };
  // The cases run against the same database, so each uses rooms of its own. In the last one the
  // first 401 is created and the second then finds it taken, so it is listed both as created and
  // as existing.
  const Case cases[] = {
      {"101, 102 ,103", {u("1#101"), u("1#103")}, {u("102")}},
      {"201", {u("1#201")}, {}},
      {"301,,302,", {u("1#301"), u("1#302")}, {}},
      {"401,401", {u("1#401")}, {u("401")}},
  };
  for (const Case& c : cases) {
    input.rooms = u(c.rooms);
    const houses::BatchHouseResult r = houses::CreateHouses(dm, input);
    // Skipped rooms are no refusal: the rest of the batch is still created, and the skipped ones
    // are named in the message.
    EXPECT_EQ(r.refusal, QString()) << c.rooms;
    EXPECT_EQ(r.created, c.created) << c.rooms;
    EXPECT_EQ(r.existing, c.existing) << c.rooms;
    EXPECT_TRUE(r.message().startsWith(u("批量增加完毕!"))) << c.rooms;
    if (!c.existing.isEmpty()) {
      EXPECT_TRUE(r.message().contains(c.existing.join(u("、"))));
    }
  }
  const QStringList all = codes();
  // One house from the start plus 2 + 1 + 2 + 1 created by the four cases.
  EXPECT_EQ(all.size(), 7);
  EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 7) << "no code twice";

  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where code='1#301'"));
  // The sum of the deposits: 500 + 50 + 0, with the empty fourth one taken as nothing.
  EXPECT_EQ(h.asString(QStringLiteral("expand4")), QStringLiteral("550"));
  // Taken from the building, as the input names no rental type.
  EXPECT_EQ(h.asString(QStringLiteral("expand18")), u("商铺出租"));
  EXPECT_EQ(h.asString(QStringLiteral("expand5")), QStringLiteral("1200"));
  EXPECT_EQ(h.asInt(QStringLiteral("expand8")), typeId);
  EXPECT_EQ(h.asString(QStringLiteral("fwlx")), u("单间"));
  EXPECT_EQ(h.asFloat(QStringLiteral("field1")), 30);
  EXPECT_EQ(h.asInt(QStringLiteral("sbsl3")), 2);
  // A created house starts out as not let.
  EXPECT_FALSE(h.asBool(QStringLiteral("expand10")));
  EXPECT_EQ(h.asString(QStringLiteral("expand6")), u("总水表"));
  // The id must belong to this house alone, although many are created in one run.
  EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where flag=4 and id=") +
                  QString::number(h.asInt(QStringLiteral("id")))), 1);
}

TEST_F(BatchHouses, RefusalsCreateNothing) {
  struct Case {
    const char* building;
    const char* rooms;
    bool typed;
    int numberAt;  // the input given badNumber
    const char* badNumber;
    const char* message;
  };
  // A case without badNumber ignores numberAt. For whole-number fields the message tells a
  // fraction, which is a number but not an integer, from text that is no number.
  const Case cases[] = {
      {"", "101", true, 0, nullptr, "楼栋号不能为空!"},
      {"1", " , ,", true, 0, nullptr, "房号不能为空!"},
      {"1", "101", false, 0, nullptr, "房屋类型不能为空!"},
      {"1", "101,102", true, 1, "5O0", "门卡押金输入不正确,请输入数值型!"},
      {"1", "101", true, 1, "1e20", "门卡押金输入不正确,请输入数值型!"},
      {"1", "101", true, 1, "inf", "门卡押金输入不正确,请输入数值型!"},
      {"1", "101", true, 4, "1e20", "房屋租金输入不正确,请输入数值型!"},
      {"1", "101", true, 4, "-inf", "房屋租金输入不正确,请输入数值型!"},
      {"1", "101", true, 4, "１２００", "房屋租金输入不正确,请输入数值型!"},
      {"1", "101", true, 6, "1.5", "空调输入不正确,请输入整数!"},
      {"1", "101", true, 6, "两", "空调输入不正确,请输入数值型!"},
      // Extra units and minimum usage are whole units: a fraction would be billed rounded.
      {"1", "101", true, 8, "0.5", "每月多收冷水输入不正确,请输入整数!"},
      {"1", "101", true, 9, "2.5", "冷水最低用量输入不正确,请输入整数!"},
      {"1", "101", true, 9, "x", "冷水最低用量输入不正确,请输入数值型!"},
      // A comma after a leading zero was typed for the point: no number, not 588.
      {"1", "101", true, 7, "0,588", "电单价输入不正确,请输入数值型!"},
      {"1", "101", true, 4, "00,500", "房屋租金输入不正确,请输入数值型!"},
  };
  for (const Case& c : cases) {
    // Works on a copy, so that the prepared input stays valid for the following cases and for the
    // check of the right at the end.
    houses::BatchHouseInput in = input;
    in.building = u(c.building);
    in.rooms = u(c.rooms);
    if (!c.typed) in.houseType.clear();
    if (c.badNumber) in.numbers[size_t(c.numberAt)].text = u(c.badNumber);
    const houses::BatchHouseResult r = houses::CreateHouses(dm, in);
    EXPECT_EQ(r.refusal, u(c.message));
    // On a refusal message() is the refusal text itself, without the completion text.
    EXPECT_EQ(r.message(), u(c.message));
    EXPECT_TRUE(r.created.isEmpty());
  }
  dm.state.RightDataOperation = false;
  input.rooms = QStringLiteral("101");
  EXPECT_EQ(houses::CreateHouses(dm, input).refusal, u("你没数据操作权力，不能操作数据！"));
  // One look at the end covers all the refusals, since no case may create a house. That includes
  // the case with two rooms, where neither may be left behind.
  EXPECT_TRUE(codes().isEmpty());
}

// Typed numbers are stored as read: "1,200" (the locale's thousands separator) is 1200 in the
// rent's text column, and the deposit total is the sum of the deposits read.
TEST_F(BatchHouses, NumbersAreStoredAsTheyAreRead) {
  input.rooms = QStringLiteral("101");
  input.numbers[0].text = QStringLiteral("1,000");
  input.numbers[4].text = QStringLiteral("1,200.50");
  input.numbers[6].text = QStringLiteral(" 3 ");
  input.numbers[8].text = QStringLiteral("2");
  input.numbers[9].text = QStringLiteral("1,000");
  const houses::BatchHouseResult r = houses::CreateHouses(dm, input);
  ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where code='1#101'"));
  // Stored from the number and not from the typed text: "1,200.50" loses its comma and its final
  // zero.
  EXPECT_EQ(h.asString(QStringLiteral("expand5")), QStringLiteral("1200.5"));
  EXPECT_EQ(h.asMoney(QStringLiteral("yj1")), Money::fromYuan(1000));
  // 1000 + 50: the total uses the value read from "1,000". Stopping at the comma would give 51.
  EXPECT_EQ(h.asString(QStringLiteral("expand4")), QStringLiteral("1050"));
  EXPECT_EQ(h.asInt(QStringLiteral("sbsl3")), 3);
  EXPECT_EQ(h.asString(QStringLiteral("z3")), QStringLiteral("0.6"));
  EXPECT_EQ(h.asInt(QStringLiteral("z21")), 2);
  // The separator is accepted in whole-number fields too, so "1,000" is stored as 1000.
  EXPECT_EQ(h.asInt(QStringLiteral("zd2")), 1000);
}

TEST_F(BatchHouses, AFailingInsertTakesBackTheWholeBatch) {
  // Fails on the third of four rooms, after 101 and 102 have been inserted, so an empty house list
  // proves that the earlier inserts were taken back as well.
  conn().executeNative(QStringLiteral(
      "create trigger no_103 before insert on baseinfo when new.code='1#103' begin select raise(abort, 'full'); end"));
  input.rooms = QStringLiteral("101,102,103,104");
  const houses::BatchHouseResult r = houses::CreateHouses(dm, input);
  EXPECT_TRUE(r.refusal.contains(QStringLiteral("full"))) << qPrintable(r.refusal);
  EXPECT_FALSE(r.message().contains(u("批量增加完毕!")));
  // The result must not name houses that the rollback removed.
  EXPECT_TRUE(r.created.isEmpty());
  EXPECT_TRUE(codes().isEmpty());
}

TEST_F(HouseExtras, ClearingTheOrderPutsEveryHouseAt9999) {
  house("A", "101", testdata::HouseState::Vacant);
  house("A", "102", testdata::HouseState::Let);
  houses::ClearDisplayOrder(conn());
  // HouseOrderSql() is the query of the order window, so this also shows that it lists both
  // houses, vacant and let alike.
  EXPECT_EQ(testdata::column(conn(), houses::HouseOrderSql(), "bm_id"),
            (QStringList{QStringLiteral("9999"), QStringLiteral("9999")}));
}

}  // namespace

// lodgehome's batch: the office, the listing texts, the service's picture and the inner code
// building + room, which must be free as the house code must.
class HomeBatchHouses : public BatchHouses {
 protected:
  // Runs after the BatchHouses constructor, so it only adds to an input that is already complete.
  // The product has to be set, as it decides whether the office and the inner code are looked at.
  HomeBatchHouses() {
    dm.state.Product = ProductKind::Home;
    dm.state.ServicePhoto = u("img/home.jpg");
    input.office = u("东区管理处");
    input.listing = {{QStringLiteral("list"), u("平房")}, {QStringLiteral("qy"), u("南山区")},
                     {QStringLiteral("lxr"), u("O'Neil")}, {QStringLiteral("dh"), u("0755-1")}};
  }
};

TEST_F(HomeBatchHouses, HousesCarryTheListingAndSkipTakenInnerCodes) {
  testdata::House other;
  other.building = QStringLiteral("9");
  other.room = QStringLiteral("9");
  // The other house has a different code, 9#9, so 1#102 itself is free. The room can be skipped
  // only because "1" + "102" gives the inner code 1102, which is taken.
  other.innerCode = QStringLiteral("1102");  // the inner code room 102 of building 1 would get
  testdata::addHouse(conn(), other);
  input.rooms = QStringLiteral("101,102,,103");
  const houses::BatchHouseResult r = houses::CreateHouses(dm, input);
  ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
  EXPECT_EQ(r.created, (QStringList{u("1#101"), u("1#103")}));
  // A taken inner code is reported under the room number, just like a taken house code.
  EXPECT_EQ(r.existing, QStringList{u("102")});
  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where flag=4 and code='1#101'"));
  // Building and room are joined without a separator: "1" + "101" gives 1101.
  EXPECT_EQ(h.asString(QStringLiteral("dxze")), u("1101"));
  EXPECT_EQ(h.asString(QStringLiteral("expand30")), u("东区管理处"));
  EXPECT_EQ(h.asString(QStringLiteral("qy")), u("南山区"));
  EXPECT_EQ(h.asString(QStringLiteral("lxr")), u("O'Neil"));
  EXPECT_EQ(h.asString(QStringLiteral("photo1")), u("img/home.jpg"));
  EXPECT_EQ(h.asString(QStringLiteral("expand18")), u("商铺出租"));

  // An office of blanks counts as empty. Room 201 is free, so nothing else could refuse this
  // batch.
  input.office = u("  ");
  input.rooms = QStringLiteral("201");
  EXPECT_EQ(houses::CreateHouses(dm, input).refusal, u("管理处不能为空!"));
}
