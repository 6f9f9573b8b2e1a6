// lodgehome's house rules: the listing's required fields, the unique title, the listing
// defaults, the arrears and let filters, and the rename that lodgehome shares with lodgedesk.
#include "houses_fixture.h"
#include "common/houses/house_records.h"
#include "support/test_data.h"

namespace {

using testdata::u;
using namespace houses;

// The company values in dm.state are the source of the listing defaults: a listing that nobody
// filled in ends up with 李经理 in lxr, 0755-8888 in dh and pic/a.jpg in photo1. Changing a value
// here means changing the expectations in the tests that read those columns.
class HomeHouses : public DataModuleTest {
 protected:
  HomeHouses() {
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("房屋信息");
    dm.state.ServiceCompany = u("李经理");
    dm.state.ServicePhone = u("0755-8888");
    dm.state.ServiceCompanyName = u("安居公司");
    dm.state.ServicePhoto = u("pic/a.jpg");
    testdata::addBuilding(conn(), {});
    testdata::addHouseType(conn());
  }
  // A new house with every required field filled, as the window leaves it before "保存".
  void fillNew(db::Query& ds) {
    ds.open(AllHousesSql());
    QString id;
    // BaseAdd has to come first, since it puts the query into the insert state that every later
    // setValue writes to. The typed values go in last, so they win over anything the two default
    // steps put in the same column.
    GetCtrBaseinfo().BaseAdd(dm, ds, nullptr, kHouseFlag, form, true, id);
    SetNewHouseDefaults(ds, dm.settings);
    // Set after SetNewHouseDefaults, which writes expand30 itself from the branch name.
    ds.setValue("expand30", kDefaultOffice);
    SetListingDefaults(ds, dm.state, dm.settings.DeviceNames, false);
    const std::pair<const char*, const char*> values[] = {
        {"code", "103"}, {"expand7", "A"}, {"expand18", "房屋出租"}, {"title", "南山两房"}, {"qy", "南山区"},
        {"body", "近地铁"}};
    for (const auto& [f, v] : values) ds.setValue(QLatin1String(f), u(v));
  }
  // The house type travels as an argument, not as a column of ds. An empty EditMemory stands for a
  // new house, with no earlier code, inner code or title to compare with.
  bool save(db::Query& ds, const EditMemory& memory = {}) { return SaveHouse(dm, ds, form, memory, u("单间"), true); }

