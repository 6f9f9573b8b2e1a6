#include "houses_fixture.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class RecordController : public DataModuleTest {
 protected:
  RecordController() {
    dm.state.CurrentFunctionTitle = u("房屋类型");
    typeA = testdata::addHouseType(conn(), u("单间"));
    typeB = testdata::addHouseType(conn(), u("两室"));
  }
  qlonglong logRows(const char* action) {
    return count(QStringLiteral("select count(*) from log1 where dz=") + db::quote(u(action)));
  }

  Tclass_ctr_Baseinfo& ctr = GetCtrBaseinfo();
  RecordingForm form;
  QObject focusTarget;
  qlonglong typeA = 0, typeB = 0;
};

TEST_F(RecordController, AddTakesTheNextIdAndACancelLeavesAGap) {
  db::Query ds(&conn());
  ds.open("select * from baseinfo where flag=13");
  QString id;
  ctr.BaseAdd(dm, ds, &focusTarget, 13, form, true, id);
  EXPECT_EQ(ds.state(), db::Query::State::Insert);
  EXPECT_EQ(ds.asInt("flag"), 13);
  EXPECT_EQ(ds.asString("id"), id);
  EXPECT_EQ(id.toLongLong(), typeB + 1);
  EXPECT_TRUE(form.editing());
  EXPECT_TRUE(form.lastOnlyTagged);
  EXPECT_EQ(form.focused, &focusTarget);

  ctr.BaseCancel(dm, ds, form, true);
  EXPECT_EQ(ds.state(), db::Query::State::Browse);
  EXPECT_FALSE(form.editing());
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13"), 2);

  QString next;
  ctr.BaseAdd(dm, ds, nullptr, 13, form, true, next);
  EXPECT_EQ(next.toLongLong(), id.toLongLong() + 1);
  ctr.BaseCancel(dm, ds, form, true);
  // Cancelling a dataset that is not being edited only switches the form.
  ctr.BaseCancel(dm, ds, form, true);
  EXPECT_TRUE(form.editing());
}

TEST_F(RecordController, SavingAnEditedKeyTestsAgainstOtherRowsOnly) {
  db::Query ds(&conn());
  ds.open("select * from baseinfo where flag=13 order by id");
  ctr.BaseEdit(dm, ds, nullptr, form, true);
  EXPECT_EQ(dm.state.EditOldCode, u("单间"));

  // Unchanged key saves, with an audit row and the form back to browsing.
  EXPECT_TRUE(ctr.BaseSave(dm, 13, ds, u("单间"), dm.state.EditOldCode, u("房屋类型"), QString(), QString(), form, true));
  EXPECT_FALSE(form.editing());
  EXPECT_EQ(logRows("修改"), 1);

  // The name of another house type is refused; the row stays in its edit.
  ctr.BaseEdit(dm, ds, nullptr, form, true);
  ds.setValue("code", u("两室"));
  EXPECT_FALSE(ctr.BaseSave(dm, 13, ds, u("两室"), dm.state.EditOldCode, u("房屋类型"), QString(), QString(), form, true));
  EXPECT_EQ(dialogs.lastMessage(), u("房屋类型已经存在,请输入其他房屋类型"));
  EXPECT_EQ(ds.state(), db::Query::State::Edit);
  EXPECT_TRUE(form.editing());
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select code from baseinfo where id=%1").arg(typeA)), u("单间"));
  EXPECT_EQ(logRows("修改"), 1);
}

TEST_F(RecordController, NewBuildingsAreKeyedByTheirNumber) {
  testdata::addBuilding(conn(), {});  // number A, address 幸福路1号
  db::Query ds(&conn());
  ds.open("select * from baseinfo where flag=16");
  QString id;
  ctr.BaseAdd(dm, ds, nullptr, 16, form, true, id);
  ds.setValue("expand4", u("A"));
  ds.setValue("code", u("幸福路2号"));
  EXPECT_FALSE(ctr.BaseSave(dm, 16, ds, u("A"), QString(), u("楼栋"), QString(), QString(), form, true));
  EXPECT_EQ(dialogs.lastMessage(), u("楼栋已经存在,请输入其他楼栋"));

  // The same address under another number is fine; the dataset is read again after the save.
  ds.setValue("expand4", u("B"));
  ds.setValue("code", u("幸福路1号"));
  EXPECT_TRUE(ctr.BaseSave(dm, 16, ds, u("B"), QString(), u("楼栋"), u("B"), QString(), form, true));
  EXPECT_EQ(ds.state(), db::Query::State::Browse);
  EXPECT_EQ(ds.recordCount(), 2);
  EXPECT_EQ(logRows("新增"), 1);
  EXPECT_EQ(testdata::text(conn(), "select fw_code from log1 where dz='新增'"), u("B"));
}

