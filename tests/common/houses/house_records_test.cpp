/*
 * Exercises the house rules against a test database: building the code, saving, renaming,
 * deleting, list queries, row colours and the picture folder. Most tests seed rows through
 * testdata, open a db::Query, act on it, and then read the tables again along with the last
 * message shown. Edits go through the fixture's edit(), which remembers the stored code and inner
 * code before anything is typed, and then save(), which needs that memory to recognise a changed
 * code. The rename and list fixtures build on the same base and only add their own rows. Dates in
 * the list tests are measured from a fixed 2024-03-15, not from the clock.
 */
#include <QTemporaryDir>

#include "houses_fixture.h"
#include "common/houses/house_records.h"
#include "support/test_data.h"

namespace {

using testdata::u;
using namespace houses;

TEST(HouseCodeRule, BuildingPrefixAndRoomPart) {
  struct Case {
    const char *building, *typed, *code, *room;
  } cases[] = {
      {"A", "101", "A#101", "101"},
      {"A", " 101 ", "A#101", "101"},
      {"A", "A#12#3", "A#12#3", "12#3"},
      {"B", "A#101", "A#101", "101"},  // a code with "#" keeps its building part
      {"A", "#5", "#5", "5"},
  };
  for (const Case& c : cases) {
    // The typed text is trimmed and gets the building prefix only if it contains no "#". RoomPart
    // cuts at the first "#", so A#12#3 gives 12#3.
    const QString code = HouseCode(u(c.building), u(c.typed));
    EXPECT_EQ(code, u(c.code)) << c.typed;
    EXPECT_EQ(RoomPart(code), u(c.room)) << c.typed;
  }
  // Without any "#" there is no building part to remove, and the text comes back whole.
  EXPECT_EQ(RoomPart(u("101")), u("101"));
}

class HouseRecords : public DataModuleTest {
 protected:
  HouseRecords() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("房屋信息");
    dm.settings.BranchName = u("总公司");
    testdata::addBuilding(conn(), {});
    houseType = testdata::addHouseType(conn());
  }
  // Opens the house with this code and starts its edit as the window does.
  EditMemory edit(db::Query& ds, const char* code) {
    ds.open(AllHousesSql());
    EXPECT_TRUE(ds.locate("code", u(code)));
    // Must be read before the test types a new code, or the save would see no difference and
    // rename nothing. The title is left empty because the saves in this fixture go through without
    // one.
    EditMemory memory{ds.asString("code"), ds.asString("dxze")};
    GetCtrBaseinfo().BaseEdit(dm, ds, nullptr, form, true);
    return memory;
  }
  // listTab tells the list tab from the client tab. Both run the inner code test, but only the
  // list tab carries a changed code into the other tables.
  bool save(db::Query& ds, const EditMemory& memory, bool listTab = true) {
    return SaveHouse(dm, ds, form, memory, u("单间"), listTab);
  }
  QStringList codes(const QString& sql) { return testdata::column(conn(), sql, "code"); }

  RecordingForm form;
  qlonglong houseType = 0;
};