  RecordingForm form;
};

TEST_F(HomeHouses, EachRequiredFieldRefusesTheSaveWithItsLabel) {
  const struct {
    const char* column;
    const char* label;
  } cases[] = {
      {"code", "房号"},      {"expand18", "出租类型"}, {"expand7", "房屋地址"}, {"expand30", "管理处"},
      {"title", "房源标题"}, {"qy", "所在区域"},       {"lxr", "联系人"},       {"dh", "联系电话"},
      {"body", "房源推广详细说明"},
  };
  // One field is blanked per round while the others stay filled, so the message can only come from
  // the field under test.
  for (const auto& c : cases) {
    db::Query ds(&conn());
    fillNew(ds);
    // Two spaces rather than an empty string: a value made of blanks must count as missing.
    ds.setValue(QLatin1String(c.column), u("  "));
    EXPECT_FALSE(save(ds)) << c.column;
    EXPECT_EQ(dialogs.lastMessage(), u(c.label) + u("不能为空!")) << c.column;
    EXPECT_EQ(ds.state(), db::Query::State::Insert);  // the typed values stay
    // Drops the refused insert so that no half-made row is carried into the next round.
    ds.cancel();
  }
  db::Query ds(&conn());
  fillNew(ds);
  // The house type is not read from a column, so it cannot be a row of the table above and gets
  // its own call.
  EXPECT_FALSE(SaveHouse(dm, ds, form, {}, u(""), true));
  EXPECT_EQ(dialogs.lastMessage(), u("房屋类型不能为空!"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4"), 0);
}

TEST_F(HomeHouses, NewHouseGetsTheListingDefaultsAndIsSaved) {
  dm.settings.DeviceNames[1] = u("空调");
  dm.settings.DeviceNames[3] = u("热水器");
  db::Query ds(&conn());
  fillNew(ds);
  // No rent was typed, so the price band is 500以下; in the edit test below a rent of 2500 gives
  // 2000-3000.
  EXPECT_EQ(ds.asString("zjfw"), u("500以下"));
  EXPECT_EQ(ds.asString("lxr"), u("李经理"));
  EXPECT_EQ(ds.asString("fwly"), u("诚信企业"));
  ASSERT_TRUE(save(ds));
  // Typed as 103 with building A, stored as A#103.
  EXPECT_EQ(testdata::text(conn(), "select code from baseinfo where flag=4"), u("A#103"));
  EXPECT_EQ(testdata::text(conn(), "select expand30 from baseinfo where flag=4"), u("管理处"));
  EXPECT_EQ(testdata::text(conn(), "select photo1 from baseinfo where flag=4"), u("pic/a.jpg"));
}

TEST_F(HomeHouses, EditFillsOnlyEmptyListingFields) {
  dm.settings.DeviceNames[1] = u("空调");
  dm.settings.DeviceNames[3] = u("热水器");
  testdata::addHouse(conn(), {}, {{"lxr", u("王房东")}, {"zxqk", u("精装")}, {"expand5", 2500},
                                  {"is_field1", true}, {"is_field3", true}});
  db::Query ds(&conn());
  ds.open(AllHousesSql());
  ds.edit();
  // With true, a field that already has a value is kept: lxr stays 王房东 although the company
  // contact is 李经理, while the empty dh takes the company phone.
  SetListingDefaults(ds, dm.state, dm.settings.DeviceNames, true);
  EXPECT_EQ(ds.asString("lxr"), u("王房东"));
  EXPECT_EQ(ds.asString("zxqk"), u("精装"));
  EXPECT_EQ(ds.asString("dh"), u("0755-8888"));
  EXPECT_EQ(ds.asString("zjfw"), u("2000-3000"));
  // Names of the ticked devices joined by commas: is_field1 and is_field3 pick DeviceNames[1] and
  // DeviceNames[3].
  EXPECT_EQ(ds.asString("snss"), u("空调,热水器"));
}

TEST_F(HomeHouses, TitleIsUniqueAmongHousesAndQuoted) {
  testdata::addHouse(conn(), {}, {{"title", u("O'Neil 的房子")}});
  db::Query ds(&conn());
  fillNew(ds);
  ds.setValue("title", u("O'Neil 的房子"));
  EXPECT_FALSE(save(ds));
  EXPECT_EQ(dialogs.lastMessage(), kTitleTakenMessage);
  // Put into the SQL without quoting, this title would make the lookup true for every row and the
  // save would be refused as a duplicate. The insert refused above is still open, so only the
  // title needs changing.
  ds.setValue("title", u("另一个' or '1'='1"));
  EXPECT_TRUE(save(ds)) << dialogs.lastMessage().toStdString();

  // An edit keeps its own title; another house's title is refused.
  db::Query edit(&conn());
  edit.open(AllHousesSql());
  ASSERT_TRUE(edit.locate("code", u("A#103")));
  // Read before BaseEdit, while ds still shows the stored values; the remembered title is what
  // lets the house keep its own.
  const EditMemory memory{edit.asString("code"), edit.asString("dxze"), edit.asString("title")};
  GetCtrBaseinfo().BaseEdit(dm, edit, nullptr, form, true);
  EXPECT_TRUE(save(edit, memory)) << dialogs.lastMessage().toStdString();
  // The successful save ended the edit, so a new one is started. The same memory still fits
  // because neither code nor title changed.
  GetCtrBaseinfo().BaseEdit(dm, edit, nullptr, form, true);
  edit.setValue("title", u("O'Neil 的房子"));
  EXPECT_FALSE(save(edit, memory));
  EXPECT_EQ(dialogs.lastMessage(), kTitleTakenMessage);
}

TEST_F(HomeHouses, ChangedCodeIsCarriedIntoTheOtherTables) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  // The listing fields are filled because this product refuses a save without them, and the rename
  // would then never be reached.
  const qlonglong id = testdata::addHouse(conn(), h, {{"title", u("t")}, {"qy", u("南山区")}, {"lxr", u("x")},
                                                      {"dh", u("1")}, {"body", u("b")}, {"expand18", u("房屋出租")},
                                                      {"expand30", u("管理处")}});
  db::Query ds(&conn());
  ds.open(AllHousesSql());
  ASSERT_TRUE(ds.locate("id", id));
  const EditMemory memory{ds.asString("code"), ds.asString("dxze"), ds.asString("title")};
  GetCtrBaseinfo().BaseEdit(dm, ds, nullptr, form, true);
  ds.setValue("code", u("109"));
  ASSERT_TRUE(save(ds, memory)) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(testdata::text(conn(), "select fw_code from client_into"), u("A#109"));
}

TEST_F(HomeHouses, ArrearsAndLetFilters) {
  const QDate today = Clock::today();
  struct Case {
    const char* room;
    bool let;
    QDate paidTo;
    double balance;
    bool arrears;
  } cases[] = {
      {"201", true, today.addDays(-1), 0, true},   // paid up to yesterday
      {"202", true, today, 0, false},              // paid up to today: coloured, not listed
      {"203", true, today.addDays(30), 5, true},   // owes a balance
      {"204", false, today.addDays(-9), 5, false}, // vacant: the let condition holds for both
  };
  // Both lists are filled in insertion order and compared as ordered lists, so the queries must
  // return the houses in that order too.
  QStringList expected, let;
  for (const Case& c : cases) {
    testdata::House h;
    h.room = u(c.room);
    h.state = c.let ? testdata::HouseState::Let : testdata::HouseState::Vacant;
    h.rentPaidTo = c.paidTo;
    h.balance = c.balance;
    testdata::addHouse(conn(), h);
    if (c.arrears) expected << u("A#") + u(c.room);
    if (c.let) let << u("A#") + u(c.room);
  }
  // A house is in arrears when it is let and either its rent date lies before today or its balance
  // is above zero. That gives A#201 by date and A#203 by balance; A#204 meets both but is vacant.
  EXPECT_EQ(testdata::column(conn(), ArrearsHousesSql(today), "code"), expected);
  EXPECT_EQ(testdata::column(conn(), LetHousesSql(), "code"), let);
}

}  // namespace