TEST_F(RecordController, AFailingWriteAlongsideRollsBackTheSave) {
  db::Query ds(&conn());
  ds.open("select * from baseinfo where flag=13 order by id");
  ctr.BaseEdit(dm, ds, nullptr, form, true);
  ds.setValue("code", u("套间"));
  bool ran = false;
  EXPECT_FALSE(ctr.BaseSave(dm, 13, ds, u("套间"), dm.state.EditOldCode, u("房屋类型"), QString(), QString(), form,
                            true, [&] {
                              ran = true;
                              conn().execute("update baseinfo set name='x' where flag=13");
                              conn().execute("update no_such_table set a=1");
                            }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(u("房屋类型保存失败，数据未作任何修改")));
  EXPECT_EQ(ds.state(), db::Query::State::Edit);
  EXPECT_TRUE(form.editing());
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13 and name='x'"), 0);
  EXPECT_EQ(count("select count(*) from baseinfo where code='套间'"), 0);
  EXPECT_EQ(count("select count(*) from log1"), 0);

  // The same save without the failing part goes through whole.
  EXPECT_TRUE(ctr.BaseSave(dm, 13, ds, u("套间"), dm.state.EditOldCode, u("房屋类型"), QString(), QString(), form,
                           true, [&] { conn().execute("update baseinfo set name='x' where flag=13"); }));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13 and name='x'"), 2);
  EXPECT_EQ(count("select count(*) from baseinfo where code='套间'"), 1);
}

TEST_F(RecordController, DeleteRefusesRecordsInUseAndAsksOtherwise) {
  testdata::addHouse(conn(), {}, {{"expand8", typeA}});
  db::Query ds(&conn());
  ds.open("select * from baseinfo where flag=13 order by id");

  // A house type that a house uses (kind 13).
  ctr.BaseDelete(dm, 13, ds, u("房屋类型"), QString(), true);
  EXPECT_EQ(dialogs.lastMessage(), u("房屋类型已经使用,不能进行删除!"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13"), 2);

  // A kind without an in-use test goes straight to the question; No keeps the row.
  dialogs.answerNo();
  ctr.BaseDelete(dm, 99, ds, u("房屋类型"), u("单间"), true);
  EXPECT_EQ(dialogs.shown().back().text, u("是否要删除该房屋类型"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13"), 2);

  // The unused one goes on Yes, with its audit row.
  ds.locate("id", typeB);
  dialogs.answerYes();
  ctr.BaseDelete(dm, 13, ds, u("房屋类型"), u("两室"), true);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=13"), 1);
  EXPECT_EQ(testdata::text(conn(), "select fw_code from log1 where dz='删除'"), u("两室"));

  // An empty dataset: nothing shown, nothing asked.
  dialogs.clear();
  ds.open("select * from baseinfo where flag=13 and 1=0");
  ctr.BaseDelete(dm, 13, ds, u("房屋类型"), QString(), true);
  EXPECT_TRUE(dialogs.shown().empty());
}

// The in-use tests of houses and buildings that the house window's and the building editor's
// deletes rely on.
TEST_F(RecordController, HousesAndBuildingsInUse) {
  const qlonglong building = testdata::addBuilding(conn(), {});
  testdata::Building empty;
  empty.number = u("B");
  const qlonglong emptyBuilding = testdata::addBuilding(conn(), empty);
  testdata::House h;
  h.room = u("101");
  const qlonglong free = testdata::addHouse(conn(), h);
  EXPECT_FALSE(dm.RowUnreferenced(16, int(building)));
  EXPECT_TRUE(dm.RowUnreferenced(16, int(emptyBuilding)));
  EXPECT_TRUE(dm.RowUnreferenced(4, int(free)));

  // Each kind of record that refers to a house, by id or by code alone.
  struct Case {
    const char* what;
    std::function<void(qlonglong id, const QString& code)> add;
  };
  const Case cases[] = {
      {"ended tenancy by id",
       [&](qlonglong id, const QString&) {
         testdata::Tenancy t;
         t.houseId = id;
         t.active = false;
         testdata::addTenancy(conn(), t);
       }},
      {"bill by code",
       [&](qlonglong, const QString& code) {
         testdata::Bill b;
         b.houseCode = code;
         testdata::addBill(conn(), b);
       }},
      {"check-out by id", [&](qlonglong id, const QString&) { testdata::addCheckout(conn(), id, QString()); }},
      {"extra fee by code", [&](qlonglong, const QString& code) { testdata::addExtraFee(conn(), 0, code); }},
  };
  int room = 200;
  for (const Case& c : cases) {
    h.room = QString::number(++room);
    const qlonglong id = testdata::addHouse(conn(), h);
    c.add(id, testdata::houseCode(h));
    EXPECT_FALSE(dm.RowUnreferenced(4, int(id))) << c.what;
  }
  EXPECT_TRUE(dm.RowUnreferenced(4, int(free)));
}

}  // namespace