TEST_F(HouseRecords, NewHouseGetsTheCodeRuleAndItsOwnOrder) {
  db::Query ds(&conn());
  ds.open(AllHousesSql());
  QString id;
  // BaseAdd hands back the new row's id through the last argument; the stored row is looked up by
  // it below, independently of the code the save builds.
  GetCtrBaseinfo().BaseAdd(dm, ds, nullptr, kHouseFlag, form, true, id);
  SetNewHouseDefaults(ds, dm.settings);
  ds.setValue("code", u("101"));
  ds.setValue("expand7", u("A"));
  // Cleared on purpose: the save must turn the empty value into "0", which is checked below.
  ds.setValue("expand19", QString());
  ASSERT_TRUE(save(ds, {}));
  EXPECT_FALSE(form.editing());
  db::Query h(&conn());
  h.open("select * from baseinfo where id=" + id);
  EXPECT_EQ(h.asString("code"), u("A#101"));
  // The room part is stored beside the full code, here 101 next to A#101.
  EXPECT_EQ(h.asString("expand23"), u("101"));
  EXPECT_EQ(h.asInt("bm_id"), houses::kNoDisplayOrder) << "no display order of its own";
  EXPECT_EQ(h.asString("fwlx"), u("单间"));
  EXPECT_EQ(h.asString("expand19"), u("0"));
  EXPECT_EQ(h.asString("expand30"), u("总公司"));
  EXPECT_EQ(h.asString("zdb"), u("总电表"));
  EXPECT_EQ(h.asFloat("bl3"), 1.0);
  EXPECT_FALSE(h.asBool("expand10"));
  EXPECT_EQ(testdata::text(conn(), "select dz from log1 where fw_code='A#101'"), u("新增"));

  // The same code again is refused; so is a missing building.
  GetCtrBaseinfo().BaseAdd(dm, ds, nullptr, kHouseFlag, form, true, id);
  ds.setValue("code", u("A#101"));
  ds.setValue("expand7", u("A"));
  EXPECT_FALSE(save(ds, {}));
  EXPECT_EQ(dialogs.lastMessage(), u("房屋信息已经存在,请输入其他房屋信息"));
  // Goes on with the insert that was just refused. The code is free now, so the missing building
  // is the only thing left to refuse.
  ds.setValue("code", u("102"));
  ds.setValue("expand7", QString());
  EXPECT_FALSE(save(ds, {}));
  EXPECT_EQ(dialogs.lastMessage(), u("楼栋号不能为空!"));
  EXPECT_TRUE(form.editing());

  // The building is still empty at this point, yet the message is about the right, so the right is
  // tested before the fields.
  dm.state.RightDataOperation = false;
  EXPECT_FALSE(save(ds, {}));
  EXPECT_EQ(dialogs.lastMessage(), u("你没数据操作权力，不能操作数据！"));
}

// The house window's edit was read before another operator's payment moved the house's date and
// balance: saving the new rent over it is refused, the stored row kept; read again, it is saved.
TEST_F(HouseRecords, AnEditOfAHouseChangedMeanwhileIsRefused) {
  testdata::House h;
  h.rent = 1000;
  testdata::addHouse(conn(), h, {{"zjyxq", "2024-05-20"}, {"yskye", 200}});
  db::Query ds(&conn());
  EditMemory memory = edit(ds, "A#101");
  ds.setValue("expand5", 1200);
  // Written past ds, as another operator would do it: ds still holds the date 2024-05-20 and the
  // balance 200 it loaded earlier.
  conn().execute("update baseinfo set zjyxq='2024-06-20',yskye=0 where flag=4 and code='A#101'");
  EXPECT_FALSE(save(ds, memory));
  EXPECT_TRUE(dialogs.lastMessage().contains(u("该记录已被其他操作员修改，请刷新后再试!"))) << dialogs.lastMessage().toStdString();
  // Reads the table anew at each call, so it shows what is stored and not what is typed in ds.
  const auto stored = [&] {
    return testdata::rowText(conn(), "select expand5,zjyxq,yskye from baseinfo where flag=4 and code='A#101'");
  };
  // The rent is still 1000, and the other operator's date and balance have survived the refused
  // save.
  EXPECT_EQ(stored(), u("1000/2024-06-20/0"));

  // The refused edit is still open. It is dropped, and edit() opens the query again so that the
  // next save starts from the row as it is stored now.
  ds.cancel();
  memory = edit(ds, "A#101");
  ds.setValue("expand5", 1200);
  ASSERT_TRUE(save(ds, memory));
  EXPECT_EQ(stored(), u("1200/2024-06-20/0"));
}

