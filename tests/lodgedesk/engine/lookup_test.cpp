/*
 * Checks the small lookups of the data module: building attributes, vacancy, payment cycle, unused
 * codes and rows still in use. The fixture puts a few baseinfo rows in place, told apart by flag,
 * and the tests add tenancies or employees where a lookup needs them. Lookups with an output
 * argument start from a marker text, which shows whether a miss clears it or leaves it alone.
 */
#include "dm_fixture.h"

namespace {

class Lookups : public DataModuleTest {
 protected:
  // The building has code B7 but number 07 in expand4, so a lookup by the wrong column shows up.
  // House 20 has expand10 0 and counts as vacant; house 21 has 1.
  Lookups() {
    exec("insert into baseinfo(id, flag, code, expand4, expand18, tp1) values(10, 16, 'B7', '07', '商铺出租', '两室')");
    exec("insert into baseinfo(id, flag, code, expand10, expand8) values(20, 4, 'A-1', 0, 3)");
    exec("insert into baseinfo(id, flag, code, expand10) values(21, 4, 'A-2', 1)");
    exec("insert into baseinfo(id, flag, code) values(30, 115, 'O''Neil')");
  }
};

TEST_F(Lookups, BuildingAttributesByBuildingNumber) {
  QString type = "old";
  dm.BuildingRentalType("07", type);
  EXPECT_EQ(type, QStringLiteral("商铺出租"));
  dm.BuildingHouseType("07", type);
  EXPECT_EQ(type, QStringLiteral("两室"));
  dm.BuildingRentalType("B7", type);  // the code is not the building number
  EXPECT_EQ(type, QString());
  type = "old";
  dm.BuildingHouseType("", type);
  EXPECT_EQ(type, QString());
  dm.BuildingHouseType("0'7", type);
  EXPECT_EQ(type, QString());
}

TEST_F(Lookups, HouseIsVacant) {
  EXPECT_TRUE(dm.HouseIsVacant("20"));
  EXPECT_FALSE(dm.HouseIsVacant("21"));
  EXPECT_FALSE(dm.HouseIsVacant("99"));
  // Joined into the statement as it stands, this text would match the vacant house 20 too; it has
  // to be taken as one id that matches nothing.
  EXPECT_FALSE(dm.HouseIsVacant("21 or 1=1"));
}

// An empty jzlx and a missing tenancy both leave the output untouched and add one message each,
// hence two. The building lookups clear theirs instead.
TEST_F(Lookups, PaymentCycleOfTheFirstTenancyOrAMessage) {
  exec("insert into client_into(id, fw_id, jzlx) values(1, 21, '月交租')");
  exec("insert into client_into(id, fw_id, jzlx) values(2, 22, '')");
  QString type = "unchanged";
  dm.PaymentCycleOf("where fw_id=21", type);
  EXPECT_EQ(type, QStringLiteral("月交租"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
  type = "unchanged";
  dm.PaymentCycleOf("where fw_id=22", type);
  EXPECT_EQ(type, QString("unchanged"));
  dm.PaymentCycleOf("where fw_id=999", type);
  EXPECT_EQ(type, QString("unchanged"));
  EXPECT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral(
      "客户入住的地方存在没有设置[收费类型]的记录,请先在客户入住功能里进行纠正,再进行处理!"));
}

// The third argument of BaseCodeUnused is the record's present code, which doesn't count as taken.
// BaseKeyUnused has no such exception, and both look only within the given kind.
TEST_F(Lookups, CodeAndKeyUniqueness) {
  EXPECT_FALSE(dm.BaseCodeUnused(4, "A-1", "A-2"));  // another house has it
  EXPECT_TRUE(dm.BaseCodeUnused(4, "A-1", "A-1"));   // the record keeps its own code
  EXPECT_TRUE(dm.BaseCodeUnused(4, "A-9", "A-1"));
  EXPECT_FALSE(dm.BaseCodeUnused(115, "O'Neil", ""));
  EXPECT_FALSE(dm.BaseKeyUnused(4, "A-2"));
  EXPECT_TRUE(dm.BaseKeyUnused(2, "A-2"));
  EXPECT_FALSE(dm.BaseKeyUnused(16, "07"));  // buildings: the building number
  EXPECT_TRUE(dm.BaseKeyUnused(16, "B7"));   // not the code
  EXPECT_FALSE(dm.BaseKeyUnused(115, "O'Neil"));
}

// Tenancy 1 keeps jzlx_id 8 in use, while 9 is free because its tenancy has istrue 0. Ids 4 and 6
// are swapped between kinds 1 and 3 to prove that one reads emptype_id and the other dept_id.
TEST_F(Lookups, RowUnreferencedByKind) {
  exec("insert into client_into(id, fw_id, jzlx_id, istrue) values(1, 21, 8, 1)");
  exec("insert into client_into(id, fw_id, jzlx_id, istrue) values(2, 20, 9, 0)");
  exec("insert into emp(id, emptype_id, dept_id) values(1, 4, 6)");
  struct Case { int kind; int id; bool unreferenced; };
  const Case cases[] = {{13, 3, false}, {13, 4, true}, {12, 8, false}, {12, 9, true},
                        {1, 4, false},  {1, 6, true},  {3, 6, false},  {3, 4, true}};
  for (const Case& c : cases) EXPECT_EQ(dm.RowUnreferenced(c.kind, c.id), c.unreferenced) << c.kind << "/" << c.id;
}

// Houses (kind 4) and buildings (kind 16) have in-use tests of their own (houses tests).
TEST_F(Lookups, KindsWithoutAnInUseTestAreNeverInUseAndAskNothing) {
  TDM unconnected;  // any query would fail here
  EXPECT_TRUE(unconnected.RowUnreferenced(69, 1));
  EXPECT_TRUE(unconnected.RowUnreferenced(2, 20));
}

// A failed query must throw, since answering "unreferenced" would report a row as free without
// having checked. Kind 13 still answers because it doesn't read emp.
TEST_F(Lookups, MissingEmpTableIsAnError) {
  conn().executeNative("drop table emp");
  EXPECT_THROW(dm.RowUnreferenced(1, 1), db::Error);
  EXPECT_TRUE(dm.RowUnreferenced(13, 1));
}

}  // namespace