// The deposit total of a saved house is the sum of its four deposits, whatever was typed in it.
TEST_F(HouseRecords, TheDepositTotalFollowsTheDeposits) {
  testdata::House h;
  testdata::addHouse(conn(), h, {{"expand4", "0"}, {"yj1", 1200}, {"yj2", 0.5}});
  db::Query ds(&conn());
  const EditMemory memory = edit(ds, "A#101");
  // 1200 + 0.5 + 100 = 1300.5 replaces the stored total of 0; the fourth deposit is not set in
  // this test.
  ds.setValue("yj3", 100);
  ASSERT_TRUE(save(ds, memory));
  EXPECT_EQ(testdata::text(conn(), "select expand4 from baseinfo where code='A#101'"), QString("1300.5"));
}

// Every row that names the renamed house, and rows that must keep the old code.
class Rename : public HouseRecords {
 protected:
  Rename() {
    testdata::House h;
    h.state = testdata::HouseState::Let;  // adds the current client (zdb) and the tenancy
    house = testdata::addHouse(conn(), h);
    // A#1011 begins with A#101, so a rename that matched by prefix or replaced part of the text
    // would damage it.
    testdata::House longer;
    longer.room = u("1011");
    testdata::addHouse(conn(), longer);
    testdata::insertRow(conn(), "baseinfo", {{"flag", 29}, {"code", u("A#101")}});  // booking
    testdata::insertRow(conn(), "baseinfo", {{"flag", 8}, {"code", u("A#101")}});   // other income
    testdata::insertRow(conn(), "baseinfo", {{"flag", 23}, {"code", u("A#101")}});  // expense: not a house
    // A former client of the same house. The rename follows only the current tenancy, so this row
    // has to keep A#101.
    testdata::Client gone;
    gone.name = u("李四");
    gone.houseCode = u("A#101");
    gone.current = false;
    testdata::addClient(conn(), gone);
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = u("A#101");
    testdata::addBill(conn(), b);
    testdata::addExtraFee(conn(), house, u("A#101"));
    testdata::addCheckout(conn(), house, u("A#101"));
    // The only log row before a test acts; the failure test counts on it to show that nothing was
    // logged.
    exec("insert into log1(gn, dz, fw_code) values('房屋信息', '新增', 'A#101')");
  }
  // The code each dependent place holds now.
  QStringList placesNow() {
    // Each place contributes one entry, with several rows joined by "|". Comparing with seven
    // equal codes therefore also fails when a place has lost its row or gained a second one. In a
    // client row (flag=2) zdb holds the house code, whereas in a house row the same column holds a
    // meter name such as 总电表.
    QStringList out;
    const char* places[] = {
        "select code as v from baseinfo where flag=29", "select code as v from baseinfo where flag=8",
        "select fw_code as v from client_into",         "select fw_code as v from cb",
        "select code as v from bfy",                    "select fw_code as v from tf",
        "select zdb as v from baseinfo where flag=2 and istrue=true",
    };
    for (const char* sql : places) out << testdata::column(conn(), u(sql), "v").join(u("|"));
    return out;
  }
  // Places that keep the old code whatever happens.
  void expectUntouched() {
    EXPECT_EQ(testdata::text(conn(), "select zdb from baseinfo where flag=2 and istrue=false"), u("A#101"));
    EXPECT_EQ(testdata::text(conn(), "select code from baseinfo where flag=23"), u("A#101"));
    // A log entry records the code the house had when it was written, so a rename leaves it alone.
    EXPECT_EQ(testdata::text(conn(), "select fw_code from log1 where dz='新增'"), u("A#101"));
    EXPECT_EQ(codes("select code from baseinfo where flag=4 and code like 'A#1011'"), QStringList{u("A#1011")});
  }
  qlonglong house = 0;
};

TEST_F(Rename, ChangedCodeReachesEveryDependentTable) {
  db::Query ds(&conn());
  const EditMemory memory = edit(ds, "A#101");
  ds.setValue("code", u("102"));  // typed without "#": the building goes in front
  ASSERT_TRUE(save(ds, memory));
  // 102 becomes A#102 before it is carried on, so the dependent rows get the full code and never
  // the text as typed.
  EXPECT_EQ(placesNow(), QStringList(7, u("A#102")));
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select code from baseinfo where id=%1").arg(house)), u("A#102"));
  expectUntouched();
}

TEST_F(Rename, AFailingUpdateChangesNothingAndSaysSo) {
  // Makes any update of tf fail in the middle of the rename. The other tables can be updated
  // without trouble, so they keep the old code only if the whole save is undone together.
  conn().executeNative("CREATE TRIGGER tf_locked BEFORE UPDATE ON tf BEGIN SELECT RAISE(ABORT, 'tf is locked'); END");
  db::Query ds(&conn());
  const EditMemory memory = edit(ds, "A#101");
  ds.setValue("code", u("A#102"));
  EXPECT_FALSE(save(ds, memory));
  EXPECT_TRUE(dialogs.lastMessage().contains(u("数据未作任何修改"))) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(placesNow(), QStringList(7, u("A#101")));
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select code from baseinfo where id=%1").arg(house)), u("A#101"));
  // Just the seeded entry: the failed save must not leave a log row of its own.
  EXPECT_EQ(count("select count(*) from log1"), 1);
  EXPECT_EQ(ds.state(), db::Query::State::Edit);  // the typed values stay for another try
  EXPECT_TRUE(form.editing());
  expectUntouched();
}

TEST_F(Rename, ClientTabSaveAndUnchangedCodeRenameNothing) {
  db::Query ds(&conn());
  EditMemory memory = edit(ds, "A#101");
  ASSERT_TRUE(save(ds, memory));  // unchanged code
  EXPECT_EQ(placesNow(), QStringList(7, u("A#101")));

  memory = edit(ds, "A#101");
  ds.setValue("code", u("A#103"));
  // From the client tab the save itself succeeds, yet the seven dependent places stay at A#101.
  ASSERT_TRUE(save(ds, memory, false));
  EXPECT_EQ(placesNow(), QStringList(7, u("A#101")));
}

TEST_F(HouseRecords, InnerCodeTestOnBothTabsTreatsZeroAsNoCode) {
  testdata::House a;
  a.innerCode = u("0");
  testdata::addHouse(conn(), a);
  testdata::House b;
  b.room = u("102");
  b.innerCode = u("88");
  testdata::addHouse(conn(), b);
  testdata::House c;
  c.room = u("103");
  c.innerCode = u("77");
  testdata::addHouse(conn(), c);

  // Both passes work on the same rows, so each must leave A#103 with inner code 77 for the next
  // one to start from.
  for (bool listTab : {true, false}) {
    SCOPED_TRACE(listTab ? "list tab" : "client tab");
    db::Query ds(&conn());
    // An edited house keeping its inner code passes; taking another house's code is refused.
    EditMemory memory = edit(ds, "A#103");
    EXPECT_TRUE(save(ds, memory, listTab));
    memory = edit(ds, "A#103");
    // The blanks are trimmed before the comparison, so " 88 " collides with the 88 of A#102.
    ds.setValue("dxze", u(" 88 "));
    // After the refusal the edit stays open, which is why the next value can be typed without
    // calling edit() again.
    EXPECT_FALSE(save(ds, memory, listTab));
    EXPECT_EQ(dialogs.lastMessage(), u("内部编码已经存在,请输入其他编码!"));
    // "0" is no code: a second house with "0" saves.
    ds.setValue("dxze", u("0"));
    EXPECT_TRUE(save(ds, memory, listTab));
    ds.open(AllHousesSql());
    ds.locate("code", u("A#103"));
    memory = edit(ds, "A#103");
    // Puts 77 back. The remembered inner code is "0" now, so this also takes the path of a changed
    // code that nobody else uses.
    ds.setValue("dxze", u("77"));
    EXPECT_TRUE(save(ds, memory, listTab));
  }
  // The third argument says whether the house is new and the fourth is its inner code before the
  // edit. 88 is free for the house that already has it and taken for a new one.
  EXPECT_FALSE(InnerCodeTaken(conn(), u("88"), false, u("88")));
  EXPECT_TRUE(InnerCodeTaken(conn(), u("88"), true, QString()));
  EXPECT_FALSE(InnerCodeTaken(conn(), u("0"), true, QString()));
  // Spliced in without quoting, this text would match every house and be reported as taken.
  EXPECT_FALSE(InnerCodeTaken(conn(), u("8' or '1'='1"), true, QString()));
}

TEST_F(HouseRecords, DeleteRefusesLetAndUsedHouses) {
  testdata::House let;
  let.state = testdata::HouseState::Let;
  testdata::addHouse(conn(), let);
  testdata::House billed;
  billed.room = u("102");
  const qlonglong billedId = testdata::addHouse(conn(), billed);
  testdata::Bill b;
  // The bill is tied to the house by id; one such row is enough to make the house count as used.
  b.houseId = billedId;
  testdata::addBill(conn(), b);
  testdata::House free;
  free.room = u("103");
  testdata::addHouse(conn(), free);

  db::Query ds(&conn());
  ds.open(AllHousesSql());
  ds.locate("code", u("A#101"));
  DeleteHouse(dm, ds);
  EXPECT_EQ(dialogs.lastMessage(), u("该房屋已经租出,不能删除,请先进行退房处理,再进行删除!"));
  ds.locate("code", u("A#102"));
  DeleteHouse(dm, ds);
  EXPECT_EQ(dialogs.lastMessage(), u("房屋信息已经使用,不能进行删除!"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4"), 3);

  ds.locate("code", u("A#103"));
  exec("update baseinfo set js_man='赵六' where code='A#103'");
  // The update went past ds, so the row has to be read again before DeleteHouse can see the new
  // js_man. Reopening does not keep the position for the test, hence the second locate.
  ds.reopen();
  ds.locate("code", u("A#103"));
  DeleteHouse(dm, ds);
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经审核，你没有权力操作数据!"));
  exec("update baseinfo set js_man=null where code='A#103'");
  ds.reopen();
  ds.locate("code", u("A#103"));
  // DeleteHouse asks before it removes the row, so the answer must be waiting before the call.
  dialogs.answerYes();
  DeleteHouse(dm, ds);
  // The inner parentheses are needed because the macro would otherwise split its arguments at the
  // comma between the braces.
  EXPECT_EQ(codes("select code from baseinfo where flag=4 order by id"), (QStringList{u("A#101"), u("A#102")}));
  EXPECT_EQ(testdata::text(conn(), "select fw_code from log1 where dz='删除'"), u("A#103"));
}

// Vacant, let, overdue and booked houses, with a reminder date that has come or not.
class HouseLists : public HouseRecords {
 protected:
  HouseLists() {
    struct Row {
      const char* room;
      testdata::HouseState state;
      int paidToDays;  // from today; 0: the builder's default
      double balance;
      const char* inner;
      const char* tenant;
    } rows[] = {
        {"101", testdata::HouseState::Vacant, 0, 0, "11", ""},
        {"102", testdata::HouseState::Let, 3, 120, "12", "张三"},    // reminder date has come
        {"103", testdata::HouseState::Let, 40, -50, "13", "王小明"},  // paid well ahead
        {"104", testdata::HouseState::Overdue, 0, 300, "14", "张大山"},
        {"105", testdata::HouseState::Booked, 0, 0, "15", ""},
    };
    for (const Row& r : rows) {
      testdata::House h;
      h.room = u(r.room);
      h.state = r.state;
      // Rent dates count from 2024-03-15: 3 days give 2024-03-18 for A#102, 40 days give
      // 2024-04-24 for A#103.
      if (r.paidToDays) h.rentPaidTo = QDate(2024, 3, 15).addDays(r.paidToDays);
      h.balance = r.balance;
      h.innerCode = u(r.inner);
      if (*r.tenant) h.tenant = u(r.tenant);
      testdata::addHouse(conn(), h);
    }
    // A vacant house that still carries a rent date from its last tenancy.
    exec("update baseinfo set zjyxq=#2024-01-31# where code='A#105'");
  }
  QStringList list(const QString& sql) { return codes(sql); }
};

TEST_F(HouseLists, TheFourFilters) {
  EXPECT_EQ(list(AllHousesSql()), (QStringList{u("A#101"), u("A#102"), u("A#103"), u("A#104"), u("A#105")}));
  // With true only houses with a tenancy remain, overdue ones included.
  EXPECT_EQ(list(AllHousesSql(true)), (QStringList{u("A#102"), u("A#103"), u("A#104")}));
  // A booked house has no tenant yet, so A#105 is listed as vacant.
  EXPECT_EQ(list(VacantHousesSql()), (QStringList{u("A#101"), u("A#105")}));

  // 应收房 recomputes the reminder dates first: a stale one no longer counts.
  exec("update baseinfo set zjyxq_ys=#2024-12-31# where code='A#102'");
  exec(RecomputeReminderSql(false));
  // The rent date 2024-03-18 less five days. The stale 2024-12-31 would have kept the house off
  // the list on 15 March; the recomputed date puts it there.
  EXPECT_EQ(testdata::text(conn(), "select zjyxq_ys from baseinfo where code='A#102'"), u("2024-03-13"));
  EXPECT_EQ(list(DueHousesSql(QDate(2024, 3, 15))), QStringList{u("A#102")});
  // Counted from the charges date when utilities are charged monthly.
  exec("update baseinfo set zjyxq_sd=#2024-03-18# where code='A#103'");
  exec(RecomputeReminderSql(true));
  EXPECT_EQ(testdata::text(conn(), "select zjyxq_ys from baseinfo where code='A#103'"), u("2024-03-13"));
  // The charges date 2024-03-18 now decides, although the rent of A#103 is paid until 2024-04-24.
  // A#102 drops out, its charges date not being set by this test.
  EXPECT_EQ(list(DueHousesSql(QDate(2024, 3, 15))), QStringList{u("A#103")});

  // 查询显示: code and inner code contained; a tenant name narrows to its current houses.
  EXPECT_EQ(list(QueryHousesSql(conn(), u("10"), u("1"), QString())).size(), 5);
  EXPECT_EQ(list(QueryHousesSql(conn(), u("#10"), u("4"), QString())), QStringList{u("A#104")});
  EXPECT_EQ(list(QueryHousesSql(conn(), QString(), QString(), u("张"))), (QStringList{u("A#102"), u("A#104")}));
  // The conditions are combined with "and": 张 alone finds A#102 and A#104, and the code part
  // leaves only the latter.
  EXPECT_EQ(list(QueryHousesSql(conn(), u("104"), QString(), u("张"))), QStringList{u("A#104")});
  // A name that matches no current tenancy: ignored here, an empty list in the picker.
  EXPECT_EQ(list(QueryHousesSql(conn(), u("103"), QString(), u("无此人"))), QStringList{u("A#103")});
  EXPECT_TRUE(list(QueryHousesSql(conn(), u("103"), QString(), u("无此人"), false, true)).isEmpty());
  // Typed quotes are text, not SQL.
  EXPECT_TRUE(list(QueryHousesSql(conn(), u("' or '1'='1"), QString(), u("x' or 'a'='a"))).isEmpty());
  EXPECT_EQ(list(CardHouseSql(u("14"))), QStringList{u("A#104")});
}

TEST_F(HouseLists, ColoursOfTheRows) {
  const QDate today(2024, 3, 15);
  struct Case {
    const char* code;
    RowLook row;
    bool due;
    bool owed;
  } cases[] = {
      {"A#101", RowLook::NoRentDate, false, false}, {"A#102", RowLook::Let, true, true},
      {"A#103", RowLook::Let, false, false},        {"A#104", RowLook::LetOverdue, false, true},
      {"A#105", RowLook::Plain, false, false},
  };
  db::Query q(&conn());
  q.open(AllHousesSql());
  for (const Case& c : cases) {
    ASSERT_TRUE(q.locate("code", u(c.code)));
    // The look depends on the let flag, both dates, the balance and the day passed in. A past rent
    // date marks only a let house: A#105 ran out on 2024-01-31 but is not let, so it stays Plain.
    // The balance cell needs an amount above zero, so the -50 of A#103 does not colour it.
    const HouseLook look = LookOf(q.asBool("expand10"), q.asDate("zjyxq"), q.asDate("zjyxq_ys"), q.asFloat("yskye"), today);
    EXPECT_EQ(look.row, c.row) << c.code;
    EXPECT_EQ(look.dueCell, c.due) << c.code;
    EXPECT_EQ(look.balanceCell, c.owed) << c.code;
  }
  // The rent running out today still counts as paid; the reminder date on today counts as come.
  EXPECT_EQ(LookOf(true, today, today, 0, today).row, RowLook::Let);
  EXPECT_TRUE(LookOf(true, today, today, 0, today).dueCell);
  // The same dates on a house that is not let: the reminder is not shown.
  EXPECT_FALSE(LookOf(false, today, today, 0, today).dueCell);
}

TEST_F(HouseLists, CurrentStaysByHouse) {
  const auto stays = OpenCurrentStays(conn());
  // Keyed by house id, with entries for A#102, A#103 and A#104 only; the vacant and the booked
  // house have no stay.
  ASSERT_EQ(stays.size(), 3);
  const qlonglong id = testdata::text(conn(), "select id from baseinfo where code='A#103'").toLongLong();
  EXPECT_EQ(stays.value(id).tenant, u("王小明"));
  EXPECT_EQ(stays.value(id).paymentType, u("月交租"));
  EXPECT_EQ(stays.value(id).settleDay, u("1"));
}

TEST_F(HouseLists, LeavingMarkTogglesWithoutTheDataRight) {
  // Unlike SaveHouse, the mark must work for an operator without the data right.
  dm.state.RightDataOperation = false;
  db::Query ds(&conn());
  ds.open(AllHousesSql());
  ds.locate("code", u("A#101"));
  ToggleLeavingMark(ds);
  EXPECT_EQ(testdata::text(conn(), "select tp from baseinfo where code='A#101'"), u("准备退房"));
  // No reopen in between: the second call has to see the mark the first one wrote, or it would set
  // it again instead of clearing it.
  ToggleLeavingMark(ds);
  EXPECT_EQ(testdata::text(conn(), "select tp from baseinfo where code='A#101'"), QString());
  // Any mark already present is cleared, not replaced by 准备退房.
  ds.locate("code", u("A#105"));  // a booking mark is cleared too
  ToggleLeavingMark(ds);
  EXPECT_EQ(testdata::text(conn(), "select tp from baseinfo where code='A#105'"), QString());
  EXPECT_EQ(count("select count(*) from log1"), 0);
}

TEST(HousePictures, FolderIsMadeInsideTheInstallation) {
  QTemporaryDir dir;
  const QString folder = HousePicturesFolder(dir.path(), u("A#101"));
  EXPECT_EQ(folder, dir.path() + u("/image_dj/A#101"));
  // Asking for the path also creates the folder; QTemporaryDir removes it again at the end of the
  // test.
  EXPECT_TRUE(QDir(folder).exists());
  // The slashes become underscores, so ../../x turns into the single folder name .._.._x and stays
  // below image_dj.
  EXPECT_EQ(HousePicturesFolder(dir.path(), u("../../x")), dir.path() + u("/image_dj/.._.._x"));
  // ".." has no slash to replace and would name the parent folder, so an empty path is returned
  // and callers must be ready for it.
  EXPECT_TRUE(HousePicturesFolder(dir.path(), u("..")).isEmpty());
}

}  // namespace
